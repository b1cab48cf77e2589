// The listing header of a run and its data steps after the preparation: total-sample groups and
// marginals, frequencies, data matrix, response patterns and the score-by-item table.
#include <QComboBox>
#include <QString>

#include "mainform.h"
#include "rm_format.h"
#include "rm_marginals.h"
#include "rm_odds.h"
#include "rm_patterns.h"
#include "rm_split.h"
#include "run_steps.h"

namespace kv {

namespace {

// Writes the opening of a run's listing and then carries out the first data steps on the loaded
// matrix. Each block is collected as a vector of lines and appended in one go. ListRunHeader reads
// counts and names from the analysis record, so the data must be loaded before it. ListDataSteps
// groups the sample, computes its marginals and leaves in Run.DataListing the pane that later
// tests write to. Text lengths are taken from the converted QString, not from the bytes, so a
// letter stored in several bytes does not lengthen the star rules.
std::int32_t CharacterCount(const std::string& s) { return static_cast<std::int32_t>(Qs(s).size()); }

}  // namespace

// Weight, seed and distribution are printed as their controls show them now, while the other facts
// come from the record.
void TMainForm::ListRunHeader(const TRunState& Run)
{
    TRMData& d = *data_;
    ITextPane& listing = ListingOf(d);
    // With "Replace listing" the listing was cleared at the start of the run; what it holds now
    // are the lines of this run's loading (warnings, counted), which stay below the header.
    std::vector<std::string> loading;
    // The lines must be copied before Clear discards them. Without this option nothing is removed,
    // and the header goes below what the listing already holds.
    if (IsChecked(controls_, "opt_lst_rep")) {
        for (int i = 0; i < listing.LineCount(); ++i) loading.push_back(listing.Line(i));
        listing.Clear();
    }

    const std::string rule = "   " + RepeatChar('-', 69);
    std::vector<std::string> lines = {rule, "                    * * *   K A S T E L V O R N   * * *                 ",
                                      rule, "", "   Execution started:               " + RunStartText(Run.Start), ""};
    if (!d.Annotate) {
        lines.insert(lines.end(), {"      Note:", "      You might want to check the \"Annotate output\" option in the",
                                   "      \"[!] Options\" panel to display some technical remarks on the",
                                   "      results in the output.", ""});
    }
    if (!d.Title.empty()) {
        // The stars start three columns left of the title and run three past its end: a title of
        // 12 characters gets 18 stars. The length is taken before trimming, so outer blanks widen
        // the rule.
        const std::string stars = "   " + RepeatChar('*', CharacterCount(d.Title) + 6);
        lines.insert(lines.end(), {"", stars, "      " + Trimmed(d.Title)});
        // A subtitle is shown only together with a title.
        if (!d.Subtitle.empty()) lines.push_back("   " + Trimmed(d.Subtitle));
        lines.insert(lines.end(), {stars, ""});
    }
    lines.push_back("   Datafile:                        " + d.DataFileName);
    lines.push_back("   No. variables in data set:       " + IntText(d.VariableCount));
    lines.push_back("   Variables selected for analysis: " + IntText(d.ItemCount));
    lines.emplace_back();
    // The items taken, as the variable list names them: not the entries beyond the 50th or the
    // disabled ones, which the run leaves out.
    for (std::int32_t j = 1; j <= d.ItemCount; ++j) {
        // Loading leaves the label empty when the data set has none, and the brackets are then
        // omitted.
        std::string name = d.ItemNames[j];
        if (!d.ItemLabels[j].empty()) name += " (" + d.ItemLabels[j] + ")";
        lines.push_back("                         * Item " + FormatInt(2, j) + ": " + name);
    }
    lines.emplace_back();
    lines.push_back("   Weight cases by:                 " + TextOf(controls_, "wghtvarbox"));
    lines.emplace_back();
    // Source codes from FirstSimulatedSource upwards are simulations; other data have no seed or
    // distribution to report.
    if (d.DataSource >= FirstSimulatedSource) {
        lines.insert(lines.end(), {"", "   Simulation parameter:", "   " + RepeatChar('-', 21),
                                   "   Seed:                            " + Trimmed(TextOf(controls_, "simseedbox")),
                                   "   Distribution:                    " + TextOf(controls_, "simshape") + " ("
                                       + TextOf(controls_, "sim_p1") + ";" + TextOf(controls_, "sim_p2") + ")",
                                   ""});
    }
    lines.emplace_back();
    // Empty unless the listing was cleared above, so no line appears twice.
    lines.insert(lines.end(), loading.begin(), loading.end());
    AppendLines(listing, lines);
    ShowRunStatus("  Preparing ...");
}

void TMainForm::ListDataSteps(TRunState& Run)
{
    TRMData& d = *data_;
    std::int32_t count1 = 0;
    std::int32_t count2 = 0;
    long double value1 = 0.0L;
    long double value2 = 0.0L;
    // SplitNone puts the total sample into one group. The counts and values handed back matter
    // only to real splits and are ignored.
    SplitForLRT(d, SplitNone, false, 0.0L, count1, count2, value1, value2);
    ComputeMarginals(d, 0);

    if (IsChecked(controls_, "opt_printfreq")) {
        const std::int32_t n = d.ObservationCount;
        const std::string rule = "       " + RepeatChar('-', 23);
        std::vector<std::string> lines = {"", ""};
        // Both buffers are allocated once and refilled for each item.
        auto column = std::make_unique<TCaseVector>();
        auto table = std::make_unique<TValueFrequencyTable>();
        for (std::int32_t j = 1; j <= d.ItemCount; ++j) {
            (*column)[0] = n;
            // Element 0 of the column carries the number of cases, and the values follow from 1 to
            // n.
            for (std::int32_t v = 1; v <= n; ++v) (*column)[v] = d.Data[v][j];
            ValueFrequencyTable(*column, *table);
            lines.insert(lines.end(), {"", "       Frequencies Item " + IntText(j), rule});
            // Freq[0] holds the number of distinct values, so an item with the values 0, 1 and 2
            // prints three rows.
            for (std::int32_t i = 1; i <= table->Freq[0]; ++i)
                lines.push_back("       " + FormatExt(table->Values[i], 5, 2) + "   " + FormatExt(table->Freq[i], 5, 0));
            lines.push_back(rule);
        }
        AppendLines(ListingOf(d), lines);
    }

    // Set even when the matrix is not printed, because the Martin-Löf test sends its warning of a
    // negative statistic through this pointer. It refers to a pane owned elsewhere.
    Run.DataListing = IsChecked(controls_, "opt_dat2lst") ? &ListingOf(d) : &LogOf(d);
    if (IsChecked(controls_, "opt_print_data")) ListDataMatrix(d, 0, *Run.DataListing);

    // Counting is done only when something needs it. The latent class runs are skipped with an
    // error when no valid patterns exist, so opt_lca has to stay in this condition.
    const bool patterns = IsChecked(controls_, "opt_rm_fit_sat") || IsChecked(controls_, "opt_rm_fit_pat")
                          || IsChecked(controls_, "opt_lca") || IsChecked(controls_, "opt_split_lca")
                          || IsChecked(controls_, "opt_print_pat");
    if (patterns) {
        ShowRunStatus("  Counting response pattern...");
        // The last two arguments only choose what is printed: the observed patterns and all
        // patterns.
        AnalysePatterns(d, d.Data, true, IsChecked(controls_, "opt_print_obspat"),
                        IsChecked(controls_, "opt_print_allpat"));
    }
    if (IsChecked(controls_, "opt_print_empicc")) ListScoreByItem(d);
}

}  // namespace kv
