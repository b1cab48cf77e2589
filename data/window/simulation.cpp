// The simulation page: GENERATE and the handlers of its parameter grids.
#include <QCheckBox>
#include <QComboBox>
#include <QItemEditorFactory>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QValidator>
#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "handlers.h"
#include "mainform.h"
#include "plot_list.h"
#include "rm_format.h"
#include "rm_simulate.h"
#include "sim_window.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// Entry c-1 belongs to grid column c. The length of the array also tells ReadParameterColumns how
// many columns to read, so an added entry makes it read a further column, and GenerateRaschSet has
// to take that column over into its items.
const char* const RaschColumnMessages[5] = {
    "Error reading difficulty (sigma) for item ", "Error reading discrimination (delta) for item ",
    "Error reading lower probability bound (gamma) for item ", "Error reading error term for item ",
    "Error reading modus for item "};

const char* const GuttmanColumnMessages[3] = {"Error reading difficulty of item ",
                                              "Error reading guessing parameter for item ",
                                              "Error reading laziness parameter for item "};

// Covers both counts outside their range and a cell that is no number; it does not say which cell
// was meant.
const char* const ClassReadError = " *** ERROR reading simulation parameter";

// The editors of the parameter grids' cells. The Rasch-model and Guttman grids take numbers only
// (digits, "-" and "."); the latent-class grid turns a typed comma into a point. The factory lives
// as long as its grid.
class TPointValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The input comes by reference, so the change reaches the editor itself: "0,5" becomes "0.5"
    // while typing. One character replaces one, so the cursor position stays right. The answer
    // accepts whatever was typed; whether it is a number is decided when GenerateClassSet parses
    // the cell.
    State validate(QString& input, int&) const override
    {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        return Acceptable;
    }
};

// The grid is the QObject parent and deletes the factory with itself. The delegate keeps a plain
// pointer and does not take ownership, so without this parent nothing would free the factory.
class TSimCellEditors : public QObject, public QItemEditorFactory {
public:
    TSimCellEditors(QTableWidget* grid, bool commaToPoint) : QObject(grid), commaToPoint_(commaToPoint) {}
    // The value type is ignored, so a cell gets a line edit whatever its item holds; Qt's default
    // factory would offer a spin box for an integer.
    QWidget* createEditor(int, QWidget* parent) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // The validators belong to the editor and go with it. The pattern limits the characters,
        // not their order: "1-2" can be typed, and the parsing at GENERATE decides whether a text
        // is a number.
        if (commaToPoint_) edit->setValidator(new TPointValidator(edit));
        else edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
        return edit;
    }
    QByteArray valuePropertyName(int) const override { return QByteArrayLiteral("text"); }

private:
    bool commaToPoint_;
};

void SetCellEditors(QTableWidget* grid, bool commaToPoint)
{
    // An item editor factory can be set on a QStyledItemDelegate, the kind a QTableWidget starts
    // with. A delegate of another kind gives null here and is reported before the factory is
    // created.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegate());
    if (delegate == nullptr) RaiseInternalError("grid without its delegate");
    delegate->setItemEditorFactory(new TSimCellEditors(grid, commaToPoint));
}

// The item count of a parameter grid: one item per row below the captions. A grid without item
// rows (a refused DEFINE leaves one cell) counts one empty item, so that GENERATE names the first
// cell it misses instead of building a set without items. The parameter tables hold 50 items.
std::int32_t GridItems(const QTableWidget* grid)
{
    // Row 0 holds the captions: 21 rows give 20 items, and a grid of one row or none gives 1. The
    // limit is tested before the callers read a cell.
    const std::int32_t k = std::max(grid->rowCount() - 1, 1);
    if (k > MaxSimItems) RaiseRangeError();
    return k;
}

