// The DEFINE buttons of the simulation page: proposed item parameters written into the model's
// grid, where they can be changed before GENERATE; and the two grids of the GLLAMM sheet.
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <optional>

#include "mainform.h"
#include "rm_format.h"
#include "rm_simulate.h"
#include "sim_window.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// Reduces a parameter grid to one empty cell.
void ClearToOneCell(TGridQt& grid)
{
    grid.SetRowCount(1);
    grid.SetColCount(1);
    // The cell that remains is overwritten, so that no heading of an earlier table survives in the
    // corner.
    grid.SetCell(0, 0, "");
}

// The locations a DEFINE proposes from its item count, range and rule; none after a refusal,
// whose message has been shown. rules: the rules the sheet offers (LocationsRandom onwards).
std::optional<std::vector<long double>> ProposalOfPage(const TServices& services, QComboBox* count, QComboBox* rangeBox,
                                                       QComboBox* ruleBox, std::int32_t rules,
                                                       const std::string& invalidCount, QWidget* ruleFocus)
{
    // Returns nullopt, so each check below can show its message, move the focus and leave in one
    // statement. A null focus leaves the focus where it is, which the caller chooses through
    // ruleFocus.
    const auto refuse = [&services](const std::string& message, QWidget* focus) {
        services.Prompts->ShowMessage(message);
        if (focus != nullptr) focus->setFocus();
        return std::nullopt;
    };
    const std::int32_t k = ParseInt(BoxText(count));
    const long double range = ParseFloat(BoxText(rangeBox));
    // A count below 1 would build a grid without items, or none at all.
    if (k == MissingInt || k < 1) return refuse(invalidCount + BoxText(count), count);
    if (k > MaxSimItems) return refuse("More than " + IntText(MaxSimItems) + " items requested.", count);
    // Written as a negated comparison so that a NaN is refused too; testing for range <= 0 would
    // let it through.
    if (!(range > 0.0L)) return refuse("Only values greater than 0 allowed for range of values.", rangeBox);
    // The list position is used directly as the rule's constant, so the entries of the box must
    // stand in the order of those constants. With rules = 2 the accepted values are
    // LocationsRandom and LocationsRandom + 1.
    const std::int32_t rule = ruleBox->currentIndex();
    if (rule < LocationsRandom || rule >= LocationsRandom + rules)
        return refuse("Unknown algorithm for setting item paramter", ruleFocus);
    // A single item has no neighbour to keep a distance from. The test depends on the rule and so
    // follows the rule's own check; the other rules accept k = 1.
    if (rule == LocationsEquidistant && k < 2) return refuse("Equidistant locations need at least 2 items.", count);
    return ProposeLocations(rule, k, range);
}

}  // namespace

// The old table is discarded before the inputs are checked, so a refused request leaves one empty
// cell instead of parameters that no longer match the boxes. GENERATE is enabled and marked only
// after the new grid is complete.
void TMainForm::def_rmClick()
{
    auto* table = C<QTableWidget>("simrmpar");
    TGridQt par(table);
    ClearToOneCell(par);
    const auto sigma = ProposalOfPage(services_, C<QComboBox>("SimAnz"), C<QComboBox>("SimRange"), C<QComboBox>("simtyp"),
                                      3, "Invalid value for number of items to generate entered: ", nullptr);
    if (!sigma) return;
    // The item count is taken from the proposal, not read from the box again, so grid and
    // locations cannot disagree.
    const auto k = static_cast<std::int32_t>(sigma->size());

    // Row 0 holds the headings and column 0 the item names, so item i sits in row i: 10 items need
    // 11 rows.
    par.SetRowCount(k + 1);
    par.SetColCount(6);
    static const char* const heads[] = {"", "Loc.", "Disc.", "Guess.", "DIF", "Alg."};
    for (int c = 0; c < 6; ++c) {
        par.SetCell(c, 0, heads[c]);
        table->setColumnWidth(c, c == 0 ? 50 : 45);
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        par.SetCell(0, i, "Item " + IntText(i));
        // The proposal counts from 0 and the rows from 1, so row 1 takes element 0.
        par.SetCell(1, i, FormatExt((*sigma)[static_cast<std::size_t>(i - 1)], 4, 2));
        par.SetCell(2, i, "1");
        for (int c = 3; c <= 5; ++c) par.SetCell(c, i, "0");
    }
    // The split columns are appended behind the six basic ones: group g goes to column 5 + g and
    // "Eff." to the last. With 4 groups the grid has 11 columns, the groups in 6 to 9 and "Eff."
    // in 10.
    if (C<QCheckBox>("opt_split")->isChecked()) {
        const std::int32_t groups = SimPositionGroups(k);
        par.SetColCount(groups + 7);
        for (std::int32_t g = 1; g <= groups; ++g) {
            par.SetCell(5 + g, 0, "G. " + IntText(g));
            table->setColumnWidth(5 + g, 45);
            for (std::int32_t i = 1; i <= k; ++i) par.SetCell(5 + g, i, IntText(ProposedPosition(g, i, k)));
        }
        par.SetCell(groups + 6, 0, "Eff. ");
        table->setColumnWidth(groups + 6, 45);
        for (std::int32_t i = 1; i <= k; ++i) par.SetCell(groups + 6, i, "0");
    }
    SetFixedCells(table, 1, 1);
    // Bold type marks the next step: it moves from DEFINE to GENERATE here, and goes back to
    // DEFINE when the count, range or rule is changed.
    SetBoldFont(controls_.Widget("def_rm"), false);
    controls_.Widget("GenBut")->setEnabled(true);
    SetBoldFont(controls_.Widget("GenBut"), true);
}

