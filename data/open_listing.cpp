/*
 * Reads a folder into the rows of a file list and a text file into numbered preview lines.
 * ListFolder gathers the entries first and then walks them twice, which puts folders before files
 * while each group keeps its order; only files pass through the mask, the size text and the SPSS
 * counter. PreviewLines takes single bytes from a stream and builds lines until the file ends or a
 * cap is reached. Nothing is kept between calls.
 */
#include "open_listing.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "rm_format.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string TwoDigits(int v) { return FormatIntZeroPad(v, 2); }

// "2024-03-05", and with the time "2024-03-05 14:07:09", in local time.
std::string StampText(std::time_t moment, bool withTime)
{
    std::tm t{};
    if (::localtime_r(&moment, &t) == nullptr) return "";
    // tm counts years from 1900 and months from 0: 124 and 2 give "2024-03".
    std::string text = FormatIntZeroPad(t.tm_year + 1900, 4) + "-" + TwoDigits(t.tm_mon + 1) + "-" + TwoDigits(t.tm_mday);
    if (withTime) text += " " + TwoDigits(t.tm_hour) + ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec);
    return text;
}

// Matches by backtracking: a star tries the remaining mask at each later position of the name, the
// end included, so it can also stand for nothing. For "a.sav" and "*.sav" the rest ".sav" fails at
// "a" and fits one step further.
bool GlobMatch(const char* name, const char* mask)
{
    for (; *mask != '\0'; ++mask, ++name) {
        if (*mask == '*') {
            while (mask[1] == '*') ++mask;
            for (const char* rest = name;; ++rest) {
                if (GlobMatch(rest, mask + 1)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    return *name == '\0';
}

}  // namespace

std::string ListSizeText(std::uint64_t bytes, int unit)
{
    static const char* const letters[] = {"B", "K", "M", "G"};
    // An unknown unit falls back to kilobytes, which also keeps the index within letters. 1536
    // bytes in unit 1 are divided once and show as 1.50K.
    const int u = unit >= 0 && unit <= 3 ? unit : 1;
    long double value = static_cast<long double>(bytes);
    for (int i = 0; i < u; ++i) value /= 1024.0L;
    return FormatExt(value, 8, 2) + letters[u];
}

std::string FolderSummaryText(std::int64_t files, std::int64_t bytes)
{
    return "  " + IntText(files) + " files, " + FormatExt(static_cast<long double>(bytes) / 1048576.0L, 5, 2) + " MB";
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    // Decided before the pattern match, in which "*.*" would demand a dot and drop a name such as
    // README.
    if (mask == "*.*" || mask == "*") return true;
    return GlobMatch(name.c_str(), mask.c_str());
}

// The length test has to come first: for a shorter name size() - 4 would wrap round and compare
// would throw.
bool IsSavName(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".sav") == 0; }

TFolderListing ListFolder(const std::string& folder, const std::string& mask, int unit, const TSavCounter& counter)
{
    struct TEntry {
        std::string Name;
        bool Folder = false;
        std::uint64_t Size = 0;
        std::time_t Changed = 0;
    };
    std::vector<TEntry> entries;
    std::error_code ec;
    // With the error code nothing is thrown here: a folder that cannot be opened gives an empty
    // listing, and an error on the way ends the loop with the entries read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        TEntry e;
        e.Name = it->path().filename().string();
        if (e.Name == "." || e.Name == "..") continue;
        struct stat st {};
        const std::string path = it->path().string();
        // A link counts as what it leads to; a broken one as a file of no bytes.
        if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
            e.Folder = S_ISDIR(st.st_mode);
            // Only a regular file's st_size counts content; for a link read by lstat it is the
            // length of the target's path.
            e.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
            e.Changed = st.st_mtime;
        }
        entries.push_back(std::move(e));
    }
    TFolderListing listing;
    for (const TEntry& e : entries)
        if (e.Folder) listing.Rows.push_back({"[" + e.Name + "]", "<DIR>", " " + StampText(e.Changed, false), "", ""});
    for (const TEntry& e : entries) {
        if (e.Folder || !MatchesMask(e.Name, mask)) continue;
        TListRow row{e.Name, ListSizeText(e.Size, unit), StampText(e.Changed, true), "-", "-"};
        if (IsSavName(e.Name)) {
            std::int32_t variables = 0;
            std::int32_t cases = 0;
            // An empty counter is tested first, since calling it would throw; the counts then show
            // as "?", as for a file it cannot read.
            if (counter && counter(e.Name, variables, cases)) {
                row[3] = " " + IntText(variables);
                row[4] = " " + IntText(cases);
            } else {
                row[3] = row[4] = "?";
            }
        }
        listing.Rows.push_back(std::move(row));
        ++listing.FileCount;
        listing.ByteTotal += static_cast<std::int64_t>(e.Size);
    }
    return listing;
}

std::string NumberedLine(std::int64_t number, const std::string& line)
{
    return "[" + PadLeftZero(IntText(number), 5) + "] " + line;
}

bool PreviewLines(const std::string& path, std::int64_t maxLines, std::vector<std::string>& lines,
                  std::int64_t maxBytes)
{
    lines.clear();
    TByteStream in;
    if (in.Open(path) != TFileStatus::Read) return false;
    std::string line;
    bool pending = false;         // a line has begun and not ended
    std::int64_t consumed = 0;    // bytes read
    std::int64_t lineStart = 0;   // where the current line began
    // Adds the line unless a cap leaves it out; false when the preview ends.
    auto finish = [&]() -> bool {
        // The caps are tested only when a further line is finished, so a file of exactly maxLines
        // lines gets no truncation line. A line that begins before maxBytes is shown even if it
        // runs past it.
        if (static_cast<std::int64_t>(lines.size()) >= maxLines || lineStart >= maxBytes) {
            lines.emplace_back(PreviewTruncatedLine);
            return false;
        }
        lines.push_back(NumberedLine(static_cast<std::int64_t>(lines.size()) + 1, line));
        line.clear();
        pending = false;
        return true;
    };
    bool afterCr = false;
    for (int c = in.Next(); c != EndOfText; c = in.Next()) {
        ++consumed;
        // The LF of a CR LF pair ends no second line but moves the start of the next: in "a\r\nb"
        // the CR sets lineStart to 2 and the LF to 3.
        if (c == '\n' && afterCr) {
            afterCr = false;
            lineStart = consumed;
            continue;
        }
        afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            // A preview ended by a cap is still a success.
            if (!finish()) return true;
            lineStart = consumed;
        } else if (static_cast<std::int64_t>(line.size()) >= MaxTextLineLength) {
            // A line longer than any data file's is shown as far as it may go, and ends the preview.
            if (finish()) lines.emplace_back(PreviewTruncatedLine);
            return true;
        } else {
            line += static_cast<char>(c);
            pending = true;
        }
    }
    // The loop also ends on a read error, so this must be asked before the last line is added; the
    // lines gathered until then stay in the vector.
    if (in.Failed()) return false;
    // A last line without a line end is added here; after a final line end nothing is pending, so
    // "a\n" gives one line and not two.
    if (pending) finish();
    return true;
}

}  // namespace kv