// Columns 1 .. messages.size() of items 1 .. k as numbers, column by column; [c-1][i-1]. None
// after the first cell that is no number, whose column's message has been shown.
std::optional<std::vector<std::vector<long double>>> ReadParameterColumns(const TServices& services,
                                                                         const QTableWidget* grid, std::int32_t k,
                                                                         std::span<const char* const> messages)
{
    // Reading by columns settles which error is shown first: a bad difficulty of item 9 is
    // reported before a bad discrimination of item 2. A cell outside the grid reads as empty text.
    std::vector<std::vector<long double>> columns;
    for (std::size_t c = 1; c <= messages.size(); ++c) {
        // The reference holds until the next emplace_back, which may move the outer vector; it is
        // therefore taken anew for each column.
        std::vector<long double>& column = columns.emplace_back();
        for (std::int32_t i = 1; i <= k; ++i) {
            const std::string text = SimCell(grid, static_cast<int>(c), i);
            const long double x = ParseFloat(text);
            if (x == MissingValue) {
                services.Prompts->ShowMessage(messages[c - 1] + IntText(i) + ": " + text);
                return std::nullopt;
            }
            column.push_back(x);
        }
    }
    return columns;
}

}  // namespace

// Call it once, after the controls exist: connecting again would add second connections, and the
// handlers would then run twice per signal.
void TMainForm::ConnectSimulationHandlers()
{
    const auto button = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QPushButton>(name), &QPushButton::clicked, this, GuardedSlot(this, handler));
    };
    // The signal toggled also comes when code changes the box, and for both directions. The
    // handlers take no argument, so the new state has to be read from the box.
    const auto check = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QCheckBox>(name), &QCheckBox::toggled, this, GuardedSlot(this, handler));
    };
    const auto radio = [this](const char* name, void (TMainForm::*handler)()) {
        // Switching from one radio button to another sends toggled twice, once for the button
        // going off and once for the one going on. The test on the new state leaves a single
        // handler call, that of the button chosen.
        connect(C<QRadioButton>(name), &QRadioButton::toggled, this, [slot = GuardedSlot(this, handler)](bool on) {
            if (on) slot();
        });
    };
    // A list's change is the user's: a pick from the list or a typed text.
    const auto list = [this](const char* name, void (TMainForm::*handler)()) {
        auto* box = C<QComboBox>(name);
        connect(box, &QComboBox::activated, this, GuardedSlot(this, handler));
        // A box that is not editable has no line edit. Neither activated nor textEdited is sent
        // when code sets the index or the text, so filling these lists does not run the handlers.
        if (box->lineEdit() != nullptr) connect(box->lineEdit(), &QLineEdit::textEdited, this, GuardedSlot(this, handler));
    };
    button("GenBut", &TMainForm::GenButClick);
    button("def_rm", &TMainForm::def_rmClick);
    button("deflca", &TMainForm::deflcaClick);
    button("gutt_defbut", &TMainForm::gutt_defbutClick);
    button("gllamm_def", &TMainForm::gllamm_defClick);
    button("gllamm_square", &TMainForm::gllamm_squareClick);
    button("newseedbut", &TMainForm::newseedbutClick);
    check("gllamm_pos", &TMainForm::gllamm_posClick);
    check("opt_mvgen", &TMainForm::opt_mvgenClick);
    check("opt_split", &TMainForm::opt_splitClick);
    radio("opt_split_group", &TMainForm::opt_split_groupClick);
    radio("opt_split_latin", &TMainForm::opt_split_latinClick);
    radio("simseedfix", &TMainForm::simseedfixClick);
    radio("simseedran", &TMainForm::simseedranClick);
    connect(C<QTabWidget>("SIMPages"), &QTabWidget::currentChanged, this, GuardedSlot(this, &TMainForm::SIMPagesChange));
    list("simshape", &TMainForm::simshapeChange);
    list("SimObs", &TMainForm::simobsChange);
    list("sim_p1", &TMainForm::sim_p1Change);
    list("sim_p2", &TMainForm::sim_p2Change);
    list("simnoneitems", &TMainForm::simnoneitemsChange);
    // The Rasch and the Guttman sheets share these handlers. The slot receives no sender argument,
    // so a change to one of them affects both sheets.
    for (const char* name : {"SimAnz", "gutt_nitems"}) list(name, &TMainForm::SimAnzChange);
    for (const char* name : {"SimRange", "gutt_range"}) list(name, &TMainForm::SimRangeChange);
    for (const char* name : {"simtyp", "gutt_init"}) list(name, &TMainForm::simtypChange);
    // Unlike textEdited, textChanged is also sent when code writes the seed into the box, so
    // simseedboxChange runs then too.
    connect(C<QLineEdit>("simseedbox"), &QLineEdit::textChanged, this, GuardedSlot(this, &TMainForm::simseedboxChange));
    // An edit of a parameter cell counts when the user commits it.
    for (const char* name : {"simrmpar", "guttgrid"}) {
        auto* grid = C<QTableWidget>(name);
        SetFixedCells(grid, 1, 1);
        SetCellEditors(grid, false);
        // The grid connected itself to this signal when it received its delegate, and slots run in
        // the order of their connection. The new text is thus already in the cell when
        // simrmparSetEditText runs.
        connect(grid->itemDelegate(), &QAbstractItemDelegate::commitData, this,
                GuardedSlot(this, &TMainForm::simrmparSetEditText));
    }
    // The class grid gets the comma editor but no connection to simrmparSetEditText.
    SetCellEditors(C<QTableWidget>("simlcapar"), true);
}

