// The variable selection lists: items, weight, split criteria, the Martin-Löf groups and the
// export list, kept consistent with each other.
#include "varlists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <functional>

#include "mainform.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

namespace {

constexpr int StringVariableRole = Qt::UserRole + 1;

QListWidgetItem* EntryAt(const QListWidget* list, int index)
{
    QListWidgetItem* item = list->item(index);
    if (item == nullptr) RaiseRangeError();
    return item;
}

// One check state per entry.
std::vector<bool> CheckStates(const QListWidget* list)
{
    std::vector<bool> checks;
    for (int i = 0; i < list->count(); ++i) checks.push_back(EntryAt(list, i)->checkState() == Qt::Checked);
    return checks;
}

// ALL, NONE and INV set the entries a run can take as items, the enabled ones. The disabled entries
// of the weight and of string variables stay unchecked: checked, they would count for the cut-off
// and the Martin-Löf lists while the run leaves them out, and the weight, once freed, would become
// an item the user never chose.
void CheckTakeableEntries(QListWidget* items, const std::function<bool(bool)>& checkedAfter)
{
    for (int i = 0; i < items->count(); ++i)
        SetEntryChecked(items, i, EntryEnabled(items, i) && checkedAfter(EntryChecked(items, i)));
}

// The texts of the checked entries, in list order: what the Martin-Löf lists offer.
std::vector<QString> CheckedTexts(const QListWidget* list)
{
    std::vector<QString> texts;
    for (int i = 0; i < list->count(); ++i)
        if (EntryAt(list, i)->checkState() == Qt::Checked) texts.push_back(list->item(i)->text());
    return texts;
}

}  // namespace

std::string DisplayName(const std::string& name, const std::string& label)
{
    return label.empty() ? name : name + " (" + label + ")";
}

