// Writing chosen columns of a name-headed grid out again: as delimited text or as an SPSS system
// file, each row repeated by its weight.
#pragma once

#include <string>
#include <vector>

#include "SPSSData.h"
#include "kv_text.h"

namespace kv {

// How often each grid row is written; entry r for row r, entry 0 unused. Without a weight column
// (weightColumn <= 0) every row once; otherwise the weight cell rounded to the nearest whole
// number, halves to the even one, and 0 for a weight that is no number or rounds to 0 or less.
std::vector<long long> ExportRepeats(const IGrid& grid, int weightColumn);

// The delimited text of the columns, in their order: with header the row-0 texts first; then one
// line per written row, the cells as the grid shows them. Every value, the last included, is
// followed by the delimiter; lines end in CR LF.
std::string ExportText(const IGrid& grid, const std::vector<int>& columns,
                       const std::vector<long long>& repeats, const std::string& delimiter, bool header);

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
