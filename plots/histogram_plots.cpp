/*
 * Sorts statistics into bins of equal width and draws the bins as bars, as a line or as both. Both
 * plots count first, take the vertical scale from the tallest bin and return before touching the
 * canvas when no bin is filled. The slots object holds the pixel positions, and each vector of
 * heights has an unused entry 0 so that bin numbers serve as indexes. The bootstrap plot shares
 * the line helper but draws its own bars, because two distributions stand side by side in a slot.
 */
#include "histogram_plots.h"

#include <algorithm>
#include <cmath>

#include "rm_format.h"

namespace kv {

// heights needs bins.Bars + 1 entries, and scale is the number of pixels per unit of height: a
// height of 3 at scale 40 gives a bar of 120 pixels. Pen and brush colours must be set by the
// caller.
void DrawHistogramBars(IPlotCanvas& canvas, const THistogramSlots& bins, const std::vector<long double>& heights,
                       long double scale)
{
    const int base = bins.Base();
    for (std::int32_t b = 1; b <= bins.Bars; ++b) {
        const long double cx = bins.Cx(b);
        canvas.Rectangle(PixelRound(cx - bins.HalfBar), PixelRound(base - heights[static_cast<std::size_t>(b)] * scale),
                         PixelRound(cx + bins.HalfBar), base);
    }
}

// The line starts on the base at the left margin and so rises from 0 to the first bin; it ends at
// the last bin without coming back down. The caller sets the pen colour.
void DrawHistogramLine(IPlotCanvas& canvas, const THistogramSlots& bins, const std::vector<long double>& heights,
                       long double scale)
{
    const int base = bins.Base();
    std::vector<QPoint> points{QPoint(bins.Margin, base)};
    for (std::int32_t b = 1; b <= bins.Bars; ++b)
        points.push_back(PixelPoint(bins.Cx(b) + 2, base - heights[static_cast<std::size_t>(b)] * scale));
    canvas.Polyline(points);
}

namespace {

constexpr int m = PlotMargin;

// Infinite values are refused too, since a single one would make the maximum, and with it the bin
// width, infinite.
bool Present(long double v) { return !IsMissing(v) && std::isfinite(v); }

// The number of samples a count-first store says it holds: 0 when the count is missing or below 1.
std::int32_t StoredCount(long double count) { return Present(count) && count >= 1 ? RoundToInt32(count) : 0; }

// Relative frequencies of the present values among values(1..n) in the bins of width w from 0,
// the largest statistic (with automax) in none; element 0 unused.
template <class Values>
std::vector<long double> Frequencies(const Values& values, std::int32_t n, std::int32_t bars, long double w,
                                     std::optional<long double> automax)
{
    std::vector<std::int64_t> counts(static_cast<std::size_t>(bars) + 1, 0);
    const auto edge = [w](std::int32_t b) { return b * w; };
    std::int32_t present = 0;
    for (std::int32_t s = 1; s <= n; ++s) {
        const long double v = values[s];
        if (!Present(v)) continue;
        // Counted before the tests below, so a value that lands in no bin still belongs to the
        // total. With 10 present values and the largest left out by automax, the frequencies add
        // up to at most 0.9.
        ++present;
        // With automax the upper edge of the last bin is the maximum itself. The chi-square values
        // take no part in finding that maximum, so some may lie above it and drop out here as
        // well.
        if (automax && !(v < *automax)) continue;
        // The width is not positive when the maximum is 0 or negative. There are no usable bins
        // then, and the division below must not be reached.
        if (!(w > 0)) continue;
        // With w = 2 a value of 7.4 gives the quotient 3.7 and belongs to bin 4, whose edges are 6
        // and 8.
        const std::int32_t b = BinOf(v, bars, v / w, edge);
        if (b > 0) ++counts[static_cast<std::size_t>(b)];
    }
    std::vector<long double> f(counts.size(), 0.0L);
    // Without any present value the frequencies stay 0 instead of being divided by 0.
    if (present > 0)
        for (std::size_t b = 1; b < counts.size(); ++b) f[b] = static_cast<long double>(counts[b]) / present;
    return f;
}

}  // namespace

// Finds the samples, fixes the bin width and fills the bins before it draws, so each early return
// leaves the canvas as it was. Outcome becomes Drawn only after the last of these checks. Each
// store holds its count in element 0 and its samples from element 1 on.
TBootstrapHistogramResult DrawBootstrapHistogram(IPlotCanvas& canvas, const TRMData& data,
                                                 const TBootstrapHistogramOptions& options, std::int32_t lrtNo)
{
    TBootstrapHistogramResult result;
    if (lrtNo < 0 || lrtNo > MaxBootstrapTest) return result;
    const auto& h1 = data.BootLrtH1[lrtNo];
    const auto& h0 = data.BootLrtH0ByTest[lrtNo];
    const std::int32_t m1 = StoredCount(h1[0]);
    // A store shorter than its count says holds no more samples than it has.
    const std::int32_t m0 = h0.Size() == 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(StoredCount(h0[0]), h0.Size() - 1));