// ---- shared pieces ------------------------------------------------------------------------------

std::string BoxText(const QComboBox* box) { return Ss(box->currentText()); }

// The order is column, then row, the reverse of QTableWidget::item. A cell that was not written
// yet has no item; it reads as empty text, just like a cell outside the grid.
std::string SimCell(const QTableWidget* grid, int col, int row)
{
    if (col < 0 || row < 0 || col >= grid->columnCount() || row >= grid->rowCount()) return std::string();
    const QTableWidgetItem* item = grid->item(row, col);
    return item != nullptr ? Ss(item->text()) : std::string();
}

// A cell outside the grid is skipped without a message, so the grid has to be large enough before
// values are written that must not be lost.
void SetSimCell(QTableWidget* grid, int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= grid->columnCount() || row >= grid->rowCount()) return;
    TGridQt(grid).SetCell(col, row, text);
}

std::string SimulationStamp(const QDateTime& moment)
{
    const QLocale locale;
    // The long time of a Windows desktop names no time zone; Qt's long format adds one.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removing the letter leaves the space before it, which trimmed() takes away below: "h:mm:ss
    // AP t" becomes "h:mm:ss AP".
    timeFormat.remove(QLatin1Char('t'));
    return "Simulation " + Ss(locale.toString(moment.date(), QLocale::ShortFormat)) + " "
           + Ss(locale.toString(moment.time(), timeFormat.trimmed()));
}

// ---- GENERATE -----------------------------------------------------------------------------------

void TMainForm::GenButClick() { GenerateSimulatedSet(); }

