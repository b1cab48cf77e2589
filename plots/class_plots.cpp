/*
 * Draws two plots of one stored solution: a line for each class through its item probabilities,
 * and a histogram of column 0 of the posterior table. Both map data to pixels inside a margin of
 * m, with y growing downwards, so larger values get smaller y. Missing and non-finite values are
 * left out before anything is rounded to a pixel. Pen and brush keep their setting between calls,
 * so the order of the drawing steps matters.
 */
#include "class_plots.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "histogram_plots.h"
#include "plot_frame.h"
#include "rm_format.h"

namespace kv {

namespace {

constexpr int m = ClassPlotMargin;

// NaN and infinity are refused along with the missing marker, since neither has a pixel position.
bool Present(long double v) { return !IsMissing(v) && std::isfinite(v); }

}  // namespace

void DrawLcaProfilePlot(IPlotCanvas& canvas, const TRMData& data, const TLcaProfileOptions& options,
                        std::int32_t solution)
{
    const TLcaParameterSet& set = data.LcaSolutions[solution];
    const int W = canvas.Width();
    const int H = canvas.Height();
    const std::int32_t k = data.RunItemCount;
    const long double dx = static_cast<long double>(W - 2 * m) / (k + 1);
    // Items sit in the middle of slots of width dx, and dividing by k + 1 keeps one slot free at
    // the right. With 400 pixels and 3 items dx is 100, and the items lie 50, 150 and 250 pixels
    // from the margin.
    const auto x = [&](std::int32_t i) { return PixelRound(m + i * dx - dx / 2); };
    // Probability 0 falls on H - m and 1 on m, where the upper grid line runs.
    const auto y = [&](long double p) { return PixelRound((H - m) - (H - 2 * m) * p); };

    DrawCornerAxes(canvas, m);
    canvas.SetPenColour(colours::GridGrey);
    canvas.MoveTo(m, m);
    canvas.LineTo(W - m, m);
    if (options.ReferenceLine) {
        canvas.MoveTo(m, y(0.5L));
        canvas.LineTo(W - m, y(0.5L));
    }
    // Without the class list the plot ends here, before the item numbers and axis texts.
    if (!options.ClassList) return;
    const std::int32_t G = set.Classes;
    // The limit must be checked before the loops below, which use the class number as an index.
    if (G < 0 || G > 12) RaiseRangeError();

    // The points of a profile; items whose probability is missing are left out.
    const auto profile = [&](const TLcaParameterSet& s, std::int32_t c) {
        // A skipped item leaves no gap: the line joins its neighbours directly.
        std::vector<QPoint> points;
        for (std::int32_t i = 1; i <= k; ++i)
            if (Present(s.Param[c][i])) points.emplace_back(x(i), y(s.Param[c][i]));
        return points;
    };
    const std::int32_t b = options.BulletSize;
    const auto numbers = [&](const std::vector<QPoint>& points, std::int32_t c) {
        if (!options.Numbers) return;
        for (const QPoint& p : points) TextInside(canvas, p.x() - b / 2, p.y() - b + 1, IntText(c));
    };
    for (std::int32_t c = 1; c <= G; ++c) {
        if (!options.Classes[static_cast<std::size_t>(c)]) continue;
        const QColor& colour = options.Colours[static_cast<std::size_t>(c)];
        const std::vector<QPoint> points = profile(set, c);
        canvas.SetPenColour(colour);
        canvas.Polyline(points);
        // Circles come after the line and cover it with their fill, and the numbers follow last so
        // that they stay readable.
        if (options.Circles) {
            canvas.SetBrush(options.Fill ? colour : colours::White);
            for (const QPoint& p : points) canvas.Ellipse(p.x() - b, p.y() - b, p.x() + b, p.y() + b);
        }
        numbers(points, c);
        canvas.SetBrush(colours::White);
    }
    // Rows of the true table beyond the simulated classes hold nothing of this simulation.
    if (data.DataSource == 32 && options.TrueProfiles) {
        // Colour 0 is kept for the true profiles, as the classes above use 1 to G; the dotted pen
        // sets them apart further.
        for (std::int32_t c = 1; c <= std::min(G, data.LcaTrueClassCount); ++c) {
            const std::vector<QPoint> points = profile(data.LcaTrue, c);
            canvas.SetPenColour(options.Colours[0]);
            canvas.SetPenStyle(TPenStyle::Dot);
            canvas.Polyline(points);
            numbers(points, c);
            // The next drawing would otherwise be dotted as well.
            canvas.SetPenStyle(TPenStyle::Solid);
        }
    }
    for (std::int32_t i = 1; i <= k; ++i) TextInside(canvas, x(i), H - 29, IntText(i));
    TextInside(canvas, W - 70, H - 29, "Item");
    TextInside(canvas, 3, 45, "p(+|c)");
}

// Returns true only when neither bars nor line were chosen and the bars were drawn all the same,
// so the caller can learn of it. False is also the answer when no value is present; then the
// canvas is left untouched.
bool DrawLcaAllocationHistogram(IPlotCanvas& canvas, const TRMData& data, const TAllocationHistogramOptions& options,
                                std::int32_t solution)
{
    const TLcaParameterSet& set = data.LcaSolutions[solution];
    const std::int32_t B = options.BarCount;
    const std::int32_t n = data.RunObservationCount;
    long double lo = 0;
    long double hi = 0;
    bool any = false;
    for (std::int32_t v = 1; v <= n; ++v) {
        const long double q = set.Posterior[v][0];
        if (!Present(q)) continue;
        // The first present value sets both ends, so the starting zeros never enter the range: 0.6
        // and 0.9 give lo = 0.6, not 0.
        lo = any ? std::min(lo, q) : q;
        hi = any ? std::max(hi, q) : q;
        any = true;
    }
    const long double w = (hi - lo) / B;
    const auto edge = [lo, w](std::int32_t j) { return lo + j * w; };
    std::vector<long double> counts(static_cast<std::size_t>(B) + 1, 0.0L);
    for (std::int32_t v = 1; v <= n; ++v) {
        const long double q = set.Posterior[v][0];
        if (!Present(q)) continue;
        // When all values are equal w is 0; the test avoids dividing by it and sends them all to
        // the last bar.
        const std::int32_t j = w > 0 ? BinOf(q, B, (q - lo) / w, edge) : 0;
        // At or above the last edge: the largest value, which the last bar takes.
        counts[static_cast<std::size_t>(j > 0 ? j : B)] += 1;
    }
    const long double M = *std::max_element(counts.begin(), counts.end());
    // The counts stay at zero when no value is present, and the scale below would divide by zero.
    if (!(M > 0)) return false;

    const THistogramSlots bins = HistogramSlots(canvas, m, B);
    const int W = bins.W;
    const int H = bins.H;
    // Pixels for one observation: with 300 pixels of height and a fullest bar of 10, each counts
    // 30.
    const long double ys = (H - 2 * m) / M;
    DrawCornerAxes(canvas, m);
    if (options.Grid) {
        canvas.SetPenColour(colours::GridGrey);
        const std::int32_t step = PixelRound(ys);
        const TGridSteps steps = VisibleGridSteps(std::floor(lo), std::ceil(hi), H - m, -step, H);
        for (std::int64_t g = steps.First; g <= steps.Last; ++g) {
            const int yg = static_cast<int>(H - m - g * step);
            if (g != 0) {
                canvas.MoveTo(m, yg);
                canvas.LineTo(W - m, yg);
            }
            TextInside(canvas, 15, yg - 5, IntText(g));
        }
    }
    canvas.SetBrush(colours::White);
    TextInside(canvas, m, H - 29, TrimBlanks(FormatExt(lo, 4, 2)));
    TextInside(canvas, W - 35, H - 29, TrimBlanks(FormatExt(hi, 4, 2)));
    TextInside(canvas, W / 2 - 15, H - 29, "p(class)");
    TextInside(canvas, 6, 40, "freq");

    // Pen and brush are set only now, after grid and texts, so that the grid grey does not reach
    // the bars.
    canvas.SetPenColour(options.Colour);
    canvas.SetBrush(options.Colour);
    const bool barsTurnedOn = !options.Bars && !options.Line;
    if (options.Bars || barsTurnedOn) DrawHistogramBars(canvas, bins, counts, ys);
    // Drawn after the bars, so the line lies on top when both are chosen.
    if (options.Line) DrawHistogramLine(canvas, bins, counts, ys);
    return barsTurnedOn;
}

}  // namespace kv