    // The largest present statistic of either distribution; nothing to draw when one of them has
    // no sample.
    long double vmax = 0;
    // Tells the first present value from later ones, so that vmax starts from a real statistic;
    // starting from 0 would give a wrong maximum when all are negative.
    bool any = false;
    const auto samples = [&](const auto& values, std::int32_t n) {
        std::int32_t present = 0;
        for (std::int32_t s = 1; s <= n; ++s) {
            const long double v = values[s];
            if (!Present(v)) continue;
            ++present;
            vmax = any ? std::max(vmax, v) : v;
            any = true;
        }
        return present;
    };
    if (samples(h1, m1) == 0 || samples(h0, m0) == 0) return result;

    const std::int32_t B = options.BarCount;
    long double w = 0;
    std::optional<long double> automax;
    if (options.AutoMax) {
        // Set before the remaining checks, so the caller learns the maximum even when no bin turns
        // out to be filled. With a maximum of 30 and 10 bars each bin is 3 wide.
        result.AutoMaximum = vmax;
        automax = vmax;
        w = vmax / B;
    } else {
        if (!options.Maximum) {
            result.Outcome = THistogramOutcome::InvalidMaximum;
            return result;
        }
        w = *options.Maximum / B;
    }

    const std::vector<long double> f1 = Frequencies(h1, m1, B, w, automax);
    const std::vector<long double> f0 = Frequencies(h0, m0, B, w, automax);
    const std::vector<long double> f2 = Frequencies(data.McChiSquare, StoredCount(data.McChiSquare[0]), B, w, automax);
    long double fmax = 0;
    // All three distributions share one scale and can be compared by height. Those switched off in
    // the options count as well, so hiding one does not rescale the others.
    for (const auto* f : {&f0, &f1, &f2}) fmax = std::max(fmax, *std::max_element(f->begin(), f->end()));
    if (!(fmax > 0)) return result;
    result.Outcome = THistogramOutcome::Drawn;

    const THistogramSlots bins = HistogramSlots(canvas, m, B);
    const int W = bins.W;
    const int H = bins.H;
    const int yB = bins.Base();
    // Pixels per unit of relative frequency: with 400 pixels between the margins and a tallest bin
    // of 0.4, dy is 1000 and that bin takes up the full height.
    const long double dy = (H - 2 * m) / fmax;
    DrawCornerAxes(canvas, m);

    if (options.YGrid || options.YLabels) {
        canvas.SetPenColour(colours::GridGrey);
        const std::int32_t step = PixelRound(dy);
        const TGridSteps steps = VisibleGridSteps(1, std::ceil(vmax), yB, -step, H);
        for (std::int64_t v = steps.First; v <= steps.Last; ++v) {
            const int y = static_cast<int>(yB - v * step);
            if (options.YGrid) {
                canvas.MoveTo(m, y);
                canvas.LineTo(W - m, y);
            }
            if (options.YLabels) TextInside(canvas, m - 15, y - 5, IntText(v));
        }
    }
    // Vertical lines at the bin edges.
    if (options.XGrid) {
        canvas.SetPenColour(colours::GridGrey);
        for (std::int32_t b = 1; b <= B; ++b) {
            const int x = PixelRound(m + b * bins.Dx);
            canvas.MoveTo(x, m);
            canvas.LineTo(x, yB);
        }
    }
    // The lower edge of every second bin, of every bin with the x labels.
    canvas.SetBrush(colours::White);
    for (std::int32_t b = 1; b <= B; ++b)
        if (b % 2 == 0 || options.XLabels)
            TextInside(canvas, PixelRound(bins.Cx(b)) - 2, yB + 1, FormatExt((b - 1) * w, 3, 0));