// The sample size is checked first, then the tag of SIMPages picks the generator, which reads its
// own sheet, fills the data set and shows it. The result is true when a new set stands; after
// false the earlier set is still the current one.
bool TMainForm::GenerateSimulatedSet()
{
    // A refused generation changes nothing: the data set, its source code and its lists stay
    // as they were, and so does the status text once the refusal has been shown.
    struct TStatusBack {
        TMainForm* Form;
        std::string Text;
        bool Keep = false;
        // Runs on the way out through a return and through an exception alike, so the refusals
        // below need no clean-up of their own.
        ~TStatusBack()
        {
            if (!Keep) Form->SetStatusText(0, Text);
        }
    } statusBack{this, StatusText(0)};
    // Has to follow the construction of statusBack, which saves the earlier text; the other way
    // round the stamp itself would be restored.
    SetStatusText(0, SimulationStamp(services_.Clock->Now()));

    auto* obs = C<QComboBox>("SimObs");
    const std::string text = BoxText(obs);
    const std::int32_t n = ParseInt(text);
    // The tests go from low to high and the first that fits speaks: 0 or 2 gives the "less than
    // three" message, 3 passes. The first message quotes the typed text, since the parsed number
    // need not resemble it.
    std::string refusal;
    if (n < 0) refusal = " *** ERROR: Invalid value for sample size: N=" + text;
    else if (n < 3) refusal = " *** ERROR: Less than three observations requested";
    else if (n > MaxSimCases)
        refusal = " *** ERROR: Too many observations requested (" + IntText(n) + ") A maximum of "
                  + IntText(MaxSimCases) + " can be processed";
    if (!refusal.empty()) {
        services_.Prompts->ShowMessage(refusal);
        obs->setFocus();
        return false;
    }

    // The model is the tag of the tab widget, not its current index, so the tag has to be up to
    // date before GENERATE. The same number later picks the status text in ShowSimulatedSet.
    const std::int32_t model = Tag(controls_.Widget("SIMPages"));
    bool built = false;
    switch (model) {
    case SimNone: built = GenerateRandomSet(n); break;
    case SimRasch: built = GenerateRaschSet(n); break;
    case SimClasses: built = GenerateClassSet(n); break;
    case SimGllamm: services_.Prompts->ShowMessage("GLLAMM to come..."); break;
    case SimGuttman: built = GenerateGuttmanSet(n); break;
    default: services_.Prompts->ShowMessage(" *** ERROR: Unknown model: " + IntText(model)); break;
    }
    if (!built) return false;
    // From here on the old data set is gone. Keep is set before the remaining steps, so that an
    // exception in one of them does not bring back the status text of a set that no longer exists.
    statusBack.Keep = true;
    // The SPSS file read last is no longer the data set.
    SPSSData.ReleaseLastRead();
    FinishSimulation(model);
    return true;
}

// The values go straight into the caller's settings. When the second box fails, the first value is
// already written; that does no harm, as the callers drop their local settings on false. Whether
// the two values fit together is not tested here.
bool TMainForm::ReadAbilityBounds(TAbilitySettings& ability)
{
    const std::pair<const char*, long double*> bounds[] = {{"sim_p1", &ability.P1}, {"sim_p2", &ability.P2}};
    for (const auto& [name, value] : bounds) {
        auto* box = C<QComboBox>(name);
        *value = ParseFloat(BoxText(box));
        if (*value == MissingValue) {
            services_.Prompts->ShowMessage("Invalid value: " + BoxText(box));
            box->setFocus();
            return false;
        }
    }
    return true;
}

// The position in the list is the shape code, so the entries of simshape must stay in the order of
// the constants from ShapeNormal to ShapeConstant. The generators call this after reading their
// grids, so a bad cell is reported before a bad shape.
bool TMainForm::ReadAbilityShape(std::int32_t items, TAbilitySettings& ability)
{
    auto* shape = C<QComboBox>("simshape");
    ability.Shape = shape->currentIndex();
    if (ability.Shape < ShapeNormal || ability.Shape > ShapeConstant) {
        services_.Prompts->ShowMessage("Unknown entry for shape of ability distribution: " + BoxText(shape) + " ("
                                       + IntText(ability.Shape) + ")");
        shape->setFocus();
        return false;
    }
    ability.Safety = C<QCheckBox>("opt_safetyobs")->isChecked();
    // The minimum applies only while the box is checked; without safety observations shorter sets
    // pass.
    if (ability.Safety && items < MinSafetyItems) {
        services_.Prompts->ShowMessage("Safety observations need at least " + IntText(MinSafetyItems) + " items.");
        controls_.Widget("opt_safetyobs")->setFocus();
        return false;
    }
    return true;
}

// The number of position groups as the RM sheet sets it: the Latin square has one per item.
std::int32_t TMainForm::SimPositionGroups(std::int32_t items) const
{
    // With 10 items the Latin square gives 10 groups, whatever the group list says.
    if (C<QRadioButton>("opt_split_latin")->isChecked()) return items;
    // The list starts at one group: index 2 means 3 groups. Without a current entry the index is
    // -1 and the result 0.
    if (C<QRadioButton>("opt_split_group")->isChecked()) return C<QComboBox>("opt_split_ng")->currentIndex() + 1;
    return 0;
}

