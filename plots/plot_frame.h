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

// An arrow head at the end (x, y) of an axis, pointing in dir ("u", "d", "r", "l"): a thin
// triangle in the current pen whose base, 4 pixels wide, has its middle at (x, y) and whose tip lies
// 9 pixels further on. Any other direction draws nothing.
void drawarrow(IPlotCanvas& canvas, int x, int y, char dir);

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
