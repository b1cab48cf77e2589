/*
 * Draws what plots have in common, namely the framed background with its title, the axes and their
 * arrows, and works out histogram slots and grid ranges. ClearPlotCanvas paints over the whole
 * picture, so it has to come before other drawing.
 */
#include "plot_frame.h"

#include <algorithm>
#include <cmath>

namespace kv {

void ClearPlotCanvas(IPlotCanvas& canvas, const std::string& title)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    // Black over everything, then white one pixel further in, leaves the frame. The brush stays
    // white, which gives later texts a white box.
    canvas.SetBrush(colours::Black);
    canvas.FillRect(0, 0, w, h);
    canvas.SetBrush(colours::White);
    canvas.FillRect(1, 1, w - 1, h - 1);
    TextInside(canvas, PlotMargin, 5, title);
}

namespace {

// The start of a box of the given extent on an axis of the picture's length: moved in to lie
// between 1 and length - 1 when it reaches over an edge.
int Inside(int at, int extent, int length) { return std::max(1, std::min(at, length - 1 - extent)); }

}  // namespace

void TextInside(IPlotCanvas& canvas, int x, int y, const std::string& text)
{
    const QSize box = canvas.TextSize(text);
    const int w = canvas.Width();
    const int h = canvas.Height();
    // Pixel positions lie within the band of 2^22, so the sums cannot overflow.
    const bool showing = x < w && x + box.width() > 0 && y < h && y + box.height() > 0;
    // A text wholly outside stays where it is instead of being pulled into view. In a picture 400
    // wide, a 30-pixel text at 390 moves to 369 and covers 369..398; one too wide to fit starts at
    // 1.
    if (showing) {
        x = Inside(x, box.width(), w);
        y = Inside(y, box.height(), h);
    }
    canvas.TextOut(x, y, text);
}

void drawarrow(IPlotCanvas& canvas, int x, int y, char dir)
{
    // Each known direction traces a closed triangle, 4 pixels across and 9 long, and ends back at
    // (x, y). Another letter only moves the pen.
    canvas.MoveTo(x, y);
    switch (dir) {
    case 'u':
        canvas.LineTo(x + 2, y);
        canvas.LineTo(x, y - 9);
        canvas.LineTo(x - 2, y);
        canvas.LineTo(x, y);
        break;
    case 'd':
        canvas.LineTo(x + 2, y);
        canvas.LineTo(x, y + 9);
        canvas.LineTo(x - 2, y);
        canvas.LineTo(x, y);
        break;
    case 'r':
        canvas.LineTo(x, y - 2);
        canvas.LineTo(x + 9, y);
        canvas.LineTo(x, y + 2);
        canvas.LineTo(x, y);
        break;
    case 'l':
        canvas.LineTo(x, y - 2);
        canvas.LineTo(x - 9, y);
        canvas.LineTo(x, y + 2);
        canvas.LineTo(x, y);
        break;
    default:
        break;
    }
}

void DrawCornerAxes(IPlotCanvas& canvas, int margin)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    // The pen colour stays black for the caller; the pen style is used as it was set.
    canvas.SetPenColour(colours::Black);
    canvas.MoveTo(margin, margin);
    canvas.LineTo(margin, h - margin);
    canvas.LineTo(w - margin, h - margin);
    drawarrow(canvas, margin, margin, 'u');
    drawarrow(canvas, w - margin, h - margin, 'r');
}

THistogramSlots HistogramSlots(const IPlotCanvas& canvas, int margin, std::int32_t bars)
{
    THistogramSlots s;
    s.Margin = margin;
    s.W = canvas.Width();
    s.H = canvas.Height();
    s.Bars = bars;
    // bars must not be 0, as it divides here and below. With W 400, margin 25 and 10 bars, Dx is
    // 35 and HalfBar 17, so bars 34 wide leave a gap of one pixel.
    s.Dx = static_cast<long double>(s.W - 2 * margin) / bars;
    s.HalfBar = (s.W - 2 * margin - bars) / (2 * bars);
    return s;
}

TGridSteps VisibleGridSteps(long double lo, long double hi, long double origin, std::int32_t step, int extent)
{
    long double first = lo;
    long double last = hi;
    // Without a step every line falls on the origin, so only step 0 is kept, provided lo..hi
    // contains it.
    if (step == 0) {
        first = std::max(first, 0.0L);
        last = std::min(last, 0.0L);
    } else {
        // origin + v * step within -2 extent .. 3 extent
        const long double a = (-2.0L * extent - origin) / step;
        const long double b = (3.0L * extent - origin) / step;
        // A negative step swaps the order of a and b, hence min and max. Origin 25, step 50 and
        // extent 400 give -16.5 and 23.5, so steps -16..23 remain.
        first = std::max(first, std::ceil(std::min(a, b)));
        last = std::min(last, std::floor(std::max(a, b)));
    }
    // Also true for a NaN limit, which therefore never reaches the integer casts.
    if (!(first <= last)) return {};
    return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

}  // namespace kv