// Nothing changes before the counts pass their checks.
void TMainForm::deflcaClick()
{
    auto* itemsBox = C<QComboBox>("lca_items");
    auto* classesBox = C<QComboBox>("lca_classes");
    // Returns nothing, which lets the void handler write each refusal as a single return
    // statement.
    const auto refuse = [this](const std::string& message, QWidget* focus) {
        services_.Prompts->ShowMessage(message);
        focus->setFocus();
    };
    const std::int32_t k = ParseInt(BoxText(itemsBox));
    // The marker for unreadable text is tested before the limits, otherwise a message below would
    // quote the marker as if it had been typed.
    if (k == MissingInt) return refuse(" *** ERROR reading number of items.", itemsBox);
    const std::int32_t classes = ParseInt(BoxText(classesBox));
    if (classes == MissingInt) return refuse(" *** ERROR reading number of classes.", classesBox);
    // Both counts later serve as indexes into LcaTrue.Param, so their upper limits must hold
    // before the loops run.
    if (k > MaxLcaDefineItems)
        return refuse(" *** ERROR: too many variables requested (" + IntText(k) + "). A maximum of "
                          + IntText(MaxLcaDefineItems) + " can be processed.",
                      itemsBox);
    if (classes > MaxLcaClasses)
        return refuse(" *** ERROR: too many latent classes requested (" + IntText(classes) + "). A maximum of "
                          + IntText(MaxLcaClasses) + " can be processed.",
                      classesBox);
    if (k < 1) return refuse(" *** ERROR: too few variables requested (" + IntText(k) + "). At least 1 is needed.", itemsBox);
    if (classes < 1)
        return refuse(" *** ERROR: too few latent classes requested (" + IntText(classes) + "). At least 1 is needed.",
                      classesBox);

    auto* table = C<QTableWidget>("simlcapar");
    TGridQt grid(table);
    grid.SetColCount(classes + 1);
    // Two rows come on top of the items: the headings in row 0 and the class sizes in row 1. Item
    // i therefore stands in row i + 1, and 10 items need 12 rows.
    grid.SetRowCount(k + 2);
    grid.SetCell(0, 0, "Class");
    grid.SetCell(0, 1, "Size");
    for (std::int32_t g = 1; g <= classes; ++g) grid.SetCell(g, 0, " # " + IntText(g));
    for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(0, i + 1, "Item " + IntText(i));

    const auto proposal = ProposeLcaTable(k, classes, C<QCheckBox>("opt_lca_eqprob")->isChecked());
    for (std::int32_t g = 1; g <= classes; ++g)
        for (std::int32_t r = 0; r <= k; ++r) {
            // Element 0 of a class is its size, elements 1 to k belong to the items. Classes count
            // from 0 in the proposal but from 1 in Param and the grid: for g = 2 and r = 3,
            // proposal[1][3] goes to Param[2][3] and to column 2, row 4.
            const long double x = proposal[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(r)];
            // Param receives the unrounded value, so it can differ slightly from the text in the
            // cell.
            data_->LcaTrue.Param[g][r] = x;
            // The generator reads these rounded texts back.
            grid.SetCell(g, r + 1, FormatExt(x, 5, 3));
        }
    SetBoldFont(controls_.Widget("deflca"), false);
    controls_.Widget("GenBut")->setEnabled(true);
    SetBoldFont(controls_.Widget("GenBut"), true);
    table->setFocus();
}

