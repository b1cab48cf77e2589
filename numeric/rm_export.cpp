/*
 * Turns grids, text panes, matrices and vectors into plain text, edits pane text in place, and
 * installs a desktop launcher. File output goes through the whole-file writers, and failure comes
 * back as false. The replace functions hide the pane, change it through its selection and show it
 * again, so positions in the copied text must keep matching the pane. The launcher code finds the
 * running executable and the user's desktop folder, escapes both paths for the entry format,
 * writes the entry and then marks it executable.
 */
#include "rm_export.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "kv_file.h"
#include "rm_format.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// ---- Desktop launcher ---------------------------------------------------------------------------

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: "$HOME/..." or an absolute path in quotes.
fs::path DesktopFolderFromUserDirs(const fs::path& userDirs, const std::string& home)
{
    std::ifstream in(userDirs, std::ios::binary);
    if (!in) return {};
    const std::string key = "XDG_DESKTOP_DIR";
    std::string line;
    // Stays empty when no line qualifies, which makes the caller fall back. The loop does not stop
    // at a match, so the last valid assignment wins.
    fs::path found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line.compare(p, key.size(), key) != 0) continue;
        p = line.find_first_not_of(" \t", p + key.size());
        // The key was compared only as a prefix; demanding "=" next rejects longer names such as
        // XDG_DESKTOP_DIRS.
        if (p == std::string::npos || line[p] != '=') continue;
        p = line.find_first_not_of(" \t", p + 1);
        if (p == std::string::npos || line[p] != '"') continue;
        std::string value;
        bool closed = false;
        for (++p; p < line.size(); ++p) {
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (line[p] == '\\' && p + 1 < line.size()) {
                value += line[++p];
            } else if (line[p] == '"') {
                closed = true;
                break;
            } else {
                value += line[p];
            }
        }
        if (!closed) continue;
        const std::string homeVar = "$HOME";
        // The name must end here or at a slash, so "$HOMEX/a" is not expanded. With home
        // "/home/u", "$HOME/Desk" becomes "/home/u/Desk". Relative values match neither branch and
        // are ignored.
        if (value.compare(0, homeVar.size(), homeVar) == 0 &&
            (value.size() == homeVar.size() || value[homeVar.size()] == '/'))
            found = fs::path(home + value.substr(homeVar.size()));
        else if (!value.empty() && value[0] == '/')
            found = fs::path(value);
    }
    return found;
}

fs::path DesktopFolder(const std::string& home)
{
    fs::path config;
    const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative setting is passed over in favour of the .config folder under
    // home.
    if (xdgConfig != nullptr && xdgConfig[0] == '/')
        config = xdgConfig;
    else
        config = fs::path(home) / ".config";
    fs::path desktop = DesktopFolderFromUserDirs(config / "user-dirs.dirs", home);
    if (desktop.empty()) desktop = fs::path(home) / "Desktop";
    return desktop;
}

// Escapes of a string value in a desktop entry.
std::string DesktopStringValue(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // Blanks after the "=" of an entry are skipped by its readers, so a leading one
            // survives only as an escape.
            out += i == 0 ? "\\s" : " ";
            break;
        default: out += c;
        }
    }
    return out;
}

// The program as the one quoted argument of an Exec line; "%" would start a field code.
std::string DesktopExecValue(const std::string& program)
{
    // Two layers of escaping, in this order: first the quoting of the argument, then the string
    // escapes of the entry, which double each backslash again. A "$" in the path thus ends up
    // behind two backslashes, and a single backslash becomes four.
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    quoted += '"';
    return DesktopStringValue(quoted);
}

}  // namespace

bool SaveGridAsText(const IGrid& grid, bool withRow0, bool withColumn0, const std::string& fileName)
{
    TAtomicFile file(fileName);
    const int firstRow = withRow0 ? 0 : 1;
    const int firstCol = withColumn0 ? 0 : 1;
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    std::string line;
    // A failed write ends the loop early; Commit then decides the result for the caller.
    for (int r = firstRow; r < rows && file.Ok(); ++r) {
        line = " ";
        for (int q = firstCol; q < cols; ++q) {
            // Cell takes the column first, then the row.
            line += grid.Cell(q, r);
            line += ' ';
        }
        line += "\r\n";
        file.Write(line);
    }
    return file.Commit();
}

bool SaveStringsAsText(const ITextPane& memo, const std::string& fileName, std::string* error)
{
    // Returns before any file is touched, so an older file of that name keeps its content and
    // *error is not set.
    if (memo.LineCount() == 0) return true;
    // The pane's text already joins its lines with CR LF.
    return WriteFileWhole(fileName, memo.Text() + "\r\n", error);
}

