/*
 * Draws two series of item values against each other, one dot per item. Both public functions hand
 * a TScatterSeries to DrawScatter, where a non-null ZData marks the split plot and chooses the
 * axis names and z labels. ScatterRange first fixes one range for both axes, from which the scales
 * follow. Axes and grid come before arrow heads and dots, so that the later parts lie on top.
 */
#include "scatter_plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plot_frame.h"
#include "rm_format.h"

namespace kv {

namespace {

constexpr int m = PlotMargin;

// The values of both series; the record of the split test's z values (none for the simulated
// plot).
struct TScatterSeries {
    const TItemVector* X = nullptr;
    const TItemVector* Y = nullptr;
    const TRMData* ZData = nullptr;
    std::int32_t LrtNo = 0;
};

bool Present(const TScatterSeries& s, std::int32_t i) { return !IsMissing((*s.X)[i]) && !IsMissing((*s.Y)[i]); }

// 2 max(|Ceil(max)|, |Floor(min)|) of both series, the larger of the two; 2 when it would be 0,
// which only values of exactly 0 give (the scales divide by it).
long double ScatterRange(const TScatterSeries& s, std::int32_t k)
{
    // The first item present sets all four limits, so that the starting zeros do not widen the
    // range. With no item present they stay 0 and the range becomes 2.
    bool any = false;
    long double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        if (!Present(s, i)) continue;
        const long double x = (*s.X)[i];
        const long double y = (*s.Y)[i];
        xLo = any ? std::min(xLo, x) : x;
        xHi = any ? std::max(xHi, x) : x;
        yLo = any ? std::min(yLo, y) : y;
        yHi = any ? std::max(yHi, y) : y;
        any = true;
    }
    // Rounding outward keeps the extreme dots within the axes: x from -1.2 to 2.3 gives max(3, 2)
    // = 3 and a range of 6, that is -3 to 3.
    const long double rangeX = 2 * std::max(std::fabs(std::ceil(xHi)), std::fabs(std::floor(xLo)));
    const long double rangeY = 2 * std::max(std::fabs(std::ceil(yHi)), std::fabs(std::floor(yLo)));
    const long double R = std::max(rangeX, rangeY);
    return R == 0 ? 2 : R;
}

void DrawScatter(IPlotCanvas& c, const TScatterSeries& s, const TScatterPlotOptions& o, std::int32_t k)
{
    const bool split = s.ZData != nullptr;
    const int W = c.Width();
    const int H = c.Height();
    const long double R = ScatterRange(s, k);
    // R spans the whole axis, so each half holds R / 2 units. With W = 450 and R = 6 the scale is
    // 400 / 6, about 66.7 pixels per unit, and x = 3 lies 200 pixels right of cx = 225, at the
    // axis end.
    const double sx = static_cast<double>(W - 2 * m) / static_cast<double>(R);
    const double sy = static_cast<double>(H - 2 * m) / static_cast<double>(R);
    const int cx = (W - 2 * m) / 2 + m;
    const int cy = (H - 2 * m) / 2 + m;

    c.SetPenColour(colours::Black);
    c.MoveTo(m, cy);
    c.LineTo(W - m, cy);
    c.MoveTo(cx, m);
    c.LineTo(cx, H - m);
    if (split) {
        TextInside(c, W - 10, cy - 3, "(I)");
        TextInside(c, cx - 6, 10, "(II)");
    } else {
        TextInside(c, W - 40, cy + 3, "Sim");
        TextInside(c, cx + 3, 5, "CML");
    }
    if (o.Diagonal) {
        c.MoveTo(35, H - 35);
        c.LineTo(W - 35, 35);
    }
    if (o.XGrid) {
        c.SetPenColour(colours::GridGrey);
        const std::int32_t step = PixelRound(sx);
        // The steps run from -R to R, twice as far as the axes reach; VisibleGridSteps keeps their
        // number small when an estimate is huge.
        const TGridSteps steps = VisibleGridSteps(std::floor(-R), std::ceil(R), cx, step, W);
        for (std::int64_t u = steps.First; u <= steps.Last; ++u) {
            const int x = static_cast<int>(cx + u * step);
            // The line at 0 is the axis itself, already drawn in black, and grey would paint over
            // it; its label is still written.
            if (u != 0) {
                c.MoveTo(x, m);
                c.LineTo(x, H - m);
            }
            TextInside(c, x + 2, cy + 2, IntText(u));
        }
    }
    if (o.YGrid) {
        c.SetPenColour(colours::GridGrey);
        const std::int32_t step = PixelRound(sy);
        // The step is negative because pixel rows grow downward while values grow upward.
        const TGridSteps steps = VisibleGridSteps(std::floor(-R), std::ceil(R), cy, -step, H);
        for (std::int64_t u = steps.First; u <= steps.Last; ++u) {
            const int y = static_cast<int>(cy - u * step);
            if (u != 0) {
                c.MoveTo(m, y);
                c.LineTo(W - m, y);
            }
            TextInside(c, cx + 2, y + 2, IntText(u));
        }
    }
    c.SetPenColour(colours::Black);
    drawarrow(c, cx, m, 'u');
    drawarrow(c, cx, H - m, 'd');
    drawarrow(c, W - m, cy, 'r');
    drawarrow(c, m, cy, 'l');

    const int d = o.DotHalfSize;
    for (std::int32_t i = 1; i <= k; ++i) {
        if (!Present(s, i)) continue;
        const long double x = (*s.X)[i];
        const long double y = (*s.Y)[i];
        const int px = PixelRound(x * sx);
        const int py = PixelRound(y * sy);
        c.SetBrush(o.DotColour);
        c.SetPenColour(colours::Black);
        c.Ellipse(cx + px - d, cy - py - d, cx + px + d, cy - py + d);
        // The dot colour serves the ellipse alone; the brush goes back to white before the label
        // and the next item.
        c.SetBrush(colours::White);
        if (!o.ItemLabels) continue;
        std::string label = IntText(i);
        if (o.Values) label += " (" + TrimBlanks(FormatExt(x, 5, 2)) + "/" + TrimBlanks(FormatExt(y, 5, 2)) + ")";
        // The test on split also guards the pointer, since ZData is null for the simulated plot.
        if (o.ZValues && split) label += " [" + FormatExt(s.ZData->LrtItemZ[i][s.LrtNo], 5, 2) + "]";
        TextInside(c, cx + px + 5, cy - py + 5, label);
    }
}

}  // namespace

// lrtNo indexes the snapshots and the z values unchecked, so it must name a test whose results the
// record holds.
void DrawSplitScatterPlot(IPlotCanvas& canvas, const TRMData& data, const TScatterPlotOptions& options,
                          std::int32_t lrtNo)
{
    // A copy of the item table kept after the test: group I in slot 1, group II in slot 2.
    const TItemSlotTable table = data.LrtSnapshots[lrtNo].Tables[0];
    TItemVector groupI{};
    TItemVector groupII{};
    const std::int32_t k = data.RunItemCount;
    for (std::int32_t i = 1; i <= k; ++i) {
        groupI[i] = table[i][1];
        groupII[i] = table[i][2];
    }
    DrawScatter(canvas, {&groupI, &groupII, &data, lrtNo}, options, k);
}

void DrawSimCmlScatterPlot(IPlotCanvas& canvas, const TRMData& data, const TScatterPlotOptions& options,
                           const TItemVector& sim, const TItemVector& cml)
{
    // The null record selects the "Sim" and "CML" axis names and leaves out z values even when
    // options.ZValues is set.
    DrawScatter(canvas, {&sim, &cml, nullptr, 0}, options, data.RunItemCount);
}

}  // namespace kv
