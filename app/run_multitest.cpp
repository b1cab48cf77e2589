// The note on multiple tests that closes the model tests of a run.
#include "mainform.h"
#include "rm_format.h"
#include "rm_modelfit.h"

namespace kv {

// Called last inside the gate of the model tests. It receives Run.TestNumber: the number of split
// tests attempted plus one for a computed Martin-Löf statistic. With more than one test it
// appends the note with the critical p per test to the listing.
void TMainForm::ListMultipleTestNote(TRunState& Run)
{
    const std::int32_t n = Run.TestNumber;
    if (n <= 1) return;
    const std::string rule = "      " + std::string(52, '-');
    std::vector<std::string> lines = {"", "", rule,
                                      "      Note: " + IntText(n) + " likelihood-ratio-tests have been performed."};
    const struct {
        const char* Text;
        long double Alpha;
    } levels[] = {{"0.01", 0.01L}, {"0.05", 0.05L}, {"0.10", 0.10L}};
    for (const auto& level : levels)
        lines.push_back("            crit. p for alpha(overall)=" + std::string(level.Text) + ": " +
                        FormatExt(SidakLevel(level.Alpha, n), 9, 6));
    lines.insert(lines.end(), {rule, "", ""});
    AppendLines(ListingOf(*data_), lines);
}

}  // namespace kv
