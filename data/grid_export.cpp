/*
 * Turns a grid whose row 0 holds the column names into delimited text or an SPSS file, with the
 * data rows repeated by weight. The repeats come first: ExportRepeats derives a count per row,
 * ExportSizeRefusal holds them against the limits, and a writer then takes the same vector. The
 * writers do not check the limits themselves, so a caller has to ask beforehand. Text for memory
 * and text for a file both run through StreamExportText and differ only in the callback that
 * receives the lines; the SPSS export sets the component's variables case by case instead.
 */
#include "grid_export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "kv_file.h"
#include "rm_format.h"

namespace kv {

// Bytes are compared as unsigned: where plain char is signed, the bytes of a UTF-8 letter are
// negative and would be cut as blanks.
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
    // At least one entry, so that repeats[0] exists even for a grid of no rows.
    const int rows = std::max(grid.RowCount(), 1);
    std::vector<long long> repeats(static_cast<std::size_t>(rows), 1);
    repeats[0] = 0;
    if (weightColumn <= 0 || weightColumn >= grid.ColCount()) return repeats;
    for (int r = 1; r < rows; ++r) {
        const long double w = CellValue(grid.Cell(weightColumn, r));
        // The missing marker (a cell that is no number) lies far below 0 and leaves the row out.
        const long double rounded = std::nearbyint(w);
        // In the default rounding mode 2.5 gives 2, 3.5 gives 4 and 0.4 gives 0. The cap keeps the
        // cast within long long, beyond which it would be undefined, and still lies far above
        // MaxExportRows, so a capped row is refused all the same.
        repeats[static_cast<std::size_t>(r)] =
            std::isfinite(rounded) && rounded > 0 ? static_cast<long long>(std::min(rounded, 1e15L)) : 0;
    }
    return repeats;
}

// Leaves out entry 0 and counts a negative entry as 0, since the writers' loops write nothing for
// it: {0, 2, 0, 3} gives 5.
long long ExportRowCount(const std::vector<long long>& repeats)
{
    long long total = 0;
    // No term is negative: a sum that overflows can only end at the largest number.
    for (std::size_t r = 1; r < repeats.size(); ++r)
        if (__builtin_add_overflow(total, std::max(repeats[r], 0LL), &total)) return std::numeric_limits<long long>::max();
    return total;
}

std::string ExportSizeRefusal(const std::vector<long long>& repeats, std::size_t columns, bool sav,
                              const std::string& weightName)
{
    const long long rows = ExportRowCount(repeats);
    const auto width = static_cast<long long>(std::max<std::size_t>(columns, 1));
    const std::string start = "Export refused: expanded by the weights of " + weightName + ", the data make "
                              + std::to_string(rows) + " rows";
    const std::string remedy = " Uncheck \"Expand weighted data\" or choose other weights.";
    if (rows > MaxExportRows)
        return start + ", more than the " + std::to_string(MaxExportRows) + " rows an export may write." + remedy;
    // Dividing the limit instead of multiplying the rows avoids an overflow; width is at least 1
    // for this. With 30 variables the quotient is 3333333, so one row more is refused. Up to ten
    // variables the row limit above strikes first.
    if (sav && rows > MaxSavExportValues / width)
        return start + " of " + std::to_string(width) + " variables, more than the "
               + std::to_string(MaxSavExportValues) + " values an SPSS export can hold." + remedy;
    return {};
}

bool StreamExportText(const IGrid& grid, const std::vector<int>& columns, const std::vector<long long>& repeats,
                      const std::string& delimiter, bool header, const std::function<bool(std::string_view)>& write)
{
    // One buffer serves all lines: the view handed to write holds good only during that call, so a
    // receiver that keeps the text must copy it.
    std::string line;
    auto make = [&](int row) {
        line.clear();
        for (int c : columns) {
            line += grid.Cell(c, row);
            line += delimiter;
        }
        line += "\r\n";
    };
    if (header) {
        make(0);
        if (!write(line)) return false;
    }
    for (int r = 1; r < grid.RowCount(); ++r) {
        // A row without an entry is written once, so an empty vector exports the grid unweighted.
        const long long times = static_cast<std::size_t>(r) < repeats.size() ? repeats[static_cast<std::size_t>(r)] : 1;
        if (times <= 0) continue;
        make(r);
        for (long long i = 0; i < times; ++i)
            if (!write(line)) return false;
    }
    return true;
}

std::string ExportText(const IGrid& grid, const std::vector<int>& columns,
                       const std::vector<long long>& repeats, const std::string& delimiter, bool header)
{
    std::string text;
    StreamExportText(grid, columns, repeats, delimiter, header, [&text](std::string_view line) {
        text += line;
        return true;
    });
    return text;
}

bool WriteExportTextFile(const std::string& fileName, const IGrid& grid, const std::vector<int>& columns,
                         const std::vector<long long>& repeats, const std::string& delimiter, bool header,
                         std::string* error)
{
    TAtomicFile file(fileName);
    // The stream's own result is dropped: success is judged by Commit alone, which therefore has
    // to fail after a refused Write.
    StreamExportText(grid, columns, repeats, delimiter, header, [&file](std::string_view line) { return file.Write(line); });
    const bool ok = file.Commit();
    if (!ok && error != nullptr) *error = file.ErrorText();
    return ok;
}

TSavWrite WriteGridColumnsAsSav(TSPSSDataFile& spssData, const IGrid& grid, const std::vector<int>& columns,
                                const std::vector<long long>& repeats, const std::string& fileName,
                                std::size_t* refusedIndex)
{
    try {
        spssData.FileName = fileName;
        spssData.OpenInMode(fmOpenWrite);
        for (std::size_t j = 0; j < columns.size(); ++j) {
            // The inner try tells a refused variable, whose position the caller can report, from
            // other failures, which reach the outer catch.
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
            // Unlike in StreamExportText, a vector that is not empty must cover the grid: at()
            // throws on a missing entry, and the export ends as Failed.
            const long long times = repeats.empty() ? 1 : repeats.at(static_cast<std::size_t>(r));
            for (long long i = 0; i < times; ++i) {
                // A cell that is no number gives the missing marker, which goes into the file
                // as system-missing; numbers below the marker are data like any other.
                for (std::size_t j = 0; j < columns.size(); ++j)
                    spssData.Variables[static_cast<int>(j)].ValueNumeric = static_cast<double>(CellValue(grid.Cell(columns[j], r)));
                spssData.Post();
            }
        }
        // Close stands inside the try, so that an exception from it also leads to Abandon and
        // Failed.
        spssData.Close();
        return TSavWrite::Written;
    } catch (const std::exception&) {
        // Nothing of a failed write reaches the disc.
        spssData.Abandon();
        return TSavWrite::Failed;
    }
}

}  // namespace kv
