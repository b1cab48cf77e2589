// Item parameters of two estimations against each other, one dot per item, on axes centred in the
// image with the same range both ways: group I against group II of a likelihood-ratio split (the
// graphical model test), and the generating difficulties of a simulation against CML.
#pragma once

#include <QColor>
#include <cstdint>

#include "plot_canvas.h"
#include "rm_record.h"

namespace kv {

struct TScatterPlotOptions {
    std::int32_t DotHalfSize = 3;  // the dot-size list's index + 1
    QColor DotColour = colours::Red;
    bool ItemLabels = true;
    bool Values = false;           // both coordinates in the label
    bool ZValues = false;          // the item's z of the split test in the label
    bool Diagonal = true;
    bool XGrid = false;
    bool YGrid = false;
};

// Both expect a canvas cleared with its frame and title and draw items 1..RunItemCount. An item
// whose value is missing in either series is left out of the range, the dots and the labels.

// Group I (x) against group II (y) of likelihood-ratio test lrtNo, from the item table kept after
// that test, with the test's item z values for the labels.
void DrawSplitScatterPlot(IPlotCanvas& canvas, const TRMData& data, const TScatterPlotOptions& options,
                          std::int32_t lrtNo);

// Generating difficulties (x) against CML difficulties (y); element i of each vector is item i.
void DrawSimCmlScatterPlot(IPlotCanvas& canvas, const TRMData& data, const TScatterPlotOptions& options,
                           const TItemVector& sim, const TItemVector& cml);

}  // namespace kv