// Every parameter is read and checked before anything changes: the data set and its source code
// are replaced only when the set is built.
bool TMainForm::GenerateRaschSet(std::int32_t cases)
{
    // The order of checks is the order in which the user sees errors: item count, ability bounds,
    // item cells, position cells, the range of gamma, shape and safety. The settings are local
    // until the simulation is called, so a return before that leaves the data set alone.
    const auto* par = C<QTableWidget>("simrmpar");
    const std::int32_t k = GridItems(par);
    TRaschSimSettings s;
    s.Cases = cases;
    if (!ReadAbilityBounds(s.Ability)) return false;

    const auto columns = ReadParameterColumns(services_, par, k, RaschColumnMessages);
    if (!columns) return false;
    // Turns the columns into items: the third item is made of c[0][2] to c[4][2]. The order of the
    // values must match both the fields of the item type and RaschColumnMessages. The fifth is a
    // whole number and is rounded.
    for (std::size_t at = 0; at < static_cast<std::size_t>(k); ++at) {
        const auto& c = *columns;
        s.Items.push_back({c[0][at], c[1][at], c[2][at], c[3][at], RoundToInt32(c[4][at])});
    }

    s.PositionEffects = C<QCheckBox>("opt_split")->isChecked();
    if (s.PositionEffects) {
        // With 0 groups the loop below reads no positions, and the effects are then taken from
        // column 6.
        s.Groups = SimPositionGroups(k);
        for (std::int32_t g = 1; g <= s.Groups; ++g) {
            std::vector<std::int32_t> positions;
            for (std::int32_t i = 1; i <= k; ++i) {
                // Columns 1 to 5 hold the item parameters and the groups follow. With 3 groups the
                // positions stand in columns 6, 7 and 8 and the effects in column 9, which is
                // Groups + 6.
                const std::string text = SimCell(par, 5 + g, i);
                const std::int32_t p = ParseInt(text);
                if (p == MissingInt) {
                    services_.Prompts->ShowMessage("Error reading position of item " + IntText(i) + " in group "
                                                   + IntText(g) + ": " + text);
                    return false;
                }
                // The effects are kept for positions 1 to 50.
                if (p < 1 || p > MaxSimItems) RaiseRangeError();
                positions.push_back(p);
            }
            s.Positions.push_back(positions);
        }
        // In this column a row stands for a position and not for the item named in it: row 4 is
        // the effect of position 4, whichever item a group has there.
        for (std::int32_t p = 1; p <= k; ++p) {
            const std::string text = SimCell(par, s.Groups + 6, p);
            const long double effect = ParseFloat(text);
            if (effect == MissingValue) {
                services_.Prompts->ShowMessage("Invalid value for position effect at position " + IntText(p) + ": " + text);
                return false;
            }
            s.Effects.push_back(effect);
        }
    }

    // Runs after all cells have been read, so an unreadable cell is reported before a gamma out of
    // range. Both limits are allowed: 0 and 1 pass, -0.1 does not. The message shows the cell's
    // text as the user typed it.
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double gamma = s.Items[static_cast<std::size_t>(i - 1)].Gamma;
        if (gamma < 0.0L || gamma > 1.0L) {
            services_.Prompts->ShowMessage("Invalid guessing parameter for item " + IntText(i) + ": " + SimCell(par, 3, i)
                                           + ". Value must not exceed [0..1]");
            return false;
        }
    }
    if (!ReadAbilityShape(k, s.Ability)) return false;
    s.SpecialDiscrimination = C<QCheckBox>("opt_specdisc")->isChecked();

    // The first step that changes the data set. ShowSimulatedSet reads the stored set and not the
    // settings, so it has to come second.
    SimulateRasch(*data_, s);
    ShowSimulatedSet(SimRasch);
    return true;
}

