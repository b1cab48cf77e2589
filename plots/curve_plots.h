// The fitted Rasch model as curves over the latent trait: the information functions of the items
// and the test, the empirical item characteristic curves by raw score with the model's
// probabilities beside them, the logistic curves of the CML difficulties, and the curves of the
// generating parameters of simulated data.
#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

#include "plot_canvas.h"
#include "rm_record.h"

namespace kv {

// exp(theta - sigma) / (1 + exp(theta - sigma)), without overflow.
long double LogisticProbability(long double theta, long double sigma);
// The information of item i (its CML difficulty of the whole sample) at theta: p (1 - p).
long double ItemInformation(const TRMData& data, std::int32_t i, long double theta);

enum class TInformationCurves { Test, AllItems, SingleItem, TestAndItems };

struct TInformationPlotOptions {
    TInformationCurves Curves = TInformationCurves::Test;
    std::int32_t Item = 1;  // the single item
    std::int32_t Points = 300;
    long double Min = -3;
    long double Max = 3;
    QColor Colour = colours::Red;
};

// Points 1..N at theta_j = Min + (j/N)(Max - Min), one pixel each; the test curve scaled to its
// largest value. Items whose difficulty is missing are left out; without any the test curve is not
// drawn. Expects Points >= 1 and Max > Min.
void DrawInformationPlot(IPlotCanvas& canvas, const TRMData& data, const TInformationPlotOptions& options);

struct TIccPlotOptions {
    // Entry i - 1 for item i; an item without an entry is drawn.
    std::vector<bool> Items;
    bool Empirical = true;
    bool Estimated = false;
    bool ReferenceLine = true;  // p = 0.5
    bool LocationLines = true;
    long double HalfWidth = 3;  // of the trait range; above 0
    QColor EmpiricalColour = colours::Red;
    QColor EstimatedColour = colours::Teal;
    QColor LocationColour = colours::Silver;

    bool Drawn(std::int32_t item) const
    {
        return item > static_cast<std::int32_t>(Items.size()) || Items[static_cast<std::size_t>(item - 1)];
    }
};

// Observed proportions correct by raw score 1..k-1, with the model's probabilities at the score's
// CML person parameter; score numbers 0..k under the axis.
void DrawEmpiricalIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options);
// Logistic curves of the CML difficulties over -HalfWidth..HalfWidth in steps of 0.03, with a line
// at each item's location.
void DrawEstimatedIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options);
// Three-parameter logistic points of the generating parameters of a Rasch-model simulation (data
// source 31; others keep no such parameters, and nothing is drawn). The simulation's own k is row 0
// of SimItemParams; items with a missing parameter are left out.
void DrawSimulatedIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options);

}  // namespace kv
