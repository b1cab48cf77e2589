// The header of the model tests and the likelihood-ratio split tests of a run, each with its
// optional bootstrap.
#include <QListWidget>

#include <memory>

#include "appglobals.h"
#include "kv_random.h"
#include "mainform.h"
#include "plot_list.h"
#include "rm_bootstrap.h"
#include "rm_format.h"
#include "rm_lca.h"
#include "rm_lrt.h"
#include "rm_split.h"
#include "rm_vector.h"

namespace kv {

namespace {

const std::string L3 = "   " + std::string(73, '-');
const std::string L7 = "       " + std::string(73, '-');
const std::string L100 = "       " + std::string(100, '-');

// The plot codes carry two digits of the test number.
constexpr std::int32_t LastPlottedTest = 99;
constexpr std::int32_t SourceFirstSimulated = 30;
constexpr std::int32_t SourceLastSimulated = 34;

std::vector<std::string> SplitHeading(const std::string& title) { return {"", L7, title, L7, ""}; }

const char* const AdaptAnnotation[] = {
    "   +++ ANNOTATION: The adapt option",
    "       ----------------------------------------------------------------------------------------------------",
    "       For CML estimation the distribution of the scores is irrelevant. Nevertheless, for a split to    ",
    "       work, observations have to be present in both split groups. If the distribution is heavily skewed,  ",
    "       the median might become zero or k. Neither of which would allow an estimation, as observations with ",
    "       zero or perfect score provide no information regarding item difficulties in the context of CML.     ",
    "       But such observations would unevitably form one of the split groups, hence, such a case is          ",
    "       prohibitive. If the median was 1 (or k-1) and cases exhibiting the median score are put into the    ",
    "       higher (lower) group, no observations would remain either.                                          ",
    "       Therefore, the adapt option corrects these scenarios and in(de-)creases the split value accordingly.",
    "       However, if such a procedure seems inappropriate, one can easily enter a more apt split-value.      ",
    "       ----------------------------------------------------------------------------------------------------",
};

// The true abilities kept by the last simulation describe the analysed rows only when the run
// analyses that simulated set case by case: unweighted and with no case left out.
bool TrueAbilitiesFitRows(const TRMData& d)
{
    if (d.DataSource < SourceFirstSimulated || d.DataSource > SourceLastSimulated) return false;
    if (d.ObservationCount != d.CaseCount) return false;
    for (std::int32_t c = 1; c <= d.CaseCount; ++c)
        if (d.RawData[c][0] != 1.0L) return false;
    return true;
}

}  // namespace

// Called after the model-fit block, inside the same gate (Rasch model and CML selected, the CML
// estimation of the whole sample succeeded). It receives the record as the estimations left it
// (ItemCount k, ObservationCount N, Data, ScoreProportion, ItemNames and ItemLabels with the
// external criteria after the k items, CriterionCount, CmlSigma) and the global LrtSettings that
// the validation wrote (Samples 0 without bootstrap, AutoCorrect written every run). From Run it
// reads GammaCode, BootstrapCount, CutOffValue and RandomSplitCount (0 for "none"), and it counts
// every attempted split in Run.TestNumber (0 on entry), which the Martin-Löf test and the note on
// multiple tests go on from. It writes GroupCode, LrtSnapshots, LcaSolutions[0], the plot entries
// [2NN0]/[3NN0]/[5001]/[5002], the class list and the listing.
void TMainForm::RunSplitTests(TRunState& Run)
{
    TRMData& d = *data_;
    ITextPane& lst = ListingOf(d);
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    const std::int32_t k = d.ItemCount;
    const bool strict = on("opt_mdlo");
    auto* plots = C<QListWidget>("SelectPlotBox");
    bool noteWritten = false;

    const auto runLrtSplit = [&](std::int32_t n, const std::string& name) {
        const std::string trimmed = TrimBlanks(name);
        std::string status = "  Likelihood ratio test no. " + IntText(n) + ": " + trimmed;
        if (Run.BootstrapCount > 0) status += " (" + IntText(Run.BootstrapCount) + " bootstrap samples)...";
        ShowRunStatus(status);
        const bool ok = RunLRT(d, n, Run.GammaCode, on("opt_wald"), LrtSettings, name, lst);
        if (!ok) return false;
        if (n > LastPlottedTest) {
            if (!noteWritten)
                lst.Append("       * NOTE: Tests beyond no. " + IntText(LastPlottedTest) +
                           " get no entry in the plot list and no copy of their estimates.");
            noteWritten = true;
            return true;
        }
        const std::string title = "Split by " + trimmed;
        if (const auto entry = PlotListEntry(2, n, 0, title)) plots->addItem(Qs(*entry));
        // Only the tests whose distribution the bootstrap keeps can draw it.
        if (on("opt_do_boot") && n <= MaxBootstrapTest)
            if (const auto entry = PlotListEntry(
                    3, n, 0, title + ": Bootstrap distribution (" + IntText(Run.BootstrapCount) + " samples)"))
                plots->addItem(Qs(*entry));
        d.LrtSnapshots[n].Tables[0] = d.CmlSigma;
        return true;
    };
    const auto failed = [&](const std::string& name) { ListError(d, "   *** ERROR: LRT (" + name + ") failed."); };

    if (on("opt_lrt1") || on("opt_mlt")) AppendLines(lst, {"", L3, " > Model tests ", L3});

    if (on("opt_lrt1")) {
        Run.TestNumber = 0;
        AppendLines(lst, {"", "   --- Likelihood-Ratio-Test(s) I (Andersen, 1973) ---"});

        if (on("opt_split_median")) {
            Run.TestNumber = AddInt32(Run.TestNumber, 1);
            std::vector<long double> p(static_cast<std::size_t>(std::max(k, 1)), 0.0L);
            p[0] = k - 1;
            for (std::int32_t r = 1; r <= k - 1; ++r) p[static_cast<std::size_t>(r)] = d.ScoreProportion[r][0];
            std::int32_t median = MedianIndex(TExtVector(p.data(), static_cast<std::int64_t>(p.size())));
            AppendLines(lst, SplitHeading("       Split by score: median = " + FormatInt(2, median)));
            bool performable = true;
            if (median == MissingInt) {
                ListError(d, "   *** ERROR: Median cannot be computed.");
                performable = false;
            } else {
                const bool adaptive = on("opt_lrt_adaptive");
                if (median == 0 || median == 1) {
                    if (adaptive) {
                        lst.Append("     * NOTE: Median = " + FormatInt(2, median) + " adapted to 2.");
                        median = 2;
                    } else {
                        ListError(d, "   *** ERROR: Median too small (" + FormatInt(2, median) + ").");
                        performable = false;
                    }
                }
                if (median > k - 2) {
                    if (adaptive) {
                        lst.Append("     * NOTE: Median = " + FormatInt(2, median) + " adapted to " + IntText(k - 2) + ".");
                        median = k - 2;
                    } else {
                        ListError(d, "   *** ERROR: Median too large (" + FormatInt(2, median) + ").");
                        performable = false;
                    }
                }
            }
            if (on("opt_annotate")) AppendLines(lst, {std::begin(AdaptAnnotation), std::end(AdaptAnnotation)});
            if (performable) {
                std::int32_t n1 = 0, n2 = 0;
                long double v1 = 0, v2 = 0;
                SplitForLRT(d, SplitByScore, strict, median, n1, n2, v1, v2);
                if (!runLrtSplit(Run.TestNumber, "median split")) failed("median split");
            }
        }

        if (on("opt_split_cutoff")) {
            const std::string text = TrimBlanks(TextOf(controls_, "opt_cutoffvalue"));
            AppendLines(lst, SplitHeading("       Split by score: cut-off = " + text));
            Run.TestNumber = AddInt32(Run.TestNumber, 1);
            std::int32_t n1 = 0, n2 = 0;
            long double v1 = 0, v2 = 0;
            SplitForLRT(d, SplitByScore, strict, Run.CutOffValue, n1, n2, v1, v2);
            if (!runLrtSplit(Run.TestNumber, "cut-off " + FormatExt(Run.CutOffValue, 3, 1))) failed("cut-off=" + text);
        }

        if (on("opt_split_true")) {
            AppendLines(lst, SplitHeading("       Split by true ksi"));
            Run.TestNumber = AddInt32(Run.TestNumber, 1);
            if (!TrueAbilitiesFitRows(d)) {
                ListError(d, "   *** ERROR: The true abilities of the last simulation do not belong to the analysed "
                             "observations: no split by true ksi.");
            } else {
                std::int32_t n1 = 0, n2 = 0;
                long double v1 = 0, v2 = 0;
                SplitForLRT(d, SplitByTrueAbility, strict, 0, n1, n2, v1, v2);
                if (!runLrtSplit(Run.TestNumber, "true ksi")) failed("true ksi");
            }
        }

        for (std::int32_t j = 1; j <= d.CriterionCount; ++j) {
            Run.TestNumber = AddInt32(Run.TestNumber, 1);
            std::string name = d.ItemNames[k + j];
            if (!d.ItemLabels[k + j].empty()) name += " - " + d.ItemLabels[k + j];
            AppendLines(lst, SplitHeading("       Split by external criterion no " + IntText(j) + ": " + name));
            std::int32_t n1 = 0, n2 = 0;
            long double v1 = 0, v2 = 0;
            SplitForLRT(d, k + j, strict, 0, n1, n2, v1, v2);
            AppendLines(lst, {"       * Code for group 1: " + FormatExt(v1, 4, 1) + " (n=" + IntText(n1) + ")",
                              "       * Code for group 2: " + FormatExt(v2, 4, 1) + " (n=" + IntText(n2) + ")"});
            if (v1 == v2) {
                ListError(d, "   *** ERROR: Equal group codes. Model test cannot be performed");
            } else if (!runLrtSplit(Run.TestNumber, name)) {
                failed(name);
            }
        }
    }

    if (IsCheckedAndEnabled(controls_, "opt_split_lca")) {
        AppendLines(lst, SplitHeading("       Split by LCA (2 classes)"));
        Run.TestNumber = AddInt32(Run.TestNumber, 1);
        for (std::int32_t v = 1; v <= d.ObservationCount; ++v) d.GroupCode[v] = 0;
        TLcaOptions options{};
        options.ExPostSplit = on("opt_lca_pgx");
        auto result = std::make_unique<TLcaParameterSet>(d.LcaSolutions[0]);
        const bool solved = RunLCA(d, d.Data, -1, 2, 200, 20, 1, 750, 0.0001L, d.LcaSolutions[0], options, *result);
        d.LcaSolutions[0] = *result;
        // The class plots and the class list belong to a solution; a failed analysis leaves the
        // entries of the last one alone.
        if (!solved) {
            lst.Append(" *** LCA-based LRT failed.");
        } else {
            plots->addItem(Qs(*PlotListEntry(5, 0, 1, "LCA: Item profiles within classes")));
            plots->addItem(Qs(*PlotListEntry(5, 0, 2, "LCA: Ex-post allocation probabilities")));
            if (controls_.Find("opt_drawclasses") != nullptr) {
                auto* classes = C<QListWidget>("opt_drawclasses");
                classes->clear();
                AddCheckItem(classes, "Class 1", true);
                AddCheckItem(classes, "Class 2", true);
            }
            std::int32_t n1 = 0, n2 = 0;
            long double v1 = 0, v2 = 0;
            SplitForLRT(d, SplitPreset, false, 0, n1, n2, v1, v2);
            if (!runLrtSplit(Run.TestNumber, "LCA")) lst.Append(" *** LCA-based LRT failed.");
        }
    }

    if (on("opt_rnd")) {
        if (on("random_use_seed"))
            SetRandSeed(static_cast<std::uint32_t>(StrToIntChecked(TextOf(controls_, "random_splitseed"))));
        for (std::int32_t i = 1; i <= Run.RandomSplitCount; ++i) {
            AppendLines(lst, SplitHeading("       Random split " + IntText(i)));
            Run.TestNumber = AddInt32(Run.TestNumber, 1);
            std::int32_t n1 = 0, n2 = 0;
            long double v1 = 0, v2 = 0;
            SplitForLRT(d, SplitRandom, false, 0, n1, n2, v1, v2);
            if (!runLrtSplit(Run.TestNumber, "Random " + IntText(i)))
                lst.Append(" *** Random split LRT no. " + IntText(i) + " failed");
        }
    }
}

}  // namespace kv
