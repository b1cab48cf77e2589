// The handlers of the plot option pages: nearly every change redraws the plot selected in the plot
// list through the dispatcher, some also offer or withdraw the options that depend on it, and the
// buttons set the entries of the check lists or step through the items. The information-criterion
// page (7) validates its limits and prepares an empty plot.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "handlers.h"
#include "mainform.h"
#include "options_rules.h"
#include "plot_entries.h"

namespace kv {

namespace {

TRuleMaster Box(const char* control) { return {control, TMasterEvent::Toggled}; }
TRuleMaster Radio(const char* control) { return {control, TMasterEvent::Selected}; }
TRuleMaster Chosen(const char* control) { return {control, TMasterEvent::Activated}; }

// One handler of the plot options: its name, the controls whose events run it and the options it
// offers or withdraws (an empty rule only redraws). The redraw comes first where the dependants
// follow it.
struct TPlotOptionHandler {
    TEnablingRule Rule;
    bool RedrawFirst = false;
};

TPlotOptionHandler Redraws(const char* handler, std::vector<TRuleMaster> masters)
{
    return {{handler, std::move(masters), {}}};
}

// A check box that offers its dependants while it is checked (or while it is not).
TPlotOptionHandler Offers(const char* handler, const char* master, std::vector<const char*> dependants,
                          TTermKind when = TTermKind::Checked)
{
    return {{handler, {Box(master)}, {{std::move(dependants), {{when, master, 0}}}}}};
}

const std::vector<TPlotOptionHandler>& PlotOptionHandlers()
{
    static const std::vector<TPlotOptionHandler> handlers = [] {
        std::vector<TPlotOptionHandler> h = {
            Redraws("opt_plottitleClick", {Box("opt_plottitle")}),
            // ---- page 0: estimate plots
            Offers("plot_freqClick", "plot_freq", {"rfreqbars", "rfreqline", "rfreqcum", "Barwidthbox", "rfreqvalues"}),
            Redraws("rfreqlineClick", {Box("rfreqline")}),
            Redraws("rfreqvaluesClick", {Box("rfreqvalues")}),
            Redraws("rfreqcumClick", {Box("rfreqcum")}),
            Redraws("opt_showgridClick", {Box("opt_showgrid")}),
            Redraws("opt_xlabelsClick", {Box("opt_xlabels")}),
            Redraws("BarwidthboxChange", {Chosen("Barwidthbox")}),
            Offers("plot_cml1Click", "plot_cml1", {"plot_cml1_val"}),
            Offers("plot_pairClick", "plot_pair", {"plot_pair_val"}),
            Offers("plot_corrClick", "plot_corr", {"plot_corr_val"}),
            Offers("plot_uml1Click", "plot_uml1", {"plot_uml1_val"}),
            Offers("plot_uml2Click", "plot_uml2", {"plot_uml2_val"}),
            Offers("plot_mchiClick", "plot_mchi", {"plot_mchi_val"}),
            Offers("plot_proxClick", "plot_prox", {"plot_prox_val"}),
            Offers("plot_warmClick", "plot_warm", {"plot_warm_val"}),
            Offers("plot_simClick", "plot_sim", {"plot_sim_val"}),
            Redraws("plot_cml1_valClick", {Box("plot_cml1_val")}),
            Redraws("plot_pair_valClick", {Box("plot_pair_val")}),
            Redraws("plot_corr_valClick", {Box("plot_corr_val")}),
            Redraws("plot_uml1_valClick", {Box("plot_uml1_val")}),
            Redraws("plot_uml2_valClick", {Box("plot_uml2_val")}),
            Redraws("plot_mchi_valClick", {Box("plot_mchi_val"), Box("plot_warm_val")}),
            Redraws("plot_prox_valClick", {Box("plot_prox_val")}),
            Redraws("plot_sim_valClick", {Box("plot_sim_val")}),
            // ---- page 2: scatter plots
            Offers("opt_itemlabClick", "opt_itemlab", {"opt_scatval", "opt_scat_fsz"}),
            Redraws("opt_diagClick", {Box("opt_diag")}),
            Redraws("opt_xgridClick", {Box("opt_xgrid")}),
            Redraws("opt_ygridClick", {Box("opt_ygrid")}),
            Redraws("opt_scatvalClick", {Box("opt_scatval"), Box("opt_scat_fsz")}),
            Redraws("DotSizeBoxChange", {Chosen("DotSizeBox")}),
            // ---- page 3: histograms
            Redraws("opt_barcountChange", {Chosen("opt_barcount")}),
            Redraws("opt_histobarClick", {Box("opt_histobar")}),
            Redraws("opt_histolineClick", {Box("opt_histoline"), Box("opt_cl_num")}),
            Offers("automaxClick", "automax", {"maxchi"}, TTermKind::NotChecked),
            Redraws("opt3_xgridClick", {Box("opt3_xgrid")}),
            Redraws("opt3_ygridClick", {Box("opt3_ygrid")}),
            Redraws("opt3_xlabelClick", {Box("opt3_xlabel")}),
            Redraws("opt3_ylabelClick", {Box("opt3_ylabel")}),
            Redraws("opt_h0Click", {Box("opt_h0"), Box("opt_simcl")}),
            Redraws("opt_h1Click", {Box("opt_h1"), Box("opt_h2")}),
            // ---- page 4: item characteristic curves
            Redraws("opt_p05Click", {Box("opt_p05")}),
            Redraws("opt_siglineClick", {Box("opt_sigline")}),
            Redraws("do_empiccClick", {Box("do_empicc")}),
            Redraws("do_esticcClick", {Box("do_esticc")}),
            Redraws("ICCMaxBoxChange", {Chosen("ICCMaxBox")}),
            // ---- page 5: class profiles
            Offers("opt_cl_bulClick", "opt_cl_bul", {"opt_cl_bullsize", "opt_cl_fill"}),
            Redraws("opt_cl_fillClick", {Box("opt_cl_fill")}),
            Redraws("opt_cl_bullsizeChange", {Chosen("opt_cl_bullsize")}),
            // ---- page 7: information criteria; the last box runs the dispatcher itself
            Redraws("AICBarsClick", {Box("AICBars")}),
            Redraws("AICLineClick", {Box("AICLine")}),
            Redraws("DrawAICtotClick", {Box("DrawAICtot")}),
            Redraws("DrawBICtotClick", {Box("DrawBICtot")}),
            Redraws("DrawCICtotClick", {Box("DrawCICtot")}),
            Redraws("drawaicsubClick", {Box("drawaicsub")}),
            Redraws("drawbicsubClick", {Box("drawbicsub")}),
            Redraws("drawcicsubClick", {Box("drawcicsub")}),
            Redraws("SelectPlotBoxClick", {Box("opt_aicorig")}),
            // ---- page 8: information functions; "Test + all items" leaves the item list as it is
            Redraws("opt_infobothClick", {Radio("opt_infoboth")}),
            Redraws("opt_infoitemChange", {Chosen("opt_infoitem")}),
        };
        // The item list is offered while "Single item" is selected, whichever button was pressed.
        for (const auto& [handler, radio] : {std::pair{"opt_infosingleClick", "opt_infosingle"},
                                             std::pair{"opt_infoallClick", "opt_infoall"},
                                             std::pair{"opt_infotestClick", "opt_infotest"}})
            h.push_back({{handler, {Radio(radio)}, {{{"opt_infoitem"}, {{TTermKind::Checked, "opt_infosingle", 0}}}}}});
        // The bars' width is offered with the bars, after the redraw.
        h.push_back({{"rfreqbarsClick", {Box("rfreqbars")}, {{{"Barwidthbox"}, {{TTermKind::Checked, "rfreqbars", 0}}}}}, true});
        return h;
    }();
    return handlers;
}

// The colour panels of the plot options; all but the SIM curve's take the mouse press.
const char* const ColourPanels[] = {
    "plot_cml_col", "plot_uml1_col", "plot_uml2_col", "plot_pair_col", "plot_mchi_col", "plot_prox_col",
    "plot_warm_col", "plot_corr_col", "Barcolor", "ScatterColor", "histocolor", "h0color", "h1color", "h2color",
    "ICCempColor", "ICCestColor", "ICCsigColor", "col_cl00", "col_cl01", "col_cl02", "col_cl03", "col_cl04",
    "col_cl05", "col_cl06", "col_cl07", "col_cl08", "col_cl09", "col_cl10", "col_cl11", "col_cl12", "opt_infocol",
};

// Sets every entry of a check list to what change makes of its state; only the enabled ones
// unless all is set. Changes made by code run no click handler.
template <class Change>
void SetEntries(const QListWidget* list, bool all, Change change)
{
    for (int e = 0; e < list->count(); ++e) {
        QListWidgetItem* item = list->item(e);
        if (!all && !IsItemEnabled(item)) continue;
        item->setCheckState(change(IsItemChecked(item)) ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

void TMainForm::ConnectPlotOptionHandlers()
{
    const TRuleContext context{&controls_, DeveloperMode(), 0};
    for (const TPlotOptionHandler& row : PlotOptionHandlers()) {
        auto run = [this, &row, context] {
            if (!row.RedrawFirst) ApplyEnablingRule(row.Rule, context);
            SelectPlotBoxClick();
            if (row.RedrawFirst) ApplyEnablingRule(row.Rule, context);
        };
        for (const TRuleMaster& master : row.Rule.Masters) {
            QWidget* control = controls_.Widget(master.Control);
            OnMasterEvent(this, control, master.Event, run);
            // A list whose text can be typed changes with every key as well.
            auto* box = qobject_cast<QComboBox*>(control);
            if (box != nullptr && box->isEditable())
                connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, run] { Guarded(services_, run); });
        }
    }
    for (const char* list : {"opt_drawitem", "opt_drawclasses"})
        OnCheckListClick(this, C<QListWidget>(list), [this](int) { SelectPlotBoxClick(); });

    const std::pair<const char*, void (TMainForm::*)()> buttons[] = {
        {"Button12", &TMainForm::Button12Click},   {"Button17", &TMainForm::Button17Click},
        {"Button18", &TMainForm::Button18Click},   {"cl_all", &TMainForm::cl_allClick},
        {"cl_inv", &TMainForm::cl_invClick},       {"cl_none", &TMainForm::cl_noneClick},
        {"nextbut", &TMainForm::nextbutClick},     {"prevbut", &TMainForm::prevbutClick},
        {"redrawinfobut", &TMainForm::SelectPlotBoxClick}, {"drawcustom", &TMainForm::drawcustomClick},
        {"aicallbut", &TMainForm::aicallbutClick}, {"aicinvbut", &TMainForm::aicinvbutClick},
        {"aicnonbut", &TMainForm::aicnonbutClick},
    };
    for (const auto& [name, handler] : buttons) OnClick(this, C<QAbstractButton>(name), handler);
    OnMasterEvent(this, controls_.Widget("AIC_BarCount"), TMasterEvent::Activated, [this] { AIC_BarCountChange(); });
    connect(C<QComboBox>("AIC_BarCount")->lineEdit(), &QLineEdit::textEdited, this,
            GuardedSlot(this, &TMainForm::AIC_BarCountChange));

    for (const char* panel : ColourPanels) {
        QWidget* w = controls_.Widget(panel);
        HookEvents(this, w, [this, w, panel](QObject*, QEvent* event) {
            if (event->type() == QEvent::MouseButtonPress && w->isEnabled()
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                PlotColourPanelClick(panel);
            return false;
        });
    }
    // The SIM curve's panel takes the click: the button released over it.
    QWidget* sim = controls_.Widget("plot_sim_col");
    HookEvents(this, sim, [this, sim](QObject*, QEvent* event) {
        if (event->type() != QEvent::MouseButtonRelease || !sim->isEnabled()) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && sim->rect().contains(mouse->position().toPoint()))
            PlotColourPanelClick("plot_sim_col");
        return false;
    });
}

void TMainForm::PlotColourPanelClick(const char* panel)
{
    const std::optional<QColor> colour = PickColour();
    if (!colour) return;
    SetPanelColour(controls_.Widget(panel), *colour);
    SelectPlotBoxClick();
}

// ---- page 4: the items of the ICC plots ----------------------------------------------------------

void TMainForm::Button12Click()
{
    SetEntries(C<QListWidget>("opt_drawitem"), true, [](bool) { return true; });
    SelectPlotBoxClick();
}

void TMainForm::Button17Click()
{
    SetEntries(C<QListWidget>("opt_drawitem"), true, [](bool checked) { return !checked; });
    SelectPlotBoxClick();
}

void TMainForm::Button18Click()
{
    SetEntries(C<QListWidget>("opt_drawitem"), true, [](bool) { return false; });
    SelectPlotBoxClick();
}

// ---- page 5: the classes of the profile plot; entries of classes the solution lacks are disabled

void TMainForm::cl_allClick()
{
    SetEntries(C<QListWidget>("opt_drawclasses"), false, [](bool) { return true; });
    SelectPlotBoxClick();
}

void TMainForm::cl_invClick()
{
    SetEntries(C<QListWidget>("opt_drawclasses"), false, [](bool checked) { return !checked; });
    SelectPlotBoxClick();
}

void TMainForm::cl_noneClick()
{
    SetEntries(C<QListWidget>("opt_drawclasses"), true, [](bool) { return false; });
    SelectPlotBoxClick();
}

// ---- page 8: stepping through the items, with wrap-around ---------------------------------------

void TMainForm::nextbutClick()
{
    auto* items = C<QComboBox>("opt_infoitem");
    const int next = items->currentIndex() + 1;
    SelectItem(items, next > items->count() - 1 ? 0 : next);
    SelectPlotBoxClick();
}

void TMainForm::prevbutClick()
{
    auto* items = C<QComboBox>("opt_infoitem");
    const int previous = items->currentIndex() - 1;
    SelectItem(items, previous < 0 ? items->count() - 1 : previous);
    SelectPlotBoxClick();
}

void TMainForm::opt_infominExit() { SelectPlotBoxClick(); }

void TMainForm::opt_infomaxExit() { SelectPlotBoxClick(); }

// ---- page 7: information criteria -----------------------------------------------------------------

namespace {

// The six criterion boxes in the order the buttons set them.
const char* const CriterionBoxes[] = {"DrawAICtot", "DrawBICtot", "DrawCICtot", "drawaicsub", "drawbicsub", "drawcicsub"};

}  // namespace

void TMainForm::drawcustomClick()
{
    for (const char* box : {"aic_dispmin", "aic_dispmax"}) {
        const std::string text = TextOf(controls_, box);
        if (!NumberOf(text)) {
            RefusePlotEntry(box, "Invalid entry: " + text);
            return;
        }
    }
    ClearPlot("...");
}

// Each box whose state changes redraws through its own handler.
void TMainForm::aicallbutClick()
{
    for (const char* box : CriterionBoxes) C<QCheckBox>(box)->setChecked(true);
}

void TMainForm::aicinvbutClick()
{
    for (const char* box : CriterionBoxes) C<QCheckBox>(box)->setChecked(!IsChecked(controls_, box));
}

void TMainForm::aicnonbutClick()
{
    for (const char* box : CriterionBoxes) C<QCheckBox>(box)->setChecked(false);
}

void TMainForm::AIC_BarCountChange() { SelectPlotBoxClick(); }

// ---- handlers that no control runs ------------------------------------------------------------------

namespace {

const char* const EstimatePlotBoxes[] = {"plot_freq", "plot_cml1", "plot_pair", "plot_uml1", "plot_uml2",
                                         "plot_mchi", "rfreqbars", "rfreqline", "rfreqvalues"};

}  // namespace

void TMainForm::plot_allClick()
{
    for (const char* box : EstimatePlotBoxes) C<QCheckBox>(box)->setChecked(true);
}

void TMainForm::plot_noneClick()
{
    for (const char* box : EstimatePlotBoxes) C<QCheckBox>(box)->setChecked(false);
}

void TMainForm::plot_invClick()
{
    for (const char* box : EstimatePlotBoxes) C<QCheckBox>(box)->setChecked(!IsChecked(controls_, box));
}

void TMainForm::plot_specClick() { SelectPlotBoxClick(); }

}  // namespace kv
