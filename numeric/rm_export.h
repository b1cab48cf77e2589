// Plain-text export of grids and memos, the memo's search-and-replace helpers, fixed-width
// listings of matrices and vectors, and the desktop launcher of the program.
#pragma once

#include <cstdint>
#include <string>

#include "kv_text.h"
#include "rm_vector.h"

namespace kv {

// One line per grid row (row 0 and column 0 only when asked for): a blank, then every cell
// followed by a blank. Lines end in CR LF. The file is written whole (TAtomicFile): false when it
// cannot be created or written, and then an existing file of that name stays as it was.
bool SaveGridAsText(const IGrid& grid, bool withRow0, bool withColumn0, const std::string& fileName);

// Every line of the memo, CR LF terminated, written whole as above. An empty memo writes no file
// and counts as success.
// The reason of a failure goes to *error when given.
bool SaveStringsAsText(const ITextPane& memo, const std::string& fileName, std::string* error = nullptr);

// Every "." of the memo becomes ","; returns the number of replacements. The memo ends visible.
std::int32_t ReplaceDotsWithCommas(ITextPane& memo);

// Replaces oldText by newText, case-sensitively, and returns the number of replacements. An
// occurrence that starts inside or before the text just inserted ends the run, so a replacement
// that contains the searched text cannot loop. The memo ends visible.
std::int32_t ReplaceInMemo(ITextPane& memo, const std::string& oldText, const std::string& newText);

// Rows 0..rows and columns 0..cols of M, each row "rrrrrr: " followed by the cells, each cell
// followed by the separator, framed by one empty line before and after.
void ListMatrix(const TItemMatrix& M, std::int32_t rows, std::int32_t cols, std::int32_t width,
                std::int32_t decimals, ITextPane& memo, char separator);

// v[1..n] formatted and concatenated (n = -1 takes the count from v[0]); an n beyond the vector
// gives an error text instead.
std::string FormatVector(TExtVector v, std::int32_t n, std::int32_t width, std::int32_t decimals);

// Writes the launcher "Kastelvorn.desktop" that starts this executable in its own folder into the
// user's desktop folder. False on any failure.
bool CreateDesktopLink();

}  // namespace kv
