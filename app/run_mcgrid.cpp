// The Monte Carlo grid row of a run.
#include <QTableWidget>

#include "appglobals.h"
#include "mainform.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

// Called after the Martin-Löf test, inside the same gate; does something only while the job
// language has LogMcRows set. It receives the record with ItemCount k, CmlSigma[i][0] (the
// whole-sample difficulties) and CmlLogLikelihood (the conditional log-likelihood of the whole
// sample), and appends one row to the grid mcgrid. Run is passed for symmetry with the other
// blocks; the row needs none of its values.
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

}  // namespace kv
