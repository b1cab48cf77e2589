// Numbers typed into the boxes of the plot options, read as the plots need them: a value the
// drawing cannot use is refused before anything is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

// The number of bins or bars: a whole number of 1..MaxBarCount.
inline constexpr std::int32_t MaxBarCount = 5000;
std::optional<std::int32_t> BarCountOf(const std::string& text);

// A number above 0 (the upper end of the bootstrap histogram's value axis).
std::optional<long double> PositiveNumberOf(const std::string& text);

// Any number (the limits of the information plot and of the criterion page).
std::optional<long double> NumberOf(const std::string& text);

// The half width of the trait range of the ICC plots: empty text is missing; a number of 0 or
// less, above MaxIccHalfWidth or none at all is invalid.
inline constexpr long double MaxIccHalfWidth = 1000;
enum class TIccHalfWidthEntry { Valid, Missing, Invalid };
struct TIccHalfWidth {
    TIccHalfWidthEntry Entry = TIccHalfWidthEntry::Invalid;
    long double Value = 0;
};
TIccHalfWidth IccHalfWidthOf(const std::string& text);

}  // namespace kv
