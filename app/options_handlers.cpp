// The option handlers of the model pages: dependent options, the check lists of the split tests,
// the presets of the n-parametric models and the bounds of the latent classes. The bootstrap
// panel, the seeds, the start values and the key filters are in options_boot.cpp.
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <map>
#include <string_view>

#include "handlers.h"
#include "mainform.h"
#include "options_rules.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// The highest number of latent classes the record holds.
constexpr std::int32_t MaxClassBound = 12;

QListWidgetItem* ItemAt(const QListWidget* list, int index)
{
    if (index < 0 || index >= list->count()) RaiseRangeError();
    return list->item(index);
}

bool IsItemChecked(const QListWidget* list, int index) { return ItemAt(list, index)->checkState() == Qt::Checked; }

void SetItemChecked(const QListWidget* list, int index, bool checked)
{
    ItemAt(list, index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Each item of `to` gets the opposite state of the same item of `from`.
void MakeComplement(const QListWidget* from, const QListWidget* to)
{
    for (int i = 0; i < from->count(); ++i) SetItemChecked(to, i, !IsItemChecked(from, i));
}

}  // namespace

void TMainForm::ConnectOptionHandlers()
{
    ConnectEnablingRules();
    ConnectCheckLists();
    auto button = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QAbstractButton>(name), &QAbstractButton::clicked, this, GuardedSlot(this, handler));
    };
    button("inv_lrt_but", &TMainForm::inv_lrt_butClick);
    button("pairhelpbut", &TMainForm::pairhelpbutClick);
    // A label takes clicks only while it is enabled, as a button does.
    QWidget* times = controls_.Widget("random_label");
    HookEvents(this, times, [this, times](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease && times->isEnabled()
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pairhelpbutClick();
        return false;
    });
    button("delta_setautovalue", &TMainForm::delta_setautovalueClick);
    button("def_oplm_but", &TMainForm::def_oplm_butClick);
    button("def_2plm_but", &TMainForm::def_2plm_butClick);
    button("def_3plm_but", &TMainForm::def_3plm_butClick);
    button("def_rmpg_but", &TMainForm::def_rmpg_butClick);
    button("opt_lca_lo_inc", &TMainForm::opt_lca_lo_incClick);
    button("opt_lca_lo_dec", &TMainForm::opt_lca_lo_decClick);
    button("opt_lca_hi_inc", &TMainForm::opt_lca_hi_incClick);
    button("opt_lca_hi_dec", &TMainForm::opt_lca_hi_decClick);
    button("opt_lca_eq", &TMainForm::opt_lca_eqClick);
    button("do_boot_but", &TMainForm::do_boot_butClick);
    button("opt_boot_closebut", &TMainForm::opt_boot_closebutClick);
    button("random_newseed", &TMainForm::random_newseedClick);
    button("start_show", &TMainForm::start_showClick);
    button("startval_close", &TMainForm::startval_closeClick);
    button("startval_randbut", &TMainForm::startval_randbutClick);
    button("startvaldefaultbut", &TMainForm::startvaldefaultbutClick);
    ConnectKeyFilters();
    ConnectCustomSampleSize();
}

// ---- enabling rules ---------------------------------------------------------------------------

void TMainForm::RunEnablingRule(const char* handler)
{
    ApplyEnablingRule(EnablingRuleOf(handler), TRuleContext{&controls_, DeveloperMode(), data_->DataSource});
}

void TMainForm::ConnectEnablingRules()
{
    // Handlers that do more than enabling run as themselves.
    static const std::map<std::string_view, void (TMainForm::*)()> own = {
        {"opt_lcaClick", &TMainForm::opt_lcaClick},
        {"delta_itemClick", &TMainForm::delta_itemClick},
        {"opt_boot_ncustClick", &TMainForm::opt_boot_ncustClick},
    };
    for (const TEnablingRule& rule : EnablingRules()) {
        const auto it = own.find(rule.Handler);
        const char* name = rule.Handler;
        auto run = it != own.end() ? std::function<void()>([this, h = it->second] { (this->*h)(); })
                                   : std::function<void()>([this, name] { RunEnablingRule(name); });
        auto guarded = [this, run] { Guarded(services_, run); };
        for (const TRuleMaster& master : rule.Masters) {
            switch (master.Event) {
            case TMasterEvent::Toggled:
                connect(C<QAbstractButton>(master.Control), &QAbstractButton::toggled, this, guarded);
                break;
            case TMasterEvent::Selected:
                connect(C<QAbstractButton>(master.Control), &QAbstractButton::toggled, this, [guarded](bool on) {
                    if (on) guarded();
                });
                break;
            case TMasterEvent::Activated:
                connect(C<QComboBox>(master.Control), &QComboBox::activated, this, guarded);
                break;
            }
        }
    }
}

void TMainForm::opt_lcaClick() { RunEnablingRule("opt_lcaClick"); }

// ---- check lists of the split tests -----------------------------------------------------------

void TMainForm::ConnectCheckLists()
{
    const std::pair<const char*, std::function<void(int)>> lists[] = {
        {"MLCritList1", [this](int) { MLCritList1Click(); }},
        {"MLCritList2", [this](int) { MLCritList2Click(); }},
        {"LRCritList", [this](int index) { LRCritListClick(index); }},
    };
    for (const auto& [name, handler] : lists) {
        auto* list = C<QListWidget>(name);
        auto run = [this, list, handler = handler](QListWidgetItem* item) {
            Guarded(services_, [&] { handler(list->row(item)); });
        };
        connect(list, &QListWidget::itemClicked, this, run);
        // The space key toggles the current item as a click on its box does; the handler must see
        // that change too, so the toggle is made here.
        HookEvents(this, list, [list, run](QObject*, QEvent* event) {
            if (event->type() != QEvent::KeyPress) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) || key->modifiers() != Qt::NoModifier)
                return false;
            QListWidgetItem* item = list->currentItem();
            if (item == nullptr || !(item->flags() & Qt::ItemIsUserCheckable) || !(item->flags() & Qt::ItemIsEnabled))
                return false;
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            run(item);
            return true;
        });
    }
}

