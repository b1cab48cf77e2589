#include "grid_export.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "rm_format.h"

namespace kv {

std::string TrimmedCell(const std::string& s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
    return s.substr(begin, end - begin);
}

namespace {

// The grid shows a missing value as a dot, which the number parser would read as 0.
long double CellValue(const std::string& cell)
{
    return TrimmedCell(cell) == "." ? MissingValue : ParseFloat(cell);
}

}  // namespace

std::vector<long long> ExportRepeats(const IGrid& grid, int weightColumn)
{
    const int rows = std::max(grid.RowCount(), 1);
    std::vector<long long> repeats(static_cast<std::size_t>(rows), 1);
    repeats[0] = 0;
    if (weightColumn <= 0 || weightColumn >= grid.ColCount()) return repeats;
    for (int r = 1; r < rows; ++r) {
        const long double w = CellValue(grid.Cell(weightColumn, r));
        // The missing marker (a cell that is no number) lies far below 0 and leaves the row out.
        const long double rounded = std::nearbyint(w);
        repeats[static_cast<std::size_t>(r)] =
            std::isfinite(rounded) && rounded > 0 ? static_cast<long long>(std::min(rounded, 1e15L)) : 0;
    }
    return repeats;
}

std::string ExportText(const IGrid& grid, const std::vector<int>& columns,
                       const std::vector<long long>& repeats, const std::string& delimiter, bool header)
{
    std::string text;
    auto line = [&](int row) {
        for (int c : columns) text += grid.Cell(c, row) + delimiter;
        text += "\r\n";
    };
    if (header) line(0);
    for (int r = 1; r < grid.RowCount(); ++r) {
        const long long times = static_cast<std::size_t>(r) < repeats.size() ? repeats[static_cast<std::size_t>(r)] : 1;
        for (long long i = 0; i < times; ++i) line(r);
    }
    return text;
}

TSavWrite WriteGridColumnsAsSav(TSPSSDataFile& spssData, const IGrid& grid, const std::vector<int>& columns,
                                const std::vector<long long>& repeats, const std::string& fileName,
                                std::size_t* refusedIndex)
{
    try {
        spssData.FileName = fileName;
        spssData.OpenInMode(fmOpenWrite);
        for (std::size_t j = 0; j < columns.size(); ++j) {
            try {
                spssData.CreateVariable(TrimmedCell(grid.Cell(columns[j], 0)), "", false, 8);
            } catch (const std::exception&) {
                spssData.Abandon();
                if (refusedIndex) *refusedIndex = j;
                return TSavWrite::VariableRefused;
            }
        }
        spssData.CommitHeader();
        for (int r = 1; r < grid.RowCount(); ++r) {
            const long long times = repeats.empty() ? 1 : repeats.at(static_cast<std::size_t>(r));
            for (long long i = 0; i < times; ++i) {
                // A cell that is no number gives the missing marker, which goes into the file
                // as system-missing; numbers below the marker are data like any other.
                for (std::size_t j = 0; j < columns.size(); ++j)
                    spssData.Variables[static_cast<int>(j)].ValueNumeric = static_cast<double>(CellValue(grid.Cell(columns[j], r)));
                spssData.Post();
            }
        }
        spssData.Close();
        return TSavWrite::Written;
    } catch (const std::exception&) {
        // Nothing of a failed write reaches the disc.
        spssData.Abandon();
        return TSavWrite::Failed;
    }
}

}  // namespace kv