    result.NeitherBarNorLine = !options.Bars && !options.Line;
    const auto line = [&](bool shown, const QColor& colour, const std::vector<long double>& f) {
        if (!shown) return;
        canvas.SetPenColour(colour);
        DrawHistogramLine(canvas, bins, f, dy);
    };
    if (options.Bars) {
        // H0 left and H1 right of each slot's middle.
        const auto bars = [&](bool shown, const QColor& colour, const std::vector<long double>& f, long double from,
                              long double to) {
            if (!shown) return;
            canvas.SetPenColour(colour);
            canvas.SetBrush(colour);
            for (std::int32_t b = 1; b <= B; ++b) {
                const long double cx = bins.Cx(b);
                // The extra pixel gives a bin with frequency 0 a thin strip on the base.
                canvas.Rectangle(PixelRound(cx + from), PixelRound(yB - f[static_cast<std::size_t>(b)] * dy - 1),
                                 PixelRound(cx + to), yB);
            }
        };
        // With a half bar of 10, H1 covers 1 to 10 pixels right of the middle and H0, in the next
        // call, 9 pixels left of it up to the middle, so the two do not overlap.
        bars(options.H1, options.H1Colour, f1, 1, bins.HalfBar);
        bars(options.H0, options.H0Colour, f0, 1 - bins.HalfBar, 0);
        // H2 has no bars of its own and appears as a line in this mode too. With bars and line
        // both on, it is drawn again below on the same points.
        line(options.H2, options.H2Colour, f2);
    }
    if (options.Line) {
        line(options.H1, options.H1Colour, f1);
        line(options.H0, options.H0Colour, f0);
        line(options.H2, options.H2Colour, f2);
    }
    return result;
}

// Bins the values over 0..1 and shows plain counts, not relative frequencies. The result is true
// only when neither bars nor line was chosen and bars were drawn in their place; false also stands
// for a run without any value to show.
bool DrawPersonFitHistogram(IPlotCanvas& canvas, const TRMData& data, const TPersonFitHistogramOptions& options)
{
    const std::int32_t B = options.BarCount;
    const std::int32_t n = data.RunObservationCount;
    std::vector<long double> counts(static_cast<std::size_t>(B) + 1, 0.0L);
    // Dividing b by B makes the last edge exactly 1. With 20 bars a value of 0.33 gives 6.6 and
    // belongs to bin 7, from 0.30 to 0.35.
    const auto edge = [B](std::int32_t b) { return static_cast<long double>(b) / B; };
    for (std::int32_t v = 1; v <= n; ++v) {
        const long double x = data.PersonFit[v];
        if (!Present(x)) continue;
        const std::int32_t b = BinOf(x, B, x * B, edge);
        if (b > 0) counts[static_cast<std::size_t>(b)] += 1;
    }
    const long double cmax = *std::max_element(counts.begin(), counts.end());
    if (!(cmax > 0)) return false;

    const THistogramSlots bins = HistogramSlots(canvas, m, B);
    const int W = bins.W;
    const int yB = bins.Base();
    // Pixels per observation: with 400 pixels between the margins and 8 observations in the
    // fullest bin, each one adds 50.
    const long double dy = (bins.H - 2 * m) / cmax;
    DrawCornerAxes(canvas, m);
    if (options.Grid) {
        canvas.SetPenColour(colours::GridGrey);
        const auto line = [&](int y) {
            canvas.MoveTo(m, y);
            canvas.LineTo(W - m, y);
        };
        const int half = PixelRound(yB - 0.5L * dy);
        line(yB);
        line(half);
        TextInside(canvas, m - 15, half - 5, "0.5");
        line(yB - PixelRound(dy));
    }
    canvas.SetBrush(colours::White);
    for (std::int32_t b = 1; b <= B; ++b) TextInside(canvas, PixelRound(bins.Cx(b)) - 2, yB + 1, IntText(b));

    canvas.SetPenColour(options.Colour);
    canvas.SetBrush(options.Colour);
    const bool barsTurnedOn = !options.Bars && !options.Line;
    if (options.Bars || barsTurnedOn) DrawHistogramBars(canvas, bins, counts, dy);
    canvas.MoveTo(m, yB);
    if (options.Line) DrawHistogramLine(canvas, bins, counts, dy);
    return barsTurnedOn;
}

}  // namespace kv
