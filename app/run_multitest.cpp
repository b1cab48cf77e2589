// The Monte Carlo grid row of a run and the note on its multiple tests.
#include <QTableWidget>

#include "appglobals.h"
#include "mainform.h"
#include "rm_format.h"
#include "rm_modelfit.h"
#include "textpane_qt.h"

namespace kv {

void TMainForm::AddMonteCarloRow(TRunState& /*Run*/)
{
    if (!LogMcRows) return;
    const TRMData& d = *data_;
    const std::int32_t k = d.ItemCount;
    TGridQt grid = Grid("mcgrid");
    // A row of another item count would cut or shift the cells of the rows already logged.
    if (grid.Cell(0, 0) == "sample" && grid.ColCount() != k + 2) {
        LogWarning(" ** WARNING: No row added to the Monte Carlo grid: this run has " + IntText(k) +
                       " items, the rows logged have " + IntText(grid.ColCount() - 2) + ".",
                   true);
        return;
    }
    grid.SetColCount(k + 2);
    const int r = grid.RowCount();
    grid.SetRowCount(r + 1);
    SetFixedCells(grid.Widget(), 1, 1);
    grid.SetCell(0, 0, "sample");
    for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(i, 0, "item" + IntText(i));
    grid.SetCell(k + 1, 0, "loglik");
    grid.SetCell(0, r, IntText(r));
    for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(i, r, FormatExt(d.CmlSigma[i][0], 8, 5));
    grid.SetCell(k + 1, r, FormatExt(d.CmlLogLikelihood, 16, 8));
}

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