// Follows the same order as GenerateRaschSet, with three columns and no position effects; the data
// set is touched only after the last check.
bool TMainForm::GenerateGuttmanSet(std::int32_t cases)
{
    const auto* grid = C<QTableWidget>("guttgrid");
    const std::int32_t k = GridItems(grid);
    TGuttmanSimSettings s;
    s.Cases = cases;
    if (!ReadAbilityBounds(s.Ability)) return false;
    const auto columns = ReadParameterColumns(services_, grid, k, GuttmanColumnMessages);
    if (!columns) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(k); ++at) {
        const auto& c = *columns;
        s.Items.push_back({c[0][at], c[1][at], c[2][at]});
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        const TGuttmanItem& it = s.Items[static_cast<std::size_t>(i - 1)];
        // Null means the item is in order. The name and the grid column are set together, because
        // the column is needed to quote the typed text. Guessing is tested first, so an item with
        // both values out of range is reported for guessing alone.
        const char* which = nullptr;
        int col = 0;
        if (it.Guessing < 0.0L || it.Guessing > 1.0L) which = "guessing", col = 2;
        else if (it.Laziness < 0.0L || it.Laziness > 1.0L) which = "laziness", col = 3;
        if (which != nullptr) {
            services_.Prompts->ShowMessage("Invalid " + std::string(which) + " parameter for item " + IntText(i) + ": "
                                           + SimCell(grid, col, i) + ". Value must not exceed [0..1]");
            return false;
        }
    }
    if (!ReadAbilityShape(k, s.Ability)) return false;

    SimulateGuttman(*data_, s);
    ShowSimulatedSet(SimGuttman);
    return true;
}

// Needs just the sample size and the number of items; neither a grid nor the ability boxes are
// read.
bool TMainForm::GenerateRandomSet(std::int32_t cases)
{
    auto* box = C<QComboBox>("simnoneitems");
    const std::string text = BoxText(box);
    // The first entry of the list is a request to choose and not a number. The text is compared
    // instead of the index, as the box may hold a typed text. The entry must therefore stay first.
    if (box->count() > 0 && text == Ss(box->itemText(0))) {
        services_.Prompts->ShowMessage("Please select number of items to generate.");
        box->setFocus();
        return false;
    }
    const std::int32_t k = ParseInt(text);
    std::string refusal;
    // Again the first test that fits speaks: 0 asks for a valid value, 2 gives "Less than 3 items
    // were requested. (2)", and MaxRandomItems itself is still allowed.
    if (k < 1) refusal = "Please enter a valid value.";
    else if (k < 3) refusal = "Less than 3 items were requested. (" + IntText(k) + ")";
    else if (k > MaxRandomItems) refusal = "More than " + IntText(MaxRandomItems) + " items requested.";
    if (!refusal.empty()) {
        services_.Prompts->ShowMessage(refusal);
        box->setFocus();
        return false;
    }
    SimulateRandom(*data_, cases, k);
    ShowSimulatedSet(SimNone);
    return true;
}

// Grid column g belongs to class g and is stored as Table[g-1]. An unreadable count ends the
// generation without a message; the caller then puts the status text back.
bool TMainForm::GenerateClassSet(std::int32_t cases)
{
    const std::int32_t k = ParseInt(BoxText(C<QComboBox>("lca_items")));
    if (k == MissingInt) return false;
    const std::int32_t classes = ParseInt(BoxText(C<QComboBox>("lca_classes")));
    if (classes == MissingInt) return false;
    if (k < 0 || k > MaxLcaItems || classes < 0 || classes > MaxLcaClasses) {
        services_.Prompts->ShowMessage(ClassReadError);
        return false;
    }
    const auto* grid = C<QTableWidget>("simlcapar");
    TLcaSimSettings s{cases, k, classes, {}};
    for (std::int32_t g = 1; g <= classes; ++g) {
        std::vector<long double> column;
        // There is one row more than there are items: 5 items and 2 classes need two columns of 6
        // numbers. A grid smaller than the counts in the boxes yields empty texts for the rest.
        for (std::int32_t r = 1; r <= k + 1; ++r) {
            const long double x = ParseFloat(SimCell(grid, g, r));
            if (x == MissingValue) {
                services_.Prompts->ShowMessage(ClassReadError);
                return false;
            }
            column.push_back(x);
        }
        s.Table.push_back(column);
    }
    SimulateClasses(*data_, s);
    ShowSimulatedSet(SimClasses);
    // Comes after the set is built and shown, so a refused generation leaves the option as it was.
    C<QCheckBox>("opt_lca")->setChecked(true);
    return true;
}

