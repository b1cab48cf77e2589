// The two plots that compare the estimation methods of a run: item difficulties by item and
// person parameters by raw score, one polyline per method, with optional bars of the observed
// frequencies.
#pragma once

#include <QColor>
#include <array>
#include <cstdint>
#include <string>

#include "plot_canvas.h"
#include "rm_record.h"

namespace kv {

// The curves in drawing order. The item plot draws SIM to PROX, the person plot CML to WML.
enum class TEstimateCurve { Sim, Cml, Pair, PairCorr, Uml1, Uml2, Minchi, Prox, Warm };
inline constexpr int EstimateCurveCount = 9;

// The option controls of one curve: its check box, the check box of its value labels and its
// colour panel.
struct TEstimateCurveControls {
    TEstimateCurve Curve;
    const char* Caption;
    const char* Box;
    const char* ValueBox;
    const char* ColourPanel;
    QColor Colour;  // the panel's first colour
};
extern const std::array<TEstimateCurveControls, EstimateCurveCount> EstimateCurveTable;

struct TCurveOptions {
    bool Draw = false;    // the box is enabled and checked (SIM: shown and checked)
    bool Values = false;
    QColor Colour;
};

struct TEstimatePlotOptions {
    bool Frequencies = false;  // the frequency part at all
    bool Bars = true;
    bool Line = false;
    bool Values = true;
    bool Cumulative = false;   // person plot: cumulative score distribution
    std::int32_t BarHalfWidth = 10;
    QColor BarColour = colours::Silver;
    bool Grid = false;
    bool XLabels = false;
    std::array<TCurveOptions, EstimateCurveCount> Curves{};

    TCurveOptions& Curve(TEstimateCurve c) { return Curves[static_cast<std::size_t>(c)]; }
    const TCurveOptions& Curve(TEstimateCurve c) const { return Curves[static_cast<std::size_t>(c)]; }
};

// The half width of a bar for an item of the bar-width list: "2", "5", "10", "20" or "50" give that
// many pixels, anything else 1.
std::int32_t BarHalfWidthOf(const std::string& item);

// Both expect a canvas cleared with its frame and title, and draw k = RunItemCount items (scores
// 0..k) of the run.
void DrawItemEstimatesPlot(IPlotCanvas& canvas, const TRMData& data, const TEstimatePlotOptions& options);
void DrawPersonEstimatesPlot(IPlotCanvas& canvas, const TRMData& data, const TEstimatePlotOptions& options);

}  // namespace kv
