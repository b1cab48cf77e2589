#include "plot_frame.h"

#include <algorithm>
#include <cmath>

namespace kv {

void ClearPlotCanvas(IPlotCanvas& canvas, const std::string& title)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    canvas.SetBrush(colours::Black);
    canvas.FillRect(0, 0, w, h);
    canvas.SetBrush(colours::White);
    canvas.FillRect(1, 1, w - 1, h - 1);
    canvas.TextOut(PlotMargin, 5, title);
}

void drawarrow(IPlotCanvas& canvas, int x, int y, char dir)
{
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

TGridSteps VisibleGridSteps(long double lo, long double hi, long double origin, std::int32_t step, int extent)
{
    long double first = lo;
    long double last = hi;
    if (step == 0) {
        first = std::max(first, 0.0L);
        last = std::min(last, 0.0L);
    } else {
        // origin + v * step within -2 extent .. 3 extent
        const long double a = (-2.0L * extent - origin) / step;
        const long double b = (3.0L * extent - origin) / step;
        first = std::max(first, std::ceil(std::min(a, b)));
        last = std::min(last, std::floor(std::max(a, b)));
    }
    if (!(first <= last)) return {};
    return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

}  // namespace kv