// The grid, the lists and the status panels of the set just stored.
void TMainForm::ShowSimulatedSet(std::int32_t model)
{
    const TRMData& d = *data_;
    const std::int32_t n = d.CaseCount;
    const std::int32_t k = d.ItemCount;
    auto* table = C<QTableWidget>("DATAGrid");
    // isHidden tells whether the table itself was hidden, not whether it can be seen now. A table
    // on a page in the background therefore still counts as shown and is shown again at the end.
    // Hiding it spares the repainting while the cells are filled.
    const bool shown = !table->isHidden();
    table->hide();
    TGridQt grid(table);
    // The columns behind the items: ability and group for the Rasch model, the class for latent
    // classes, the ability for Guttman. With 10 items the Rasch grid has 1 + 10 + 2 = 13 columns.
    const std::int32_t extra = model == SimRasch ? 2 : (model == SimNone ? 0 : 1);
    grid.SetRowCount(n + 1);
    grid.SetColCount(k + 1 + extra);
    grid.SetCell(0, 0, "ID");
    for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(i, 0, d.VariableNames[i]);
    if (model == SimRasch || model == SimGuttman) grid.SetCell(k + 1, 0, "KSI");
    if (model == SimRasch) grid.SetCell(k + 2, 0, "GRP");
    if (model == SimClasses) grid.SetCell(k + 1, 0, "GRP");
    // The responses share two texts: a grid of 5000 by 50 cells then costs a few items less.
    const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    for (std::int32_t v = 1; v <= n; ++v) {
        const CheckedVector<long double>& row = d.DataValues[v];
        grid.SetCell(0, v, IntText(v));
        for (std::int32_t i = 1; i <= k; ++i) {
            // A value other than exactly 1 is shown as 0.
            const QString& text = row[i] == 1.0L ? one : zero;
            // QTableWidget counts row first, TGridQt column first, hence v and i change places
            // against SetCell. An existing item is reused; a new one passes into the table's
            // ownership.
            if (QTableWidgetItem* item = table->item(v, i)) item->setText(text);
            else table->setItem(v, i, new QTableWidgetItem(text));
        }
        // The true ability has its own array by case, while the group is read from the data row,
        // two columns behind the last item.
        if (model == SimRasch || model == SimGuttman) grid.SetCell(k + 1, v, FormatExt(d.SimTrueAbility[v], 5, 2));
        // The safety cases carry no group in the store; the grid shows 0.
        if (model == SimRasch) grid.SetCell(k + 2, v, FormatExt(MissingToZero(row[k + 2]), 5, 2));
        if (model == SimClasses) grid.SetCell(k + 1, v, IntText(d.LcaTrueClass[v]));
    }
    if (model == SimRasch || model == SimGuttman) {
        SetFixedCells(table, 1, FixedCols(table));
        table->setColumnWidth(0, 60);
        for (std::int32_t i = 1; i <= k; ++i) table->setColumnWidth(i, 45);
        for (std::int32_t c = k + 1; c <= k + extra; ++c) table->setColumnWidth(c, 65);
    }
    if (shown) table->show();

    ListSimulatedVariables(model);

    // The model number is the index, so the entries must stay in the order of the model constants,
    // and a new model needs its own entry here.
    static const char* const kinds[] = {"SIM (none)", "SIM (RM)", "SIM (LCA)", "", "SIM (GUTTMAN/LDM)"};
    if (model == SimNone) SetStatusText(0, " Simulation successfull!");
    SetStatusText(1, kinds[model]);
    SetStatusText(2, IntText(n) + " Obs.");
    SetStatusText(3, model == SimClasses ? IntText(k) + " Items/" + IntText(d.LcaTrueClassCount) + " Classes"
                                         : IntText(k) + " Items");
    if (model != SimNone) SetStatusText(4, "");
}

