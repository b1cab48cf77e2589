// One line of the plot list: "[" + four-digit code F S S V + "] " + title. The code selects the
// plot family F, a two-digit subtype SS (test number, solution slot or sub-plot) and a variant V.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The line for a plot; none when a part of the code lies outside its digits (family and variant
// 0..9, subtype 0..99), so that a test number of 100 or more gets no line instead of a code that
// reads as another test.
std::optional<std::string> PlotListEntry(int family, int subtype, int variant, std::string_view title);

enum class TPlotLineKind {
    NoPlot,      // a line whose second character is a blank (or that has none): nothing to draw
    Plot,
    Unreadable,  // the code does not read; Message says which part
};

struct TPlotCode {
    TPlotLineKind Kind = TPlotLineKind::NoPlot;
    std::int32_t Code = 0;
    std::int32_t Family = 0;
    std::int32_t Subtype = 0;
    std::int32_t Variant = 0;
    std::string Message;
    // The line from its seventh character on (it begins with the blank after "]").
    std::string Title;
};

// Reads a line of the plot list. The family, subtype and variant digits are read in this order
// and the first that is no decimal number gives its message; a line whose sixth character is not
// "]" carries a code of more digits (a test number of 100 or more written by an older writer) and
// reads as an unreadable type, lest "[21000]" be taken for test 10.
TPlotCode ParsePlotListEntry(std::string_view line);

// The drawing routine a plot code selects.
enum class TPlotRoutine {
    None,
    ItemEstimates,
    PersonEstimates,
    SimCmlScatter,
    SplitScatter,
    BootstrapHistogram,
    EmpiricalIcc,
    EstimatedIcc,
    SimulatedIcc,
    LcaProfile,
    LcaAllocationHistogram,
    PersonFitHistogram,
    Information,
    Empty,
};

// What selecting a readable line does with the option pages and then draws.
struct TPlotRoute {
    const char* OptionPage = nullptr;       // the page brought to the front; none keeps the page
    bool WarmShown = false;                 // the WML curve's controls
    bool BootstrapPanelShown = false;       // the H0/H1 panel and the bootstrap's scale and grid
                                            // boxes instead of the histogram colour
    std::optional<bool> IccLocationShown;   // the trait range and location-line box; none: unchanged
    std::optional<bool> IccLocationColourShown;  // the colour panel of the location lines; none: unchanged
    bool SimShown = false;                  // the SIM curve's controls
    bool GridBoxShown = false;              // "Y-grid" of the estimate plots and two histograms
    bool ReferenceLineShown = false;        // the p = 0.5 line of the item curves and class profiles
    TPlotRoutine Routine = TPlotRoutine::None;
};

TPlotRoute PlotRoute(const TPlotCode& code, std::int32_t dataSource);

// Whether a line draws only what belongs to whichever data set the record holds: the curves of a
// simulation's generating parameters (4030), which each Rasch-model generation replaces and which
// other data sets draw nothing of. Every other plot draws results of the run that wrote its line,
// so a new data set leaves it nothing of its own to draw.
bool DrawsTheCurrentDataSet(const TPlotCode& code);

}  // namespace kv
