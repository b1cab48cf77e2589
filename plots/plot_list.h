// One line of the plot list: "[" + four-digit code F S S V + "] " + title. The code selects the
// plot family F, a two-digit subtype SS (test number, solution slot or sub-plot) and a variant V.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The line for a plot; none when a part of the code lies outside its digits (family and variant
// 0..9, subtype 0..99), so that a test number of 100 or more gets no line instead of a code that
// reads as another test.
std::optional<std::string> PlotListEntry(int family, int subtype, int variant, std::string_view title);

}  // namespace kv