// Every variable of the set in the lists: the items checked as the scale, the variables after
// them unchecked; the export list all checked. A weight chosen for an earlier data set would
// weight the simulated cases by an unrelated column, so no weight is chosen.
void TMainForm::ListSimulatedVariables(std::int32_t model)
{
    const TRMData& d = *data_;
    // Names count from 1, so the size is one more than the number of variables. With size 13 and
    // 10 items the loop below lists 12 variables: 1 to 10 checked as the scale, 11 and 12 not.
    const auto width = static_cast<std::int32_t>(d.VariableNames.Size()) - 1;
    auto* items = C<QListWidget>("usevarlist");
    auto* criteria = C<QListWidget>("LRCritList");
    auto* exports = C<QListWidget>("exportlist");
    auto* weight = C<QComboBox>("wghtvarbox");
    // The check state has to be set even when it is unchecked, since Qt draws no check box for an
    // item without one. The list owns the item afterwards.
    const auto add = [](QListWidget* list, const std::string& text, bool checked) {
        auto* item = new QListWidgetItem(Qs(text));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        list->addItem(item);
    };
    items->clear();
    criteria->clear();
    exports->clear();
    weight->clear();
    // Takes index 0, so variable j stands at index j of this box. The export list is shifted in
    // the same way by its "id" entry, whereas variable j is at row j-1 of the item and criteria
    // lists.
    weight->addItem(QStringLiteral("no weighting"));
    add(exports, "id", true);
    for (std::int32_t j = 1; j <= width; ++j) {
        const std::string entry = SimListEntry(model, d.VariableNames[j], d.VariableLabels[j]);
        add(items, entry, j <= d.ItemCount);
        add(criteria, entry, false);
        add(exports, entry, true);
        weight->addItem(Qs(entry));
    }
    SelectItem(weight, 0);
    // The lookup may find no such control, and the step is then left out.
    if (const TControlEntry* expand = controls_.Find("exp_expand")) expand->Widget->setEnabled(false);
    // The remembered checks belong to the lists just cleared. They are dropped before
    // FinishSimulation calls usevarlistExit on the new ones.
    itemChecksOfLastExit_.reset();
}

// Expects the data set and the variable lists to be in place, because usevarlistExit works on the
// new lists; it runs after a successful generation only.
void TMainForm::FinishSimulation(std::int32_t model)
{
    // The Martin-Loef criteria of the earlier set go; usevarlistExit offers the new items.
    for (const char* list : {"MLCritList1", "MLCritList2"}) C<QListWidget>(list)->clear();
    C<QCheckBox>("opt_mlt")->setChecked(false);
    const bool classes = model == SimClasses;
    controls_.Widget("opt_lca_start_true")->setEnabled(classes);
    controls_.Widget("opt_lca_recovery")->setEnabled(classes);
    // The controls for simulated classes are hidden again when a set of another model follows a
    // class set.
    SetShown(controls_.Widget("opt_simcl"), classes);
    SetShown(controls_.Widget("col_cl00"), classes);

    usevarlistExit();
    for (const char* name : {"opt_split_true", "opt_lca_recovery", "AllBut", "InvBut", "NonBut"})
        controls_.Widget(name)->setEnabled(true);
    // The set has no file, so its name is whatever the first status panel holds at this point; the
    // panel must have its final text before.
    data_->DataFileName = StatusText(0);
    controls_.Widget("RunBut")->setEnabled(true);
    controls_.Widget("exp_but")->setEnabled(true);
    // Has to come before the new entry is added, which would otherwise be cleared together with
    // the earlier plots. PlotListEntry may give no entry, and the list then stays without one.
    ForgetEarlierPlots();
    if (const auto entry = PlotListEntry(4, 3, 0, "Simulated ICCs"))
        C<QListWidget>("SelectPlotBox")->addItem(Qs(*entry));
    ShowPage(controls_.Widget("DAT_GRID_Page"));
    // The bold button marks the next step: it moves from GENERATE to RUN once a set stands.
    SetBoldFont(controls_.Widget("GenBut"), false);
    SetBoldFont(controls_.Widget("RunBut"), true);
}

}  // namespace kv
