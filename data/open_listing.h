// The file list and the text preview of the open dialog, apart from the window: the rows of a
// folder (folders first, then the files that match the mask, with sizes in a unit and the counts
// of SPSS files), the folder's summary and the numbered lines of a preview.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text_data.h"

namespace kv {

// Name, size, date, variables and cases, as the file list shows them.
using TListRow = std::array<std::string, 5>;

struct TFolderListing {
    std::vector<TListRow> Rows;  // the folders' rows, then the files' rows; without "[..]"
    std::int64_t FileCount = 0;
    std::int64_t ByteTotal = 0;  // 64-bit: a folder may hold files of gigabytes
};

// The number of variables and cases of an SPSS file in the listed folder; false when it cannot be
// read.
using TSavCounter = std::function<bool(const std::string& name, std::int32_t& variables, std::int32_t& cases)>;

// The bytes in unit 0 bytes, 1 kilobytes, 2 megabytes, 3 gigabytes: width 8, 2 decimals, then
// "B", "K", "M" or "G".
std::string ListSizeText(std::uint64_t bytes, int unit);
// "  3 files,  0.01 MB".
std::string FolderSummaryText(std::int64_t files, std::int64_t bytes);
// The masks of the filter: "*" any run of characters, "?" one; letters compared regardless of
// case, and "*.*" takes every name, also one without a dot.
bool MatchesMask(const std::string& name, const std::string& mask);
// Whether the name ends in ".sav" exactly (in lower case): only those are read as SPSS files.
bool IsSavName(const std::string& name);

// Lists a folder: every sub-folder (not "." and ".."), then every other entry that matches the
// mask, each in the order the file system delivers them. Sizes are the files' true sizes.
TFolderListing ListFolder(const std::string& folder, const std::string& mask, int unit, const TSavCounter& counter);

// "[00001] " + line.
std::string NumberedLine(std::int64_t number, const std::string& line);
inline constexpr const char* PreviewDeniedLine = "[-----] Access denied.";

// The numbered lines of a text file for the preview (CR LF, LF and CR end lines alike), at most
// maxLines of them and none that begins after maxBytes bytes: a longer file ends with the
// truncation line and is not read further; so does a line longer than a data file's line may be,
// cut there. False when the file cannot be opened or read, or is no regular file.
bool PreviewLines(const std::string& path, std::int64_t maxLines, std::vector<std::string>& lines,
                  std::int64_t maxBytes = PreviewByteLimit);

}  // namespace kv
