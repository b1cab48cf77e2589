/*
 * Turns a plot into a line of the plot list and back, then into the page, controls and routine for
 * drawing it. PlotListEntry writes the four digits at fixed places and ParsePlotListEntry reads
 * them from the same places, so the two must change together. PlotRoute picks page and routine by
 * family, then sets the visible controls. Nothing is stored between calls; a caller has to look at
 * Kind before routing, because a line that gave no plot still carries family 0.
 */
#include "plot_list.h"

#include <utility>

namespace kv {

std::optional<std::string> PlotListEntry(int family, int subtype, int variant, std::string_view title)
{
    if (family < 0 || family > 9 || subtype < 0 || subtype > 99 || variant < 0 || variant > 9) return std::nullopt;
    std::string line = "[";
    line += static_cast<char>('0' + family);
    // The subtype keeps its leading zero: (2, 1, 0, "Split by Median") gives "[2010] Split by
    // Median".
    line += static_cast<char>('0' + subtype / 10);
    line += static_cast<char>('0' + subtype % 10);
    line += static_cast<char>('0' + variant);
    line += "] ";
    line += title;
    return line;
}

namespace {

// Characters from..from+count-1 of the line, counted from 1; as many as there are.
std::string Chars(std::string_view line, std::size_t from, std::size_t count)
{
    // A start well past the end would make substr throw, so it gives an empty string here; a count
    // that is too large is cut by substr itself.
    if (line.size() < from) return std::string();
    return std::string(line.substr(from - 1, count));
}

// The decimal value of text, or none.
std::optional<std::int32_t> Decimal(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The callers pass at most two characters, so the value stays at or below 99 and cannot
        // overflow.
        value = value * 10 + (c - '0');
    }
    return value;
}

TPlotCode Unreadable(std::string message)
{
    TPlotCode code;
    code.Kind = TPlotLineKind::Unreadable;
    code.Message = std::move(message);
    return code;
}

}  // namespace

TPlotCode ParsePlotListEntry(std::string_view line)
{
    if (line.size() < 2 || line[1] == ' ') return {};
    const std::string familyText = Chars(line, 2, 1);
    const std::optional<std::int32_t> family = Decimal(familyText);
    if (!family) return Unreadable("Error reading type of plot (" + familyText + ").");
    const std::string subtypeText = Chars(line, 3, 2);
    // Decimal would accept a lone digit, so the length check is what stops a line cut off after
    // it, such as "[21".
    const std::optional<std::int32_t> subtype = subtypeText.size() == 2 ? Decimal(subtypeText) : std::nullopt;
    if (!subtype) return Unreadable("Error reading subtype of plot (" + subtypeText + ").");
    const std::string variantText = Chars(line, 5, 1);
    const std::optional<std::int32_t> variant = Decimal(variantText);
    if (!variant) return Unreadable("Error reading sample size index (" + variantText + ").");
    if (line.size() < 6 || line[5] != ']') {
        // The message quotes the code up to the bracket: for "[21000] x" close is 6 and the text
        // is "21000". Without a bracket it quotes the rest of the line.
        const std::size_t close = line.find(']', 1);
        return Unreadable("Error reading type of plot (" + std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)) + ").");
    }
    TPlotCode code;
    code.Kind = TPlotLineKind::Plot;
    code.Family = *family;
    code.Subtype = *subtype;
    code.Variant = *variant;
    // Family 4, subtype 3 and variant 0 give 4030, the form in which PlotRoute and
    // DrawsTheCurrentDataSet compare codes.
    code.Code = *family * 1000 + *subtype * 10 + *variant;
    code.Title = Chars(line, 7, std::string_view::npos);
    return code;
}

TPlotRoute PlotRoute(const TPlotCode& code, std::int32_t dataSource)
{
    TPlotRoute route;
    const std::int32_t f = code.Family;
    const std::int32_t ss = code.Subtype;
    const std::int32_t v = code.Variant;
    switch (f) {
    case 0:
        route.OptionPage = "opt0";
        route.Routine = TPlotRoutine::ItemEstimates;
        break;
    case 1:
        route.OptionPage = "opt0";
        route.Routine = TPlotRoutine::PersonEstimates;
        break;
    case 2:
        route.OptionPage = "opt2";
        // Subtype 0 is the simulated plot; from 1 on it is the number of a split test, so 2010
        // means test 1.
        route.Routine = ss >= 1 ? TPlotRoutine::SplitScatter : TPlotRoutine::SimCmlScatter;
        break;
    case 3:
        route.OptionPage = "opt3";
        route.Routine = TPlotRoutine::BootstrapHistogram;
        break;
    case 4:
        route.OptionPage = "opt4";
        route.Routine = ss == 1   ? TPlotRoutine::EmpiricalIcc
                        : ss == 2 ? TPlotRoutine::EstimatedIcc
                        : ss == 3 ? TPlotRoutine::SimulatedIcc
                                  : TPlotRoutine::None;
        break;
    case 5:
        // Here the variant decides, not the subtype; any variant but 1 and 2 keeps the page in
        // front and selects no routine.
        route.OptionPage = v == 1 ? "opt5" : v == 2 ? "opt3" : nullptr;
        route.Routine = v == 1 ? TPlotRoutine::LcaProfile : v == 2 ? TPlotRoutine::LcaAllocationHistogram : TPlotRoutine::None;
        break;
    case 6:
        route.OptionPage = "opt3";
        route.Routine = TPlotRoutine::PersonFitHistogram;
        break;
    case 7:
        // Routine keeps its default None, so the page comes forward without a drawing routine.
        route.OptionPage = "opt7";
        break;
    case 8:
        route.OptionPage = "opt8";
        route.Routine = TPlotRoutine::Information;
        break;
    default:
        route.Routine = TPlotRoutine::Empty;
        break;
    }
    route.WarmShown = f == 1;
    route.BootstrapPanelShown = f == 3;
    // Each item-curve plot shows the controls it reads: the simulated curves use the trait range
    // and the location lines, drawn in a grey of their own.
    if (code.Code == 4010) route.IccLocationShown = route.IccLocationColourShown = false;
    if (code.Code == 4020) route.IccLocationShown = route.IccLocationColourShown = true;
    if (code.Code == 4030) {
        route.IccLocationShown = true;
        route.IccLocationColourShown = false;
    }
    route.SimShown = dataSource > 30;
    // Goes by the routine, not the family, because family 5 splits: variant 2 gets the grid box,
    // variant 1 the reference line.
    route.GridBoxShown = route.Routine == TPlotRoutine::ItemEstimates || route.Routine == TPlotRoutine::PersonEstimates
                         || route.Routine == TPlotRoutine::PersonFitHistogram
                         || route.Routine == TPlotRoutine::LcaAllocationHistogram;
    route.ReferenceLineShown = route.Routine == TPlotRoutine::EmpiricalIcc || route.Routine == TPlotRoutine::EstimatedIcc
                               || route.Routine == TPlotRoutine::SimulatedIcc || route.Routine == TPlotRoutine::LcaProfile;
    return route;
}

bool DrawsTheCurrentDataSet(const TPlotCode& code) { return code.Kind == TPlotLineKind::Plot && code.Code == 4030; }

}  // namespace kv