void TMainForm::MLCritList1Click() { MakeComplement(C<QListWidget>("MLCritList1"), C<QListWidget>("MLCritList2")); }

void TMainForm::MLCritList2Click() { MakeComplement(C<QListWidget>("MLCritList2"), C<QListWidget>("MLCritList1")); }

void TMainForm::inv_lrt_butClick()
{
    const auto* list = C<QListWidget>("LRCritList");
    for (int i = 0; i < list->count(); ++i) SetItemChecked(list, i, !IsItemChecked(list, i));
}

void TMainForm::LRCritListClick(int index)
{
    if (index < 0) return;
    const auto* criteria = C<QListWidget>("LRCritList");
    // Both lists hold every variable of the data set in the same order.
    if (!IsItemChecked(C<QListWidget>("usevarlist"), index)) return;
    services_.Prompts->ShowMessage(Ss(ItemAt(criteria, index)->text()) + " already defined as item.");
    SetItemChecked(criteria, index, false);
}

void TMainForm::pairhelpbutClick()
{
    services_.Prompts->ShowMessage(
        "Empty off-diagonal cells in the n(ij)-Matrix are replaced by \"1\" (experimental)");
}

// ---- n-parametric models ----------------------------------------------------------------------

void TMainForm::delta_itemClick()
{
    RunEnablingRule("delta_itemClick");
    TGridQt(C<QTableWidget>("delta_itemvalues")).SetColCount(data_->ItemCount + 1);
}

void TMainForm::delta_setautovalueClick()
{
    TGridQt grid(C<QTableWidget>("delta_itemvalues"));
    grid.SetColCount(std::max<std::int32_t>(data_->ItemCount, 1));
    const std::string value = Ss(C<QComboBox>("delta_autovalue")->currentText());
    for (int c = 0; c < grid.ColCount(); ++c) {
        grid.SetCell(c, 0, "i" + IntText(c));
        grid.SetCell(c, 1, value);
    }
}

// The presets select the guessing button, then its value, then the discrimination button; each
// selection runs the button's handler.
void TMainForm::def_oplm_butClick()
{
    C<QRadioButton>("gamma_const")->setChecked(true);
    SelectItem(C<QComboBox>("gamma_constvalue"), 0);
    C<QRadioButton>("delta_item")->setChecked(true);
}

void TMainForm::def_2plm_butClick()
{
    C<QRadioButton>("gamma_const")->setChecked(true);
    C<QComboBox>("gamma_constvalue")->setEditText(QStringLiteral("0"));
    C<QRadioButton>("delta_free")->setChecked(true);
}

void TMainForm::def_3plm_butClick()
{
    C<QRadioButton>("gamma_free")->setChecked(true);
    C<QRadioButton>("delta_free")->setChecked(true);
}

void TMainForm::def_rmpg_butClick()
{
    C<QRadioButton>("gamma_free")->setChecked(true);
    C<QRadioButton>("delta_const")->setChecked(true);
    // The constant box has no items and starts empty, and an empty constant would leave the
    // discriminations free: the Rasch model's discrimination is 1.
    C<QComboBox>("delta_constvalue")->setEditText(QStringLiteral("1"));
}

// ---- bounds of the latent classes ---------------------------------------------------------------
// Each button keeps a bound within 1 to 12 (wrapping around) and the lower bound at most the
// upper: the bound not pressed follows when they would cross, also after a wrap.

namespace {

std::int32_t ReadBound(const QLineEdit* box) { return ParseInt(Ss(box->text())); }

void WriteBound(QLineEdit* box, std::int32_t n) { box->setText(Qs(IntText(n))); }

void StepClassBound(QLineEdit* lower, QLineEdit* upper, bool movesLower, bool up)
{
    QLineEdit* moved = movesLower ? lower : upper;
    const std::int32_t was = ReadBound(moved);
    const std::int32_t n = up ? (was < MaxClassBound ? was + 1 : 1) : (was > 1 ? was - 1 : MaxClassBound);
    WriteBound(moved, n);
    if (movesLower ? n > ReadBound(upper) : n < ReadBound(lower)) WriteBound(movesLower ? upper : lower, n);
}

}  // namespace

void TMainForm::opt_lca_lo_incClick() { StepClassBound(C<QLineEdit>("opt_lca_lo"), C<QLineEdit>("opt_lca_hi"), true, true); }

void TMainForm::opt_lca_lo_decClick() { StepClassBound(C<QLineEdit>("opt_lca_lo"), C<QLineEdit>("opt_lca_hi"), true, false); }

void TMainForm::opt_lca_hi_incClick() { StepClassBound(C<QLineEdit>("opt_lca_lo"), C<QLineEdit>("opt_lca_hi"), false, true); }

void TMainForm::opt_lca_hi_decClick() { StepClassBound(C<QLineEdit>("opt_lca_lo"), C<QLineEdit>("opt_lca_hi"), false, false); }

void TMainForm::opt_lca_eqClick() { C<QLineEdit>("opt_lca_hi")->setText(C<QLineEdit>("opt_lca_lo")->text()); }

}  // namespace kv
