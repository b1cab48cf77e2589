// Writing chosen columns of a name-headed grid out again: as delimited text or as an SPSS system
// file, each row repeated by its weight.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "SPSSData.h"
#include "kv_text.h"

namespace kv {

// How often each grid row is written; entry r for row r, entry 0 unused. Without a weight column
// (weightColumn <= 0) every row once; otherwise the weight cell rounded to the nearest whole
// number, halves to the even one, and 0 for a weight that is no number or rounds to 0 or less.
std::vector<long long> ExportRepeats(const IGrid& grid, int weightColumn);

// The rows an export writes in all (the header not counted), at most LLONG_MAX.
long long ExportRowCount(const std::vector<long long>& repeats);

// Weights can repeat the rows without bound; an export that would write more rows than this, or
// an SPSS export that would hold more values than this (the layer keeps them all until it writes
// the file), is refused before anything is written.
inline constexpr long long MaxExportRows = 10000000;
inline constexpr long long MaxSavExportValues = 100000000;

// Why an export of the columns expanded by the repeats would be too large, naming the weight
// variable; empty when it is not.
std::string ExportSizeRefusal(const std::vector<long long>& repeats, std::size_t columns, bool sav,
                              const std::string& weightName);

// The delimited text of the columns, in their order: with header the row-0 texts first; then one
// line per written row, the cells as the grid shows them. Every value, the last included, is
// followed by the delimiter; lines end in CR LF. The lines go to write one by one, so that no
// more than a line is ever held; false as soon as write refuses one.
bool StreamExportText(const IGrid& grid, const std::vector<int>& columns, const std::vector<long long>& repeats,
                      const std::string& delimiter, bool header, const std::function<bool(std::string_view)>& write);
// The same text whole.
std::string ExportText(const IGrid& grid, const std::vector<int>& columns,
                       const std::vector<long long>& repeats, const std::string& delimiter, bool header);
// The same text written as the file fileName, whole or not at all (a temporary file renamed over
// the target); false on failure, with the reason in *error.
bool WriteExportTextFile(const std::string& fileName, const IGrid& grid, const std::vector<int>& columns,
                         const std::vector<long long>& repeats, const std::string& delimiter, bool header,
                         std::string* error = nullptr);

enum class TSavWrite { Written, VariableRefused, Failed };

// Writes the columns as numeric F8.2 variables named by their trimmed row-0 texts and row r
// repeats[r] times as a case (every row once when repeats is empty); a cell that is no number
// becomes system-missing. When the component refuses a variable, refusedIndex is its position in
// columns. Whatever fails, the component is released and the target file stays as it was.
TSavWrite WriteGridColumnsAsSav(TSPSSDataFile& spssData, const IGrid& grid, const std::vector<int>& columns,
                                const std::vector<long long>& repeats, const std::string& fileName,
                                std::size_t* refusedIndex = nullptr);

// Blanks and control characters cut from both ends.
std::string TrimmedCell(const std::string& s);

}  // namespace kv
