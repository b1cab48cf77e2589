#include "plot_list.h"

namespace kv {

std::optional<std::string> PlotListEntry(int family, int subtype, int variant, std::string_view title)
{
    if (family < 0 || family > 9 || subtype < 0 || subtype > 99 || variant < 0 || variant > 9) return std::nullopt;
    std::string line = "[";
    line += static_cast<char>('0' + family);
    line += static_cast<char>('0' + subtype / 10);
    line += static_cast<char>('0' + subtype % 10);
    line += static_cast<char>('0' + variant);
    line += "] ";
    line += title;
    return line;
}

}  // namespace kv
