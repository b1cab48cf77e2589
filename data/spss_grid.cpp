#include "spss_grid.h"

#include <exception>
#include <set>

#include "rm_format.h"
#include "spss_text.h"

namespace kv {

namespace {

// Blanks and control characters cut from both ends.
std::string Trimmed(const std::string& s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
    return s.substr(begin, end - begin);
}

}  // namespace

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
    const int rows = grid.RowCount();
    const int first = withColumn0 ? 0 : 1;
    // Besides the letters and digits: a reserved word (SPSS readers take it for a keyword) and a
    // name that another written column has regardless of case (one variable to them) would fail
    // when the file is written, and are named here like any other invalid name.
    std::set<std::string> written;
    for (int c = 0; c < cols; ++c) {
        const std::string name = Trimmed(grid.Cell(c, 0));
        const bool valid = IsValidVariableName(name) && !sav::IsReservedWord(name) &&
                           (c < first || written.insert(sav::FoldName(name)).second);
        if (!valid) {
            if (showMessage)
                showMessage("ERROR: Invalid variable name: " + grid.Cell(c, 0) + " (var. no. " +
                            IntText(c + 1) + ")");
            return false;
        }
    }

    try {
        spssData.FileName = fileName;
        spssData.OpenInMode(fmOpenWrite);
        for (int c = first; c < cols; ++c) spssData.CreateVariable(Trimmed(grid.Cell(c, 0)), "", false, 8);
        spssData.CommitHeader();
        for (int r = 1; r < rows; ++r) {
            for (int c = first; c < cols; ++c) {
                // A cell that is no number gives the missing marker, which goes into the file
                // as system-missing; numbers below the marker are data like any other.
                spssData.Variables[c - first].ValueNumeric = static_cast<double>(ParseFloat(grid.Cell(c, r)));
            }
            spssData.Post();
        }
        spssData.Close();
        return true;
    } catch (const std::exception&) {
        // Nothing of a failed write reaches the disc.
        spssData.Abandon();
        return false;
    }
}

}  // namespace kv