void AddCheckEntry(QListWidget* list, const std::string& text, bool checked)
{
    auto* item = new QListWidgetItem(Qs(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    list->addItem(item);
}

bool EntryChecked(const QListWidget* list, int index) { return EntryAt(list, index)->checkState() == Qt::Checked; }

void SetEntryChecked(QListWidget* list, int index, bool checked)
{
    EntryAt(list, index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool EntryEnabled(const QListWidget* list, int index) { return EntryAt(list, index)->flags().testFlag(Qt::ItemIsEnabled); }

void SetEntryEnabled(QListWidget* list, int index, bool enabled)
{
    QListWidgetItem* item = EntryAt(list, index);
    Qt::ItemFlags flags = item->flags();
    flags.setFlag(Qt::ItemIsEnabled, enabled);
    item->setFlags(flags);
}

void MarkStringEntry(QListWidget* list, int index)
{
    EntryAt(list, index)->setData(StringVariableRole, true);
    SetEntryEnabled(list, index, false);
}

bool IsStringEntry(const QListWidget* list, int index) { return EntryAt(list, index)->data(StringVariableRole).toBool(); }

// ---- the window's lists -----------------------------------------------------------------------

void TMainForm::FillVariableLists(const std::vector<TVariableEntry>& variables, const std::string& exportFirst)
{
    auto* items = C<QListWidget>("usevarlist");
    auto* weights = C<QComboBox>("wghtvarbox");
    auto* criteria = C<QListWidget>("LRCritList");
    auto* exports = C<QListWidget>("exportlist");
    items->clear();
    weights->clear();
    criteria->clear();
    C<QListWidget>("MLCritList1")->clear();
    C<QListWidget>("MLCritList2")->clear();
    exports->clear();
    weights->addItem(QStringLiteral("no weighting"));
    AddCheckEntry(exports, exportFirst);
    for (const TVariableEntry& v : variables) {
        const std::string shown = DisplayName(v.Name, v.Label);
        AddCheckEntry(items, shown);
        if (v.IsString) MarkStringEntry(items, items->count() - 1);
        weights->addItem(Qs(v.IsString ? "[A] " + shown : shown));
        AddCheckEntry(criteria, shown);
        AddCheckEntry(exports, shown);
    }
    SelectItem(weights, 0);
    // No weight is chosen now, so there is nothing to expand by.
    controls_.Widget("exp_expand")->setEnabled(false);
    itemChecksOfLastExit_.reset();
}

void TMainForm::usevarlistExit()
{
    auto* items = C<QListWidget>("usevarlist");
    FillMartinLofLists();
    EnableOtherRoles();
    const auto k = static_cast<std::int32_t>(CheckedTexts(items).size());
    C<QLineEdit>("opt_cutoffvalue")->setText(Qs(FormatExt(k / 2, 5, 2)));
    TGridQt start = Grid("startvalgrid");
    start.SetColCount(k + 1);
    for (std::int32_t j = 1; j <= k; ++j) {
        start.SetCell(j, 0, "no. " + IntText(j));
        start.SetCell(j, 1, "1");
        start.SetCell(j, 2, "1");
    }
    itemChecksOfLastExit_ = CheckStates(items);
}

void TMainForm::FillMartinLofLists()
{
    auto* group1 = C<QListWidget>("MLCritList1");
    auto* group2 = C<QListWidget>("MLCritList2");
    group1->clear();
    group2->clear();
    for (const QString& text : CheckedTexts(C<QListWidget>("usevarlist"))) {
        AddCheckEntry(group1, Ss(text));
        AddCheckEntry(group2, Ss(text));
    }
}

bool TMainForm::MartinLofListsFitItems() const
{
    const std::vector<QString> offered = CheckedTexts(C<QListWidget>("usevarlist"));
    for (const char* name : {"MLCritList1", "MLCritList2"}) {
        const auto* list = C<QListWidget>(name);
        if (list->count() != static_cast<int>(offered.size())) return false;
        for (int j = 0; j < list->count(); ++j)
            if (list->item(j)->text() != offered[static_cast<std::size_t>(j)]) return false;
    }
    return true;
}

// The arrow keys in the weight box pass over what it does not offer, as they pass over the
// entries of the item list that it disables.
void TMainForm::EnableOtherRoles()
{
    const auto* items = C<QListWidget>("usevarlist");
    auto* criteria = C<QListWidget>("LRCritList");
    auto* weights = C<QComboBox>("wghtvarbox");
    const int weight = weights->currentIndex();
    const auto isItem = [items](int i) { return i < items->count() && EntryChecked(items, i); };
    for (int i = 0; i < criteria->count(); ++i) SetEntryEnabled(criteria, i, !isItem(i) && i != weight - 1);
    if (auto* entries = qobject_cast<QStandardItemModel*>(weights->model()))
        for (int w = 1; w < entries->rowCount(); ++w) entries->item(w)->setEnabled(!isItem(w - 1));
}

// The focus leaves the list also when nothing was changed in it: it passes through, or a page
// shown again gives it back and the next page takes it away. Only a change of the checks may
// replace the cut-off, the Martin-Löf groups and the start values that the user set since.
bool TMainForm::ItemChecksChangedSinceExit() const
{
    return itemChecksOfLastExit_ != CheckStates(C<QListWidget>("usevarlist"));
}

// Every way that changes the checks ends here, so that a run never reads split settings made for
// other items: the list left, a click into the grid, a job's item list.
void TMainForm::FollowItemChecks()
{
    if (ItemChecksChangedSinceExit())
        usevarlistExit();
    else
        EnableOtherRoles();
}

void TMainForm::AllButClick()
{
    CheckTakeableEntries(C<QListWidget>("usevarlist"), [](bool) { return true; });
    usevarlistExit();
}

void TMainForm::NoneBtClick()
{
    CheckTakeableEntries(C<QListWidget>("usevarlist"), [](bool) { return false; });
    usevarlistExit();
}

void TMainForm::InvButClick()
{
    CheckTakeableEntries(C<QListWidget>("usevarlist"), [](bool checked) { return !checked; });
    usevarlistExit();
}

// Only the weight disables a numeric variable's entry.
int TMainForm::WeightKeptOutOfItems() const
{
    const auto* items = C<QListWidget>("usevarlist");
    for (int i = 0; i < items->count(); ++i)
        if (!EntryEnabled(items, i) && !IsStringEntry(items, i)) return i + 1;
    return 0;
}

void TMainForm::ApplyWeight()
{
    auto* items = C<QListWidget>("usevarlist");
    // A string variable stays out of reach: checked, it would enter a run as a column of zeros.
    for (int i = 0; i < items->count(); ++i)
        if (!IsStringEntry(items, i)) SetEntryEnabled(items, i, true);
    const int w = C<QComboBox>("wghtvarbox")->currentIndex();
    if (w > 0 && w - 1 < items->count()) SetEntryEnabled(items, w - 1, false);
    EnableOtherRoles();
    controls_.Widget("exp_expand")->setEnabled(w > 0);
}

// A variable is an item or the weight, never both: a run would weigh each case by one of its
// own answers. The choice of a checked item is refused, and the weight before it stays.
std::string TMainForm::WeightRefusal(int w) const
{
    const auto* items = C<QListWidget>("usevarlist");
    if (w > 0 && w - 1 < items->count() && EntryChecked(items, w - 1))
        return Ss(items->item(w - 1)->text()) + " already defined as item.";
    return {};
}

void TMainForm::wghtvarboxChange()
{
    auto* box = C<QComboBox>("wghtvarbox");
    if (const std::string refusal = WeightRefusal(box->currentIndex()); !refusal.empty()) {
        services_.Prompts->ShowMessage(refusal);
        SelectItem(box, WeightKeptOutOfItems());
    }
    ApplyWeight();
}

std::string TMainForm::ChooseWeight(int index)
{
    auto* box = C<QComboBox>("wghtvarbox");
    if (index < 0 || index >= box->count()) RaiseRangeError();
    if (std::string refusal = WeightRefusal(index); !refusal.empty()) return refusal;
    SelectItem(box, index);
    ApplyWeight();
    return {};
}

// What the user cannot check in the list (a string variable, the weight) the job does not check
// either.
std::string TMainForm::CheckItemEntry(int index)
{
    auto* items = C<QListWidget>("usevarlist");
    const std::string text = Ss(EntryAt(items, index)->text());
    if (IsStringEntry(items, index)) return text + " is a string variable and cannot be analysed.";
    if (!EntryEnabled(items, index)) return text + " already defined as weight.";
    SetEntryChecked(items, index, true);
    return {};
}

// What the user cannot check in the list (a string variable, the weight) a click into its column
// does not check either.
void TMainForm::DATAGridClick(int column)
{
    auto* items = C<QListWidget>("usevarlist");
    const int i = column - 1;
    if (i < 0 || i >= items->count() || !EntryEnabled(items, i)) return;
    SetEntryChecked(items, i, !EntryChecked(items, i));
    FollowItemChecks();
}

void TMainForm::DAT_GRID_PageEnter() { controls_.Widget("usevarlist")->setFocus(); }

void TMainForm::hintbut01Click()
{
    QWidget* panel = controls_.Widget("hintpanel01");
    SetShown(panel, !IsShown(panel));
    controls_.Widget("usevarlist")->setFocus();
}

void TMainForm::Button11Click() { SetShown(controls_.Widget("hintpanel01"), false); }

}  // namespace kv
