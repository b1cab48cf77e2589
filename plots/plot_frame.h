// What every plot shares: the cleared canvas with its frame and title, the arrow heads at the
// open ends of the axes, and the range of grid lines worth drawing.
#pragma once

#include <cstdint>
#include <string>

#include "plot_canvas.h"

namespace kv {

// The margin between the image's edge and the axes of most plots.
inline constexpr int PlotMargin = 25;

// A one-pixel black frame on white, the title at (25, 5); the brush stays white.
void ClearPlotCanvas(IPlotCanvas& canvas, const std::string& title);

// Writes a text of a plot at (x, y), or, when its box would reach over an edge of the picture,
// moved just far enough for the box to lie inside the frame (one pixel in from every edge), so
// that a label near an edge is printed whole; one wider or taller than the frame starts at its
// left or top. A text whose box lies wholly outside the picture, such as the label of a grid
// line beyond the axes, stays where it is and shows nowhere.
void TextInside(IPlotCanvas& canvas, int x, int y, const std::string& text);

// An arrow head at the end (x, y) of an axis, pointing in dir ("u", "d", "r", "l"): a thin
// triangle in the current pen whose base, 4 pixels wide, has its middle at (x, y) and whose tip lies
// 9 pixels further on. Any other direction draws nothing.
void drawarrow(IPlotCanvas& canvas, int x, int y, char dir);

// Axes from (m, m) down to (m, H - m) and along to (W - m, H - m) in black, with arrow heads up at
// (m, m) and right at (W - m, H - m): the frame of the curve, histogram and class plots.
void DrawCornerAxes(IPlotCanvas& canvas, int margin);

// The slots of a histogram of B bars between the margins m of a W x H canvas: slot b (1..B) has
// its middle at Cx(b) = m + b Dx - Dx/2, Dx = (W - 2m) / B; a bar reaches HalfBar = (W - 2m - B)
// div 2B pixels to either side of the middle.
struct THistogramSlots {
    int Margin = PlotMargin;
    int W = 0;
    int H = 0;
    std::int32_t Bars = 1;
    long double Dx = 0;
    std::int32_t HalfBar = 0;

    long double Cx(std::int32_t b) const { return Margin + b * Dx - Dx / 2; }
    int Base() const { return H - Margin; }
};
THistogramSlots HistogramSlots(const IPlotCanvas& canvas, int margin, std::int32_t bars);

// The bin b of 1..bars whose edges hold v, edge(b - 1) <= v < edge(b), or 0 when v lies below
// edge(0) or at or above edge(bars); the edges must rise. guess is v measured in bin widths from
// edge(0), so that the search takes a step at most where rounding put it next door.
template <class Edge>
std::int32_t BinOf(long double v, std::int32_t bars, long double guess, const Edge& edge)
{
    if (!(v >= edge(0)) || !(v < edge(bars))) return 0;
    std::int32_t b = 1;
    if (guess >= bars) b = bars;
    else if (guess >= 0) b = static_cast<std::int32_t>(guess) + 1;
    while (b > 1 && v < edge(b - 1)) --b;
    while (b < bars && !(v < edge(b))) ++b;
    return b;
}

// The whole numbers v of lo..hi (inclusive) whose grid line lies at origin + v * step, kept to
// those whose line falls within the image or a band of twice its extent on either side: a line
// further out can neither show nor carry a visible label, and an estimate of 1e300 would otherwise
// ask for that many lines. When step is 0 every line lies on the origin and only v = 0 is kept.
// Empty when First > Last.
struct TGridSteps {
    std::int64_t First = 0;
    std::int64_t Last = -1;
};
TGridSteps VisibleGridSteps(long double lo, long double hi, long double origin, std::int32_t step, int extent);

}  // namespace kv
