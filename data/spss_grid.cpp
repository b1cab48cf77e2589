#include "spss_grid.h"

#include <exception>
#include <set>

#include "grid_export.h"
#include "rm_format.h"
#include "spss_text.h"

namespace kv {

bool IsValidVariableName(const std::string& name)
{
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const bool letter = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (i > 0 && digit))) return false;
    }
    return true;
}

bool SaveGridAsSav(TSPSSDataFile& spssData, const IGrid& grid, bool withColumn0,
                   const std::string& fileName, const TShowMessage& showMessage)
{
    const int cols = grid.ColCount();
    const int first = withColumn0 ? 0 : 1;
    // Besides the letters and digits: a reserved word (SPSS readers take it for a keyword) and a
    // name that another written column has regardless of case (one variable to them) would fail
    // when the file is written, and are named here like any other invalid name.
    std::set<std::string> written;
    for (int c = 0; c < cols; ++c) {
        const std::string name = TrimmedCell(grid.Cell(c, 0));
        const bool valid = IsValidVariableName(name) && !sav::IsReservedWord(name) &&
                           (c < first || written.insert(sav::FoldName(name)).second);
        if (!valid) {
            if (showMessage)
                showMessage("ERROR: Invalid variable name: " + grid.Cell(c, 0) + " (var. no. " +
                            IntText(c + 1) + ")");
            return false;
        }
    }

    std::vector<int> columns;
    for (int c = first; c < cols; ++c) columns.push_back(c);
    return WriteGridColumnsAsSav(spssData, grid, columns, {}, fileName) == TSavWrite::Written;
}

}  // namespace kv
