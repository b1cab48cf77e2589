/*
 * Turns typed text into plot settings, with an empty result or an entry state for what is refused.
 */
#include "plot_entries.h"

#include "rm_format.h"

namespace kv {

std::optional<std::int32_t> BarCountOf(const std::string& text)
{
    const std::int32_t n = ParseInt(text);
    if (n < 1 || n > MaxBarCount) return std::nullopt;  // the marker too
    return n;
}

std::optional<long double> NumberOf(const std::string& text)
{
    const long double v = ParseFloat(text);
    if (IsMissing(v)) return std::nullopt;
    return v;
}

std::optional<long double> PositiveNumberOf(const std::string& text)
{
    const std::optional<long double> v = NumberOf(text);
    // Negated so that a NaN is refused along with 0 and negative numbers.
    if (!v || !(*v > 0)) return std::nullopt;
    return v;
}

TIccHalfWidth IccHalfWidthOf(const std::string& text)
{
    // Tested before parsing, so blanks alone give Missing whatever the parser makes of them.
    if (TrimBlanks(text).empty()) return {TIccHalfWidthEntry::Missing, 0};
    const std::optional<long double> v = PositiveNumberOf(text);
    if (!v || *v > MaxIccHalfWidth) return {TIccHalfWidthEntry::Invalid, 0};
    return {TIccHalfWidthEntry::Valid, *v};
}

}  // namespace kv
