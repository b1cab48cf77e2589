// Frequency histograms: the bootstrap distribution of a likelihood-ratio split test under H0 and
// H1 beside the Monte Carlo chi-square reference sample, and the person-fit index over equal
// intervals of 0 to 1.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>
#include <vector>

#include "plot_canvas.h"
#include "plot_frame.h"
#include "rm_bootstrap.h"
#include "rm_record.h"

namespace kv {

// What the histograms share, for heights[1..B] (element 0 unused) at scale pixels per unit:
// bars from Cx(b) - HalfBar to Cx(b) + HalfBar up from the base line in the current pen and brush,
// and a polyline from (m, H - m) through (Cx(b) + 2, H - m - heights[b] scale).
void DrawHistogramBars(IPlotCanvas& canvas, const THistogramSlots& bins, const std::vector<long double>& heights,
                       long double scale);
void DrawHistogramLine(IPlotCanvas& canvas, const THistogramSlots& bins, const std::vector<long double>& heights,
                       long double scale);

struct TBootstrapHistogramOptions {
    std::int32_t BarCount = 10;
    bool Bars = true;
    bool Line = false;
    // The value axis ends at the largest statistic; otherwise at Maximum, which is none when the
    // box holds no number above 0.
    bool AutoMax = true;
    std::optional<long double> Maximum;
    bool XGrid = false;
    bool YGrid = false;
    bool XLabels = false;
    bool YLabels = false;
    bool H0 = true;  // bootstrap under H0
    bool H1 = true;  // bootstrap under H1
    bool H2 = true;  // the chi-square reference sample
    QColor H0Colour = colours::Lime;
    QColor H1Colour = colours::Red;
    QColor H2Colour = colours::Blue;
};

enum class THistogramOutcome {
    Drawn,
    Nothing,         // no samples, or every bin empty: the frame and title only
    InvalidMaximum,  // the typed maximum is needed and none is given: nothing drawn
};

struct TBootstrapHistogramResult {
    THistogramOutcome Outcome = THistogramOutcome::Nothing;
    // With AutoMax and samples present: the largest statistic, which the maximum box shows.
    std::optional<long double> AutoMaximum;
    // Neither bars nor lines were asked for; the axes and labels are drawn all the same.
    bool NeitherBarNorLine = false;
};

// Test lrtNo's statistics, from BootLrtH1[lrtNo] and BootLrtH0ByTest[lrtNo]; missing statistics
// are left out and the frequencies taken over the present ones. A test above MaxBootstrapTest
// has no distributions kept: the frame and title stay alone.
TBootstrapHistogramResult DrawBootstrapHistogram(IPlotCanvas& canvas, const TRMData& data,
                                                 const TBootstrapHistogramOptions& options, std::int32_t lrtNo);

struct TPersonFitHistogramOptions {
    std::int32_t BarCount = 10;
    bool Bars = true;
    bool Line = false;
    bool Grid = false;
    QColor Colour = colours::Red;
};

// The person-fit indices of observations 1..RunObservationCount in BarCount bins of 0 to 1 (an
// index of 1 or more, below 0 or missing is in none). Without bars and line it draws bars and
// says so by returning true, so that the window can check its box.
bool DrawPersonFitHistogram(IPlotCanvas& canvas, const TRMData& data, const TPersonFitHistogramOptions& options);

}  // namespace kv
