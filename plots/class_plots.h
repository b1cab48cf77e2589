// A stored latent-class solution: the class profiles p(+|c) over the items, one polyline per
// class (with the true profiles of simulated latent-class data), and the histogram of the
// observations' largest posterior class probabilities.
#pragma once

#include <QColor>
#include <array>
#include <cstdint>

#include "plot_canvas.h"
#include "rm_record.h"

namespace kv {

// The latent-class plots keep a wider margin than the others.
inline constexpr int ClassPlotMargin = 30;

struct TLcaProfileOptions {
    bool ClassList = true;             // the class list has entries; without, only the frame
    std::array<bool, 13> Classes{};    // [c]: class c's entry is enabled and checked
    std::array<QColor, 13> Colours{};  // [c]: class c; [0]: the true profiles
    bool Circles = true;
    bool Fill = false;
    std::int32_t BulletSize = 8;       // half size of a circle
    bool Numbers = true;               // the class number at every point
    bool TrueProfiles = true;          // of simulated latent-class data
    bool ReferenceLine = true;         // p = 0.5
};

// The profiles of the classes 1..G of solution slot `solution` over items 1..RunItemCount; the
// true profiles of data source 32 for the classes up to the simulation's own class count.
void DrawLcaProfilePlot(IPlotCanvas& canvas, const TRMData& data, const TLcaProfileOptions& options,
                        std::int32_t solution);

struct TAllocationHistogramOptions {
    std::int32_t BarCount = 10;
    bool Bars = true;
    bool Line = false;
    bool Grid = false;
    QColor Colour = colours::Lime;
};

// The largest posterior probabilities q of observations 1..RunObservationCount in BarCount bars of
// equal width from their smallest to their largest value; the largest falls in the last bar. The
// axis ends carry those two values. Without bars and line it draws bars and returns true.
bool DrawLcaAllocationHistogram(IPlotCanvas& canvas, const TRMData& data, const TAllocationHistogramOptions& options,
                                std::int32_t solution);

}  // namespace kv
