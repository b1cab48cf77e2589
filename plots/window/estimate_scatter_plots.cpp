// The estimate and scatter plots of the window: their options as the pages 0 and 2 hold them.
#include <QCheckBox>
#include <QComboBox>

#include "estimate_plots.h"
#include "mainform.h"
#include "plot_widgets.h"
#include "scatter_plots.h"

namespace kv {

namespace {

// Gathers the state of the option controls into plain option structs and passes them, with the
// canvas and the record, to the free drawing functions that share the members' names. The structs
// are built anew for each drawing, so a changed control counts from the next redraw on. The two
// estimate plots also show or hide the cumulative box, which the dispatcher's own option step
// leaves alone.
bool Checked(const TControlRegistry& c, const char* name) { return c.As<QCheckBox>(name)->isChecked(); }

TEstimatePlotOptions EstimatePlotOptions(const TControlRegistry& c)
{
    TEstimatePlotOptions o;
    o.Frequencies = Checked(c, "plot_freq");
    o.Bars = Checked(c, "rfreqbars");
    o.Line = Checked(c, "rfreqline");
    o.Values = Checked(c, "rfreqvalues");
    o.Cumulative = Checked(c, "rfreqcum");
    o.BarHalfWidth = BarHalfWidthOf(Ss(c.As<QComboBox>("Barwidthbox")->currentText()));
    o.BarColour = PanelColour(c.Widget("Barcolor"));
    o.Grid = Checked(c, "opt_showgrid");
    o.XLabels = Checked(c, "opt_xlabels");
    for (const TEstimateCurveControls& curve : EstimateCurveTable) {
        const auto* box = c.As<QCheckBox>(curve.Box);
        // A reference, so that the settings land in the returned struct, in the slot of this row's
        // curve.
        TCurveOptions& co = o.Curve(curve.Curve);
        // The run enables the boxes of the methods it estimated; the SIM box is shown for
        // simulated data instead.
        co.Draw = box->isChecked() && (curve.Curve == TEstimateCurve::Sim ? IsShown(box) : box->isEnabled());
        co.Values = Checked(c, curve.ValueBox);
        co.Colour = PanelColour(c.Widget(curve.ColourPanel));
    }
    return o;
}

TScatterPlotOptions ScatterPlotOptions(const TControlRegistry& c)
{
    TScatterPlotOptions o;
    // Index 0 gives half size 1 and index 2 gives 3; with no entry selected, index -1 gives 0.
    o.DotHalfSize = c.As<QComboBox>("DotSizeBox")->currentIndex() + 1;
    o.DotColour = PanelColour(c.Widget("ScatterColor"));
    o.ItemLabels = Checked(c, "opt_itemlab");
    o.Values = Checked(c, "opt_scatval");
    o.ZValues = Checked(c, "opt_scat_fsz");
    o.Diagonal = Checked(c, "opt_diag");
    o.XGrid = Checked(c, "opt_xgrid");
    o.YGrid = Checked(c, "opt_ygrid");
    return o;
}

}  // namespace

void TMainForm::DrawItemEstimatesPlot()
{
    SetShown(controls_.Widget("rfreqcum"), false);
    // The qualifier picks the free function, since the member hides its name. The temporary
    // drawing lives until the statement ends, so its canvas outlasts the call.
    kv::DrawItemEstimatesPlot(PlotDrawing()->Canvas(), *data_, EstimatePlotOptions(controls_));
}

void TMainForm::DrawPersonEstimatesPlot()
{
    SetShown(controls_.Widget("rfreqcum"), true);
    kv::DrawPersonEstimatesPlot(PlotDrawing()->Canvas(), *data_, EstimatePlotOptions(controls_));
}

void TMainForm::DrawSplitScatterPlot(std::int32_t lrtNo)
{
    kv::DrawSplitScatterPlot(PlotDrawing()->Canvas(), *data_, ScatterPlotOptions(controls_), lrtNo);
}

void TMainForm::DrawSimCmlScatterPlot(const TItemVector& sim, const TItemVector& cml)
{
    kv::DrawSimCmlScatterPlot(PlotDrawing()->Canvas(), *data_, ScatterPlotOptions(controls_), sim, cml);
}

}  // namespace kv
