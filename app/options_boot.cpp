// The smaller option handlers around the Rasch model: the bootstrap panel and its custom sample
// size, the seed of the random split, the panel of start values and the key filters of the
// numeric boxes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVariant>

#include "handlers.h"
#include "kv_random.h"
#include "mainform.h"
#include "options_keys.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// The largest custom bootstrap sample: the number of observations the record holds.
constexpr std::int32_t MaxCustomSampleSize = static_cast<std::int32_t>(TObsVector::High);

}  // namespace

// ---- bootstrap panel ---------------------------------------------------------------------------

void TMainForm::do_boot_butClick()
{
    QWidget* panel = controls_.Widget("opt_boot_box");
    SetShown(panel, !IsShown(panel));
}

void TMainForm::opt_boot_closebutClick() { SetShown(controls_.Widget("opt_boot_box"), false); }

namespace {

// A box that cannot be seen cannot take the focus: asking would take it from the control that has it.
void FocusIfShown(QWidget* box)
{
    if (box->isVisible()) box->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void TMainForm::opt_boot_ncustClick()
{
    RunEnablingRule("opt_boot_ncustClick");
    if (C<QCheckBox>("opt_boot_ncust")->isChecked()) FocusIfShown(controls_.Widget("opt_boot_custn"));
}

void TMainForm::opt_boot_custnExit()
{
    auto* box = C<QLineEdit>("opt_boot_custn");
    const std::string text = Ss(box->text());
    const std::int32_t n = ParseInt(text);
    std::string message;
    if (n == MissingInt)
        message = "Error: Invalid value " + text;
    else if (n > MaxCustomSampleSize)
        message = "Error: Value exceeds admissible maximum of " + IntText(MaxCustomSampleSize);
    if (message.empty()) return;
    services_.Prompts->ShowMessage(message);
    FocusIfShown(box);
}

void TMainForm::ConnectCustomSampleSize()
{
    QWidget* box = controls_.Widget("opt_boot_custn");
    HookEvents(this, box, [this, box](QObject*, QEvent* event) {
        if (event->type() != QEvent::FocusOut) return false;
        // The window losing its activation (to another program, or to a message box of its own)
        // and an opening popup are no leave of the box: only a move to another control is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        const QWidget* next = QApplication::focusWidget();
        if (next == nullptr || next == box || next->window() != this || custnExitPending_) return false;
        // Checked once the focus has arrived, so that the message and the return of the focus
        // happen outside the focus change. A click on RUN leaves the box before the run starts:
        // the check then arrives while the run works, and is refused with the other commands.
        custnExitPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                custnExitPending_ = false;
                GuardedCommand(this, [this] { opt_boot_custnExit(); });
            },
            Qt::QueuedConnection);
        return false;
    });
}

// ---- seed of the random split ------------------------------------------------------------------

void TMainForm::random_newseedClick()
{
    const long double u = RandomUniform();
    C<QLineEdit>("random_splitseed")->setText(Qs(IntText(static_cast<std::int64_t>(u * 100000000.0L))));
}

// ---- start values ------------------------------------------------------------------------------

void TMainForm::start_showClick()
{
    QWidget* panel = controls_.Widget("start_panel");
    SetShown(panel, true);
    panel->raise();
}

void TMainForm::startval_closeClick() { SetShown(controls_.Widget("start_panel"), false); }

namespace {

void NumberColumns(TGridQt& grid)
{
    for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, 0, "no." + IntText(c));
}

}  // namespace

void TMainForm::startval_randbutClick()
{
    TGridQt grid(C<QTableWidget>("startvalgrid"));
    NumberColumns(grid);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, r, FormatExt(RandomUniform() / 3 * 10, 5, 2));
}

void TMainForm::startvaldefaultbutClick()
{
    TGridQt grid(C<QTableWidget>("startvalgrid"));
    NumberColumns(grid);
    for (int c = 1; c < grid.ColCount(); ++c) {
        grid.SetCell(c, 1, "0");
        grid.SetCell(c, 2, "0");
    }
}

// ---- key filters -------------------------------------------------------------------------------

void TMainForm::ConnectKeyFilters()
{
    for (const TKeyFilterRow& row : KeyFilters()) {
        QWidget* w = controls_.Widget(row.Control);
        const TKeySet keys = row.Keys;
        auto filterOn = [this, keys](QObject* target) {
            HookEvents(this, target, [target, keys](QObject*, QEvent* event) { return FilterTypedKeys(target, event, keys); });
        };
        filterOn(w);
        // A combo box hands typed keys to its line edit directly; the line edit may also be typed
        // into as itself.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
            filterOn(combo->lineEdit());
        // A grid types into the cell editor it opens: each editor gets the filter as it is made,
        // before it sees the key that opened it.
        if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            HookEvents(this, grid->viewport(), [filterOn](QObject*, QEvent* event) {
                if (event->type() != QEvent::ChildAdded) return false;
                QObject* editor = static_cast<QChildEvent*>(event)->child();
                if (editor->isWidgetType() && !editor->property("kvKeyFilter").toBool()) {
                    editor->setProperty("kvKeyFilter", true);
                    filterOn(editor);
                }
                return false;
            });
        }
    }
}

}  // namespace kv
