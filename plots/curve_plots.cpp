/*
 * Turns the difficulties, person parameters and observed proportions of the data record into
 * curves on a canvas whose vertical axis runs over 0..1. The horizontal axis differs: the
 * information plot spaces its points evenly, the empirical plot gives each raw score a slot, and
 * the estimated and simulated plots walk a trait axis in small steps. Each plot draws its axes
 * before its curves and passes over values that are missing or not finite. Pen and brush are state
 * of the canvas, so a colour or style set in one step lasts until another step sets it.
 */
#include "curve_plots.h"

#include <algorithm>
#include <cmath>

#include "plot_frame.h"
#include "rm_format.h"
#include "rm_listing.h"

namespace kv {

// Only the difference of the two counts: the result is 0.5 at theta = sigma and about 0.73 when
// theta lies 1 above sigma.
long double LogisticProbability(long double theta, long double sigma) { return Logistic(theta - sigma); }

// One exponential is enough, because p (1 - p) equals e / (1 + e)^2. At theta = sigma e is 1 and
// the result 1/4, the largest it can be; at a distance of 2 e is about 0.135 and the result about
// 0.105. The caller leaves out items with a missing difficulty beforehand.
long double ItemInformation(const TRMData& data, std::int32_t i, long double theta)
{
    // Symmetric in theta - sigma: through the exponential of minus its size, which cannot overflow.
    const long double e = std::exp(-std::fabs(theta - data.CmlSigma[i][0]));
    // e is at most 1, so the denominator stays between 1 and 4 and the result fades to 0 far from
    // the difficulty.
    return e / ((1 + e) * (1 + e));
}

namespace {

constexpr int m = PlotMargin;

// Infinities and NaN are refused along with the missing mark, since none of them can be rounded to
// a pixel.
bool Present(long double v) { return !IsMissing(v) && std::isfinite(v); }

// A value of 0..1 (probability or information) as a pixel row: 0 on the x axis, 1 on the top margin.
long double ValueY(const IPlotCanvas& canvas, long double v) { return (canvas.Height() - m) - (canvas.Height() - 2 * m) * v; }

// A point joins the list unless it repeats the last one: a polyline or a row of pixels looks the
// same without it, and a wide trait range has many steps per pixel.
void Append(std::vector<QPoint>& points, const QPoint& p)
{
    // The test for an empty list comes first, because back() needs an element. Only the direct
    // predecessor is compared, so a curve may return to an earlier pixel.
    if (points.empty() || points.back() != p) points.push_back(p);
}

// The axes with a line at probability 1 and, when asked, the grey one at 0.5.
void DrawIccFrame(IPlotCanvas& canvas, const TIccPlotOptions& options)
{
    const int W = canvas.Width();
    DrawCornerAxes(canvas, m);
    canvas.MoveTo(m, m);
    canvas.LineTo(W - m, m);
    if (options.ReferenceLine) {
        const int y = PixelRound(ValueY(canvas, 0.5L));
        // The pen stays grey after the frame, so a caller sets its own colour before it draws
        // lines.
        canvas.SetPenColour(colours::GridGrey);
        canvas.MoveTo(m, y);
        canvas.LineTo(W - m, y);
    }
}

// The trait axis of the estimated and simulated curves: -h..h over the width between the margins.
struct TTraitAxis {
    long double HalfWidth = 3;
    long double Dx = 0;