std::int32_t ReplaceDotsWithCommas(ITextPane& memo)
{
    memo.SetVisible(false);
    std::int32_t count = 0;
    // A comma in place of a dot moves no other character, so the positions found once stay valid.
    const std::string text = memo.Text();
    for (std::size_t p = text.find('.'); p != std::string::npos; p = text.find('.', p + 1)) {
        memo.Select(ToInt32(static_cast<std::int64_t>(p)), 1);
        memo.ReplaceSelection(",");
        count = AddInt32(count, 1);
    }
    memo.SetVisible(true);
    return count;
}

std::int32_t ReplaceInMemo(ITextPane& memo, const std::string& oldText, const std::string& newText)
{
    memo.SetVisible(false);
    std::int32_t count = 0;
    if (!oldText.empty()) {
        // Line breaks may come back from the pane in another form, so then the text is read again
        // after every replacement; otherwise our copy follows the pane's text exactly.
        const bool reread = HasLineBreak(oldText) || HasLineBreak(newText);
        std::string text = memo.Text();
        std::size_t from = 0;
        std::size_t last = 0;
        while (true) {
            const std::size_t p = text.find(oldText, from);
            if (p == std::string::npos) break;
            // Ends the whole run, not just this match. Replacing "a" by "aa" in "a b a" finds
            // position 0 again, below 0 + 2, and stops with a count of 1. Deleting "ab" from
            // "aabb" leaves "ab" at position 0, before the last position 1, and also stops after
            // one.
            if (count > 0 && p < last + newText.size()) break;
            memo.Select(ToInt32(static_cast<std::int64_t>(p)), ToInt32(static_cast<std::int64_t>(oldText.size())));
            memo.ReplaceSelection(newText);
            count = AddInt32(count, 1);
            last = p;
            if (reread) {
                text = memo.Text();
                // Searching from the start is needed because the reread text may have shifted; a
                // match before the last insertion then meets the stop test above.
                from = 0;
            } else {
                // Repeats the pane's edit on the copy, so that the next position found is valid in
                // both.
                text.replace(p, oldText.size(), newText);
                // An earlier occurrence can only be one that reaches into the inserted text.
                from = p >= oldText.size() - 1 ? p - (oldText.size() - 1) : 0;
            }
        }
    }
    memo.SetVisible(true);
    return count;
}

void ListMatrix(const TItemMatrix& M, std::int32_t rows, std::int32_t cols, std::int32_t width,
                std::int32_t decimals, ITextPane& memo, char separator)
{
    // The listing is collected here and reaches the pane in a single Append.
    std::string entry;
    for (std::int32_t r = 0; r <= rows; ++r) {
        // The break comes before each row, so the first one makes the empty line in front. Both
        // loops include their upper bound: rows = 2 lists three rows, and M must reach that far.
        entry += '\n';
        entry += FormatInt(6, r) + ": ";
        for (std::int32_t q = 0; q <= cols; ++q) {
            entry += FormatExt(M[r][q], width, decimals);
            entry += separator;
        }
    }
    entry += '\n';
    memo.Append(entry);
}

std::string FormatVector(TExtVector v, std::int32_t n, std::int32_t width, std::int32_t decimals)
{
    // Only -1 asks for the stored count. Another negative n passes the length test and yields an
    // empty text, because the loop never runs.
    if (n == -1) n = TruncToInt32(v[0]);
    if (n > v.HighIndex())
        return "Error: Vector length exceeded: n = " + IntText(n) + ", l = " + IntText(v.Size());
    std::string text;
    for (std::int32_t i = 1; i <= n; ++i) text += FormatExt(v[i], width, decimals);
    return text;
}

bool CreateDesktopLink()
{
    // The error_code overloads report file system errors, but building paths and strings can still
    // throw; the handler turns that into false as well.
    try {
        std::error_code ec;
        // On Linux this link names the running executable, whatever the working directory or the
        // way it was started.
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        if (ec || program.empty()) return false;
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return false;
        const fs::path desktop = DesktopFolder(home);
        // The desktop folder is not created when it does not exist.
        if (!fs::is_directory(desktop, ec)) return false;

        // Exec is parsed as a command line and needs the quoted form; Path is a plain string
        // value, where quotes would become part of the folder name.
        const std::string content = "[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Version=1.0\n"
                                    "Name=Kastelvorn\n"
                                    "Exec=" + DesktopExecValue(program.string()) + "\n"
                                    "Path=" + DesktopStringValue(program.parent_path().string()) + "\n"
                                    "Terminal=false\n";
        const fs::path link = desktop / "Kastelvorn.desktop";
        if (!WriteFileWhole(link.string(), content)) return false;
        // Desktops start only launchers that are marked executable.
        fs::permissions(link,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        ec);
        // False here means the mode could not be set; the launcher file itself has been written by
        // then and stays.
        return !ec;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kv
