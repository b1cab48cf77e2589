// The latent class runs of an analysis, one per requested number of classes.
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "mainform.h"
#include "plot_list.h"
#include "rm_ctt.h"
#include "rm_format.h"
#include "rm_lca.h"

namespace kv {

namespace {

constexpr std::int32_t DefaultStartSets = 500;
constexpr std::int32_t DefaultStartIterations = 20;
constexpr std::int32_t DefaultMaxIterations = 750;

}  // namespace

// Called after the gate of the model tests whenever latent class analysis is selected (d.DoLca),
// whether or not the Rasch model ran. It receives the record with the prepared matrix (Data,
// ItemCount k, ObservationCount N, Patterns) and reads its options from the latent-class page,
// writing corrected values back into their boxes. At the head of every class count it calls
// ProcessPendingEvents (the run stays marked busy, so the window's commands are refused meanwhile).
// It writes LcaSolutions, the plot entries [5ss1]/[5ss2], the class list opt_drawclasses and the
// listing. Returning false (a class count without a solution) ends the run at once: the closing
// line follows, the classical block does not.
bool TMainForm::RunLatentClassAnalyses(TRunState& /*Run*/)
{
    TRMData& d = *data_;
    ITextPane& listing = ListingOf(d);
    ListAnalysisBlockHeader(listing, "    > Latent Class Analysis");
    if (!d.PatternsValid) {
        listing.Append("    *** ERROR: No pattern matrix present. LCA skipped.");
        d.ErrorCount = AddInt32(d.ErrorCount, 1);
        return true;
    }

    // A corrected value is written back into its box, so that the next run starts from it.
    const auto correct = [&](const char* box, std::int32_t& value, std::int32_t corrected, const std::string& warning) {
        listing.Append(warning);
        C<QLineEdit>(box)->setText(Qs(IntText(corrected)));
        value = corrected;
        d.WarningCount = AddInt32(d.WarningCount, 1);
    };

    const std::string startSetsText = TextOf(controls_, "opt_lca_rep_num");
    std::int32_t startSets = ParseInt(startSetsText);
    if (startSets == MissingInt || startSets < 1)
        correct("opt_lca_rep_num", startSets, DefaultStartSets,
                "      ** WARNING: Invalid entry for number of starting sets (" + startSetsText + "). Autocorrected to "
                    + IntText(DefaultStartSets));
    if (startSets > LcaMaxStartSets)
        correct("opt_lca_rep_num", startSets, LcaMaxStartSets,
                "    ** WARNING: " + IntText(startSets) + " starting values sets requested - limited to "
                    + IntText(LcaMaxStartSets));

    const std::string iterationsText = TextOf(controls_, "opt_lca_start_iter");
    std::int32_t startIterations = ParseInt(iterationsText);
    if (startIterations == MissingInt || startIterations < 1)
        correct("opt_lca_start_iter", startIterations, DefaultStartIterations,
                "      ** WARNING: Invalid entry for iterations per starting set (" + iterationsText
                    + "). Autocorrected to 20.");

    const std::string precisionText = TextOf(controls_, "opt_lca_precbox");
    long double criterion = ParseFloat(precisionText);
    if (IsMissing(criterion)) {
        listing.Append("    ** WARNING: Invalid precision criterion (" + precisionText + "). Autocorrected to 0.0001.");
        C<QLineEdit>("opt_lca_precbox")->setText(QStringLiteral("0.0001"));
        criterion = 0.0001L;
        d.WarningCount = AddInt32(d.WarningCount, 1);
    }

    // Converted directly: a text that is no integer is a run error, not a value to correct.
    const std::string maxIterationsText = TextOf(controls_, "opt_lca_maxiterbox");
    std::int32_t maxIterations = StrToIntChecked(maxIterationsText);
    if (maxIterations < 1)
        correct("opt_lca_maxiterbox", maxIterations, DefaultMaxIterations,
                "    ** WARNING: Invalid number of iterations for LCA (" + maxIterationsText + "). Autocorrected to 750.");

    std::int32_t lo = ParseInt(TextOf(controls_, "opt_lca_lo"));
    const std::string hiText = TextOf(controls_, "opt_lca_hi");
    std::int32_t hi = ParseInt(hiText);
    if (hi > LcaMaxClasses)
        correct("opt_lca_hi", hi, LcaMaxClasses,
                "      ** WARNING: " + IntText(hi) + " classes requested - limited to " + IntText(LcaMaxClasses));
    if (lo < 1) correct("opt_lca_lo", lo, 1, "      ** WARNING: " + IntText(lo) + " classes requested - set to 1");
    // Crossed bounds leave nothing to estimate, which a run must not pass over in silence. The
    // lower bound is at least 1 now, so an upper bound below 1 (or no number) crosses it too.
    if (lo > hi) {
        listing.Append("    *** ERROR: Invalid range of classes to estimate: from " + IntText(lo) + " to "
                       + (hi == MissingInt ? hiText : IntText(hi)) + ".");
        d.ErrorCount = AddInt32(d.ErrorCount, 1);
    }

    const std::int32_t layout = IsChecked(controls_, "opt_lca_quer") ? 1 : 2;
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    TLcaOptions options;
    options.ShowInformationCriteria = on("opt_lca_gof_aic");
    options.ShowPowerDivergence = on("opt_lca_gof_chi");
    options.ShowPatternResiduals = on("opt_lca_gof_res");
    options.ShowOddsRatios = on("opt_lca_gof_or");
    options.PrintObservedPatterns = on("opt_print_obspat");
    options.ExPostSplit = on("opt_lca_expost");
    options.PrintStartValues = on("opt_lca_print_init");
    options.PrintAllocation = on("opt_lca_expost");
    options.PrintStartSets = on("opt_lca_print_det");
    options.PrintIterations = on("opt_lca_print_iter");
    options.StartTrue = on("opt_lca_start_true");
    options.Recovery = on("opt_lca_recovery");

    auto* plots = C<QListWidget>("SelectPlotBox");
    std::int32_t slot = 0;
    for (std::int32_t g = lo; g <= hi; ++g) {
        ProcessPendingEvents();
        ++slot;
        ShowRunStatus(d.Title + " LCA: " + IntText(g) + " classes...");
        TLcaParameterSet& solution = d.LcaSolutions[slot];
        RunLCA(d, d.Data, -1, g, startSets, startIterations, layout, maxIterations, criterion, d.LcaTrue, options,
               solution);
        if (solution.Param[0][0] == MissingValue) {
            // RunLCA has listed the reason.
            LogOf(d).Append("     *** ERROR: LCA could not be performed.");
            d.ErrorCount = AddInt32(d.ErrorCount, 1);
            return false;
        }
        for (const auto& [variant, title] :
             {std::pair{1, "LCA: Profile plot (" + IntText(g) + " classes)"},
              std::pair{2, std::string("LCA: Ex-post allocation probabilities")}}) {
            const std::optional<std::string> line = PlotListEntry(5, slot, variant, title);
            if (line) plots->addItem(Qs(*line));
        }
    }

    auto* classes = C<QListWidget>("opt_drawclasses");
    classes->clear();
    for (std::int32_t j = 1; j <= hi; ++j) AddCheckItem(classes, "Class " + IntText(j), true);
    return true;
}

}  // namespace kv