    // Dx is the number of pixels per trait unit. With 600 pixels between the margins and h = 3 it
    // is 100, and theta = 1 lies 400 pixels right of the margin. h must be above 0, as it divides.
    TTraitAxis(const IPlotCanvas& canvas, long double h) : HalfWidth(h), Dx((canvas.Width() - 2 * m) / (2 * h)) {}
    int X(long double theta) const { return PixelRound(m + (theta + HalfWidth) * Dx); }
    // theta = -h + 0.03 j for j = 0, 1, ... while theta < h.
    template <class Visit>
    void Steps(Visit visit) const
    {
        // theta is computed from the step number and not by repeated adding, so rounding errors do
        // not build up. With h = 3, j = 0 gives -3 and j = 199 gives 2.97.
        for (std::int64_t j = 0;; ++j) {
            const long double theta = -HalfWidth + 0.03L * j;
            // The negated comparison also ends the loop when the half width is NaN.
            if (!(theta < HalfWidth)) return;
            visit(theta);
        }
    }
};

// A vertical line at the item's location from the x axis up to probability 0.5, its number below.
void DrawLocationLine(IPlotCanvas& canvas, const TTraitAxis& axis, std::int32_t item, long double location,
                      const QColor& colour, TPenStyle style, int textY)
{
    const int x = axis.X(location);
    canvas.SetPenColour(colour);
    canvas.SetPenStyle(style);
    canvas.MoveTo(x, canvas.Height() - m);
    canvas.LineTo(x, PixelRound(ValueY(canvas, 0.5L)));
    // Back to solid, because the next item's curve sets only a colour and would otherwise inherit
    // the dots.
    canvas.SetPenStyle(TPenStyle::Solid);
    TextInside(canvas, x, textY, IntText(item));
}

}  // namespace

// Prepares the theta values and pixel columns once for all items, then adds up the items, and
// draws curves only after that: the test curve cannot be scaled before its sum is complete.
void DrawInformationPlot(IPlotCanvas& canvas, const TRMData& data, const TInformationPlotOptions& options)
{
    const int W = canvas.Width();
    const int H = canvas.Height();
    const std::int32_t k = data.RunItemCount;
    const std::int32_t N = options.Points;
    DrawCornerAxes(canvas, m);

    std::vector<long double> theta(static_cast<std::size_t>(N) + 1);
    std::vector<int> x(theta.size());
    for (std::int32_t j = 1; j <= N; ++j) {
        // The cast keeps j / N from being cut to 0 as an integer division. With 300 points over
        // -3..3 the first theta is -2.98 and the last 3.
        theta[static_cast<std::size_t>(j)] = options.Min + (static_cast<long double>(j) / N) * (options.Max - options.Min);
        x[static_cast<std::size_t>(j)] = PixelTrunc(m + static_cast<long double>(j) * (W - 2 * m) / (N + 1));
    }
    const auto point = [&](std::int32_t j, long double v) { return QPoint(x[static_cast<std::size_t>(j)], PixelTrunc(ValueY(canvas, v))); };

    // TestAndItems sets both flags and SingleItem neither, so !test || allItems below means that
    // the items' own curves are wanted.
    const bool test = options.Curves == TInformationCurves::Test || options.Curves == TInformationCurves::TestAndItems;
    const bool allItems =
        options.Curves == TInformationCurves::AllItems || options.Curves == TInformationCurves::TestAndItems;
    std::vector<std::int32_t> items;
    if (options.Curves == TInformationCurves::SingleItem) {
        // A number outside 1..k leaves the list empty, and only the axes and their labels appear.
        if (options.Item >= 1 && options.Item <= k) items.push_back(options.Item);
    } else if (test || allItems) {
        for (std::int32_t i = 1; i <= k; ++i) items.push_back(i);
    }
    std::erase_if(items, [&data](std::int32_t i) { return !Present(data.CmlSigma[i][0]); });

    // One pass over the items gives their curves and the test's sum.
    std::vector<long double> sum(theta.size(), 0.0L);
    std::vector<std::vector<QPoint>> curves;
    for (const std::int32_t i : items) {
        std::vector<QPoint> curve;
        if (!test || allItems) curve.reserve(static_cast<std::size_t>(N));
        for (std::int32_t j = 1; j <= N; ++j) {
            const long double v = ItemInformation(data, i, theta[static_cast<std::size_t>(j)]);
            sum[static_cast<std::size_t>(j)] += v;
            if (!test || allItems) curve.push_back(point(j, v));
        }
        // With Test alone this curve is empty; the item has then served only the sum.
        curves.push_back(std::move(curve));
    }
    if (test) {
        // Entry 0 stays 0 and cannot disturb the maximum, as information is not negative. Without
        // items smax is 0, and the test below avoids dividing by it.
        const long double smax = *std::max_element(sum.begin(), sum.end());
        if (smax > 0) {
            std::vector<QPoint> curve;
            curve.reserve(static_cast<std::size_t>(N));
            for (std::int32_t j = 1; j <= N; ++j) curve.push_back(point(j, sum[static_cast<std::size_t>(j)] / smax));
            canvas.Pixels(curve, options.Colour);
        }
    }
    // The item curves are not scaled, so their peaks reach at most a quarter of the height that
    // the test curve fills.
    if (!test || allItems)
        for (const std::vector<QPoint>& curve : curves) canvas.Pixels(curve, options.Colour);

    canvas.SetBrush(colours::White);
    TextInside(canvas, m, H - 15, FormatExt(options.Min, 5, 1));
    TextInside(canvas, m + PixelRound((W - m) / 2.0L), H - 15, FormatExt((options.Min + options.Max) / 2, 5, 1));
    TextInside(canvas, W - m, H - 15, FormatExt(options.Max, 5, 1));
}

// Scores 0 and k get a slot and a number but no points: there all answers agree, and maximum
// likelihood has no finite person parameter.
void DrawEmpiricalIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options)
{
    const int H = canvas.Height();
    const std::int32_t k = data.RunItemCount;
    if (k < 0) return;
    const long double dx = static_cast<long double>(canvas.Width() - 2 * m) / (k + 1);
    // The middle of slot r. With 600 pixels between the margins and k = 5, dx is 100 and score 2
    // lies 250 pixels right of the margin.
    const auto x = [&](std::int32_t r) { return PixelRound(m + r * dx + dx / 2); };
    DrawIccFrame(canvas, options);
    for (std::int32_t i = 1; i <= k; ++i) {
        if (!options.Drawn(i)) continue;
        if (options.Empirical) {
            std::vector<QPoint> points;
            for (std::int32_t r = 1; r <= k - 1; ++r) {
                const long double p = data.ScoreItemProportion[r][i];
                // A score without a proportion adds no point, so the line joins its neighbours
                // across the gap.
                if (Present(p)) points.emplace_back(x(r), PixelRound(ValueY(canvas, p)) - 1);
            }
            canvas.SetPenColour(options.EmpiricalColour);
            canvas.Polyline(points);
        }
        const long double sigma = data.CmlSigma[i][0];
        if (options.Estimated && Present(sigma)) {
            std::vector<QPoint> points;
            for (std::int32_t r = 1; r <= k - 1; ++r) {
                const long double ksi = data.CmlKsi[r][0];
                if (Present(ksi)) points.emplace_back(x(r), PixelRound(ValueY(canvas, LogisticProbability(ksi, sigma)) - 1));
            }
            canvas.SetPenColour(options.EstimatedColour);
            canvas.SetPenStyle(TPenStyle::Dot);
            canvas.Polyline(points);
            canvas.SetPenStyle(TPenStyle::Solid);
        }
    }
    canvas.SetBrush(colours::White);
    for (std::int32_t r = 0; r <= k; ++r) TextInside(canvas, x(r), H - m + 3, IntText(r));
}

void DrawEstimatedIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options)
{
    const TTraitAxis axis(canvas, options.HalfWidth);
    DrawIccFrame(canvas, options);
    canvas.SetBrush(colours::White);
    for (std::int32_t i = 1; i <= data.RunItemCount; ++i) {
        const long double sigma = data.CmlSigma[i][0];
        if (!options.Drawn(i) || !Present(sigma)) continue;
        std::vector<QPoint> points;
        axis.Steps([&](long double theta) {
            Append(points, QPoint(axis.X(theta), PixelRound(ValueY(canvas, LogisticProbability(theta, sigma)))));
        });
        canvas.SetPenColour(options.EstimatedColour);
        canvas.Polyline(points);
        if (options.LocationLines)
            DrawLocationLine(canvas, axis, i, sigma, options.LocationColour, TPenStyle::Dot, canvas.Height() - m + 1);
    }
}

void DrawSimulatedIccPlot(IPlotCanvas& canvas, const TRMData& data, const TIccPlotOptions& options)
{
    if (data.DataSource != 31) return;
    const long double simulated = data.SimItemParams[0][0];
    // The item count is stored as a floating-point value and is checked before it is rounded;
    // outside 1..50 not even the frame is drawn.
    if (!Present(simulated) || simulated < 1 || simulated > 50) return;
    const std::int32_t k = RoundToInt32(simulated);
    const TTraitAxis axis(canvas, options.HalfWidth);
    DrawIccFrame(canvas, options);
    canvas.SetBrush(colours::White);
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double s = data.SimItemParams[i][0];
        const long double d = data.SimItemParams[i][1];
        const long double g = data.SimItemParams[i][2];
        if (!options.Drawn(i) || !Present(s) || !Present(d) || !Present(g)) continue;
        std::vector<QPoint> points;
        axis.Steps([&](long double theta) {
            // The curve rises from g instead of 0 when d is positive. With g = 0.2 it is 0.2 + 0.8
            // * 0.5 = 0.6 at theta = s, above the end of the location line at 0.5.
            const long double p = g + (1 - g) * Logistic(d * (theta - s));
            Append(points, QPoint(axis.X(theta), PixelRound(ValueY(canvas, p))));
        });
        canvas.Pixels(points, options.EmpiricalColour);
        if (options.LocationLines)
            DrawLocationLine(canvas, axis, i, s, QColor(221, 221, 221), TPenStyle::Solid, canvas.Height() - m);
    }
}

}  // namespace kv