// Follows the same course as def_rmClick, clearing first and filling after the checks, but offers
// only two rules and sends the focus to the rule box when the rule is refused.
void TMainForm::gutt_defbutClick()
{
    auto* table = C<QTableWidget>("guttgrid");
    TGridQt grid(table);
    ClearToOneCell(grid);
    const auto location = ProposalOfPage(services_, C<QComboBox>("gutt_nitems"), C<QComboBox>("gutt_range"),
                                         C<QComboBox>("gutt_init"), 2, "Invalid value for number of items entered: ",
                                         controls_.Widget("gutt_init"));
    if (!location) return;
    const auto k = static_cast<std::int32_t>(location->size());

    grid.SetRowCount(k + 1);
    grid.SetColCount(4);
    SetFixedCells(table, 1, 1);
    static const char* const heads[] = {"Item No.", "Location", "Guessing", "Laziness"};
    for (int c = 0; c < 4; ++c) {
        grid.SetCell(c, 0, heads[c]);
        table->setColumnWidth(c, 80);
    }
    // Only the locations are proposed; guessing and laziness start at 0 for every item and are
    // left to be edited.
    for (std::int32_t i = 1; i <= k; ++i) {
        grid.SetCell(0, i, IntText(i));
        grid.SetCell(1, i, FormatExt((*location)[static_cast<std::size_t>(i - 1)], 4, 2));
        grid.SetCell(2, i, "0");
        grid.SetCell(3, i, "0");
    }
    SetBoldFont(controls_.Widget("def_rm"), false);
    controls_.Widget("GenBut")->setEnabled(true);
    SetBoldFont(controls_.Widget("GenBut"), true);
    table->setFocus();
}

// ---- GLLAMM: grids that no generator reads yet --------------------------------------------------

namespace {

// A count of the GLLAMM sheet; none after its message.
std::optional<std::int32_t> GllammCount(const TServices& services, QComboBox* box, const char* message)
{
    const std::int32_t n = ParseInt(BoxText(box));
    if (n != MissingInt) return n;
    services.Prompts->ShowMessage(message + BoxText(box));
    box->setFocus();
    return std::nullopt;
}

// gllamm_x gets n items and `factors` fixed factors, gllamm_fix the n items; the position column
// can be added again.
void FillGllammGrids(const TControlRegistry& controls, std::int32_t n, std::int32_t factors)
{
    TGridQt x(controls.As<QTableWidget>("gllamm_x"));
    x.SetRowCount(n + 1);
    x.SetColCount(factors + 1);
    TGridQt fix(controls.As<QTableWidget>("gllamm_fix"));
    // Only the rows of gllamm_fix follow the item count; its columns stay as they are.
    fix.SetRowCount(n + 1);
    for (TGridQt* grid : {&x, &fix}) {
        grid->SetCell(0, 0, "item");
        for (std::int32_t i = 1; i <= n; ++i) grid->SetCell(0, i, IntText(i));
    }
    // Just the headings are written here; gllamm_squareClick fills in the matrix itself
    // afterwards.
    for (std::int32_t j = 1; j <= factors; ++j) x.SetCell(j, 0, "fix " + IntText(j));
    // Resizing to factors + 1 columns removes an added position column or turns it into a factor
    // column, so the box must be cleared to match.
    controls.As<QCheckBox>("gllamm_pos")->setChecked(false);
    controls.Widget("gllamm_pos")->setEnabled(true);
}

}  // namespace

void TMainForm::gllamm_defClick()
{
    const auto n = GllammCount(services_, C<QComboBox>("gllamm_i"), "Invalid value for number of items: ");
    if (!n) return;
    // Both counts are read before either grid is touched, so a refusal of the second leaves the
    // grids as they were.
    const auto f = GllammCount(services_, C<QComboBox>("gllamm_k"), "Invalid value for number of fixed factors: ");
    if (!f) return;
    FillGllammGrids(controls_, *n, *f);
}

// The identity as the matrix of n fixed factors.
void TMainForm::gllamm_squareClick()
{
    const auto n = GllammCount(services_, C<QComboBox>("gllamm_i"), "Invalid value for number of items: ");
    if (!n) return;
    // Passing n twice makes the matrix square. For n = 3 the loops then put "1" at (1,1), (2,2)
    // and (3,3) and "0" in the other six cells.
    FillGllammGrids(controls_, *n, *n);
    TGridQt x = Grid("gllamm_x");
    for (std::int32_t j = 1; j <= *n; ++j)
        for (std::int32_t i = 1; i <= *n; ++i) x.SetCell(j, i, i == j ? "1" : "0");
    // The number of factors came from gllamm_i, so gllamm_k is updated to follow it.
    SelectItem(C<QComboBox>("gllamm_k"), *n);
}

void TMainForm::gllamm_posClick()
{
    if (!C<QCheckBox>("gllamm_pos")->isChecked()) return;
    auto* table = C<QTableWidget>("gllamm_x");
    const int m = table->columnCount();
    // Columns count from 0, so the old count m is the index of the new column: a grid of 3 columns
    // gets "pos" in column 3.
    table->setColumnCount(m + 1);
    SetSimCell(table, m, 0, "pos");
    for (int r = 1; r <= m; ++r) SetSimCell(table, 0, r, IntText(r));
    // Disabled so that another click cannot append a second position column; FillGllammGrids
    // enables it again.
    controls_.Widget("gllamm_pos")->setEnabled(false);
}

}  // namespace kv
