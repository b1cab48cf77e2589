/*
 * Tests what leaves the program as text: grids and memos saved to files, replacements inside a
 * memo, fixed-width listings and the desktop launcher. Files are written into temporary folders
 * and read back byte by byte, so line ends and blanks count. The replacement routine is measured
 * against a slow reference that searches the whole text again after each step. The launcher tests
 * redirect the home and configuration variables before calling anything and put them back
 * afterwards, since these belong to the whole process and would otherwise reach later tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kv_core.h"
#include "kv_text.h"
#include "file_test_support.h"
#include "rm_export.h"

using namespace kv;
namespace fs = std::filesystem;
using kv::filetest::ReadBytes;
using kv::filetest::TempFolder;

namespace {

// Splits the exported lines back into cells: every line is " " + cell + " " + cell + " " ...
std::vector<std::vector<std::string>> ParseGridText(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    // Works only for cells without blanks, because a blank is the separator. An empty cell still
    // survives, as nothing between two blanks.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.front(), ' ');
        EXPECT_EQ(line.back(), ' ');
        std::vector<std::string> cells;
        // Skips the leading blank. In \" a1 b1 \" the cells start at 1 and 4, and the blank after
        // the last one ends the loop at 7.
        std::size_t p = 1;
        while (p < line.size()) {
            const std::size_t q = line.find(' ', p);
            cells.push_back(line.substr(p, q - p));
            p = q + 1;
        }
        rows.push_back(cells);
        start = end + 2;
    }
    return rows;
}

MemoryGrid SampleGrid()
{
    MemoryGrid grid(3, 3);
    // The letter names the column and the digit the row, so b2 is column 1, row 2, and a swapped
    // index shows in the text.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid.SetCell(c, r, std::string(1, static_cast<char>('a' + c)) + std::to_string(r));
    return grid;
}

// Records the pane's visibility whenever text is replaced.
class WatchedPane : public MemoryTextPane {
public:
    void ReplaceSelection(const std::string& text) override
    {
        // Once set the flag stays set, so a single replacement in a visible pane is enough to be
        // noticed at the end.
        visibleWhileReplacing = visibleWhileReplacing || IsVisible();
        ++replacements;
        // Passes the call on, so the text really changes and the results can be checked with the
        // same object.
        MemoryTextPane::ReplaceSelection(text);
    }
    bool visibleWhileReplacing = false;
    int replacements = 0;
};

// The plain form of the replacement loop, reading the whole text again after every replacement.
std::int32_t ReplaceByRereading(ITextPane& memo, const std::string& oldText, const std::string& newText)
{
    std::int32_t count = 0;
    std::size_t last = 0;
    // An empty search text is found at position 0 again and again, so it is answered before the
    // loop.
    if (oldText.empty()) return 0;
    while (true) {
        const std::size_t p = memo.Text().find(oldText);
        if (p == std::string::npos) break;
        // Ends the run when a match starts before the end of the last insertion. With \"aa\" and
        // \"a\" to \"ab\" the text becomes \"aba\", the next match is at 0, below 0 + 2, and one
        // replacement is counted. Without this the inserted \"a\" would be replaced for ever.
        if (count > 0 && p < last + newText.size()) break;
        memo.Select(static_cast<int>(p), static_cast<int>(oldText.size()));
        memo.ReplaceSelection(newText);
        ++count;
        last = p;
    }
    return count;
}

}  // namespace

// ---- Grid export ---------------------------------------------------------------------------------

TEST(SaveGridAsText, RowsAndColumnsChosenAndLayout)
{
    TempFolder tmp;
    const MemoryGrid grid = SampleGrid();
    // The first flag stands for row 0 and the second for column 0: here the heading row is left
    // out and the first column kept.
    ASSERT_TRUE(SaveGridAsText(grid, false, true, tmp.File("g.txt")));
    EXPECT_EQ(ReadBytes(tmp.File("g.txt")), " a1 b1 c1 \r\n a2 b2 c2 \r\n");

    struct Case { bool row0, col0; std::string text; };
    for (const Case& c : {Case{true, true, " a0 b0 c0 \r\n a1 b1 c1 \r\n a2 b2 c2 \r\n"},
                          Case{true, false, " b0 c0 \r\n b1 c1 \r\n b2 c2 \r\n"},
                          Case{false, false, " b1 c1 \r\n b2 c2 \r\n"}}) {
        // The last two texts are shorter than the one before them, so a file that was not emptied
        // first would keep an old tail.
        ASSERT_TRUE(SaveGridAsText(grid, c.row0, c.col0, tmp.File("g.txt")));  // overwrites
        EXPECT_EQ(ReadBytes(tmp.File("g.txt")), c.text) << c.row0 << c.col0;
    }
}

TEST(SaveGridAsText, RoundTripThroughAFile)
{
    TempFolder tmp;
    MemoryGrid grid(6, 40);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 6; ++c) grid.SetCell(c, r, r == 7 && c == 3 ? "" : std::to_string(r * 10 + c) + ".5");
    ASSERT_TRUE(SaveGridAsText(grid, true, true, tmp.File("grid.txt")));
    const std::string text = ReadBytes(tmp.File("grid.txt"));
    EXPECT_NE(text.find(" 72.5  74.5 "), std::string::npos);  // the empty cell: two blanks in a row
    const auto rows = ParseGridText(text);
    ASSERT_EQ(rows.size(), 40u);
    for (int r = 0; r < 40; ++r) {
        ASSERT_EQ(rows[static_cast<std::size_t>(r)].size(), 6u) << r;
        for (int c = 0; c < 6; ++c) EXPECT_EQ(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], grid.Cell(c, r));
    }
}

TEST(SaveGridAsText, WriteFailuresAreReported)
{
    TempFolder tmp;
    const MemoryGrid grid = SampleGrid();
    // The export must neither succeed nor create the folder it lacks.
    EXPECT_FALSE(SaveGridAsText(grid, true, true, tmp.File("missing/g.txt")));
    EXPECT_FALSE(fs::exists(tmp.Path() / "missing"));
    EXPECT_FALSE(SaveGridAsText(grid, true, true, tmp.Path().string()));  // a folder
    // This Linux device can be opened but refuses written data for lack of space. A short text may
    // sit in the stream's buffer until it is flushed, so the result has to be taken after that
    // point.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(SaveGridAsText(grid, true, true, "/dev/full"));
    }
    // The failures leave nothing pending: the next export works.
    EXPECT_TRUE(SaveGridAsText(grid, true, true, tmp.File("g.txt")));
}

// ---- Memo export ---------------------------------------------------------------------------------

TEST(SaveStringsAsText, RoundTripThroughAFile)
{
    TempFolder tmp;
    MemoryTextPane memo;
    // The empty line and the blanks around the third line must come back unchanged; nothing is
    // trimmed on the way.
    memo.Append("first line\n\n   third line   \nlast");
    ASSERT_TRUE(SaveStringsAsText(memo, tmp.File("m.lst")));
    const std::string text = ReadBytes(tmp.File("m.lst"));
    EXPECT_EQ(text, "first line\r\n\r\n   third line   \r\nlast\r\n");
    MemoryTextPane back;
    // In the file each line is closed by CR LF, while the memo's text has breaks only between
    // lines, so the final pair is cut off first.
    back.SetText(text.substr(0, text.size() - 2));
    EXPECT_EQ(back.Lines(), memo.Lines());
}

TEST(SaveStringsAsText, EmptyMemoWritesNoFileAndFailuresAreReported)
{
    TempFolder tmp;
    MemoryTextPane empty;
    EXPECT_TRUE(SaveStringsAsText(empty, tmp.File("none.lst")));
    EXPECT_FALSE(fs::exists(tmp.File("none.lst")));
    // Nothing is written for an empty memo, so even a folder that does not exist is no failure.
    EXPECT_TRUE(SaveStringsAsText(empty, tmp.File("missing/none.lst")));

    MemoryTextPane memo;
    memo.Append("x");
    // With one line to write the same path does fail.
    EXPECT_FALSE(SaveStringsAsText(memo, tmp.File("missing/m.lst")));
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(SaveStringsAsText(memo, "/dev/full"));
    }
}

// ---- Memo replacements ---------------------------------------------------------------------------

TEST(ReplaceDotsWithCommas, EveryDotBecomesACommaWhileTheMemoIsHidden)
{
    WatchedPane memo;
    memo.Append("Values 1.5 and\n2.25.");
    // The memo is already hidden when the call begins, yet it is visible at the end: the routine
    // shows it in the end whatever it found.
    memo.SetVisible(false);
    EXPECT_EQ(ReplaceDotsWithCommas(memo), 3);
    EXPECT_EQ(memo.Text(), "Values 1,5 and\r\n2,25,");
    EXPECT_FALSE(memo.visibleWhileReplacing);
    // One replacement for each dot, not one exchange of the whole text.
    EXPECT_EQ(memo.replacements, 3);
    EXPECT_TRUE(memo.IsVisible());

    MemoryTextPane none;
    none.Append("no points here");
    // The memo must be shown again even when there was nothing to replace.
    EXPECT_EQ(ReplaceDotsWithCommas(none), 0);
    EXPECT_EQ(none.Text(), "no points here");
    EXPECT_TRUE(none.IsVisible());
}

TEST(ReplaceInMemo, Cases)
{
    struct Case { std::string text, oldText, newText, result; std::int32_t count; };
    // Texts are given with LF but the memo holds CR LF, so a search for CR LF matches and an
    // inserted LF becomes two characters. In \"aab\" the match at 1 leaves \"ab\", whose match at
    // 0 lies before the insertion's end at 2 and stops the run.
    const Case cases[] = {
        {"aa", "a", "ab", "aba", 1},          // the second "a" starts inside the inserted text
        {"xx", "x", "y", "yy", 2},
        {"a", "a", "bcd", "bcd", 1},
        {"abc", "", "x", "abc", 0},
        {"Aa", "a", "b", "Ab", 1},            // case-sensitive
        {"aab", "ab", "b", "ab", 1},          // a new occurrence before the insertion ends the run
        {"one.two.three", ".", "", "onetwothree", 2},
        {"x\nyx\nx", "x", "zz", "zz\r\nyzz\r\nzz", 3},
        {"a;b;c", ";", "\n", "a\r\nb\r\nc", 2},
        {"a\nb", "\r\n", " ", "a b", 1},
    };
    for (const Case& c : cases) {
        WatchedPane memo;
        memo.Append(c.text);
        EXPECT_EQ(ReplaceInMemo(memo, c.oldText, c.newText), c.count) << c.text << " / " << c.oldText;
        EXPECT_EQ(memo.Text(), c.result) << c.text << " / " << c.oldText;
        EXPECT_FALSE(memo.visibleWhileReplacing);
        EXPECT_TRUE(memo.IsVisible());
    }
}

TEST(ReplaceInMemo, SameAsReadingTheTextAgainAfterEveryReplacement)
{
    // Every text of up to six letters over {a, b}, with short search and replacement texts.
    const std::vector<std::string> olds = {"a", "b", "ab", "ba", "aa", "aba"};
    const std::vector<std::string> news = {"", "a", "b", "ab", "ba", "bb", "aab", "bab"};
    // There are 127 such texts; with 6 search and 8 replacement texts that makes 6096 comparisons.
    for (int length = 0; length <= 6; ++length)
        for (int bits = 0; bits < (1 << length); ++bits) {
            std::string text;
            // Bit k of the number chooses letter k, so length 3 with bits 5 spells \"bab\".
            for (int k = 0; k < length; ++k) text += (bits >> k & 1) ? 'b' : 'a';
            for (const std::string& o : olds)
                for (const std::string& n : news) {
                    MemoryTextPane fast;
                    MemoryTextPane slow;
                    fast.SetText(text);
                    slow.SetText(text);
                    const std::int32_t count = ReplaceInMemo(fast, o, n);
                    // The count is compared before the text, since two different runs could end in
                    // the same text.
                    ASSERT_EQ(count, ReplaceByRereading(slow, o, n)) << text << " " << o << "->" << n;
                    ASSERT_EQ(fast.Text(), slow.Text()) << text << " " << o << "->" << n;
                }
        }
}

// ---- Fixed-width listings ------------------------------------------------------------------------

TEST(ListMatrix, FramedRowsWithRowAndColumnZero)
{
    TItemMatrix m{};
    // Row and column 0 belong to the listing, so this count appears as an ordinary value, and
    // cells not set here print as zeros.
    m[0][0] = 2;
    m[1][1] = 1.5L;
    m[1][2] = -0.25L;
    m[2][1] = MissingValue;
    m[2][2] = 12.34565L;
    MemoryTextPane memo;
    memo.Append("before");
    ListMatrix(m, 2, 2, 8, 4, memo, ',');
    // The line already there, an empty one, the rows 0 to 2 and a closing empty one.
    ASSERT_EQ(memo.LineCount(), 1 + 5);
    EXPECT_EQ(memo.Line(1), "");
    EXPECT_EQ(memo.Line(2), "     0:   2.0000,  0.0000,  0.0000,");
    EXPECT_EQ(memo.Line(3), "     1:   0.0000,  1.5000, -0.2500,");
    EXPECT_EQ(memo.Line(4).substr(0, 8), "     2: ");
    // The missing marker prints as a dot at the right edge of its field. The two compared fields
    // take 8 characters and a comma each, 18 in all; the third value, halfway between two
    // roundings, is outside them.
    EXPECT_EQ(memo.Line(4).substr(8, 18), "  0.0000,       .,");
    EXPECT_EQ(memo.Line(5), "");
}

TEST(FormatVector, ValuesOrTheLengthError)
{
    CheckedArray<long double, 0, 50> v{};
    v[0] = 3;
    v[1] = 1.5L;
    v[2] = -2.25L;
    v[3] = 10;
    const TExtVector ext = v;
    // A length of -1 takes the count from element 0, here 3. Other lengths below 1 give an empty
    // text, as the cases further down show.
    EXPECT_EQ(FormatVector(ext, -1, 8, 3), "   1.500  -2.250  10.000");
    EXPECT_EQ(FormatVector(ext, 2, 8, 4), "  1.5000 -2.2500");
    EXPECT_EQ(FormatVector(ext, 0, 8, 3), "");
    EXPECT_EQ(FormatVector(ext, -5, 8, 3), "");
    EXPECT_EQ(FormatVector(ext, 60, 8, 3), "Error: Vector length exceeded: n = 60, l = 51");
    // The limit is the number of elements, counting element 0, so 50 is the longest list and 51
    // already an error.
    EXPECT_EQ(FormatVector(ext, 51, 8, 3), "Error: Vector length exceeded: n = 51, l = 51");
    // Fifty values at eight characters each; the unset ones print as zeros.
    EXPECT_EQ(FormatVector(ext, 50, 8, 3).size(), 400u);
}

// ---- Desktop launcher ----------------------------------------------------------------------------

namespace {

// Points HOME and XDG_CONFIG_HOME at a temporary folder for one test and restores them after.
class DesktopEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both values must be saved before either variable is changed. This runs anew for each
        // test, with a fresh temporary folder.
        Save("HOME", home_);
        Save("XDG_CONFIG_HOME", config_);
        setenv("HOME", tmp_.Path().c_str(), 1);
        // Without this variable the configuration is looked for in .config under the home folder,
        // which now is the temporary one.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        Restore("HOME", home_);
        Restore("XDG_CONFIG_HOME", config_);
    }
    static void Save(const char* name, std::optional<std::string>& slot)
    {
        // An unset variable leaves the slot empty, which is different from a variable set to an
        // empty text.
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& slot)
    {
        // A variable that did not exist before is removed again rather than set to nothing.
        if (slot) setenv(name, slot->c_str(), 1);
        else unsetenv(name);
    }
    static void WriteText(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        // Binary mode keeps CR LF as given. The temporary stream is closed at the end of the
        // statement, so the file is complete when the launcher code reads it.
        std::ofstream(file, std::ios::binary) << text;
    }

    TempFolder tmp_;
    std::optional<std::string> home_, config_;
};

}  // namespace

TEST_F(DesktopEnvironment, LauncherStartsThisProgramInItsFolder)
{
    // No configuration file exists in this test, so the folder named Desktop under the home folder
    // is the one expected.
    fs::create_directories(tmp_.Path() / "Desktop");
    ASSERT_TRUE(CreateDesktopLink());
    const fs::path link = tmp_.Path() / "Desktop" / "Kastelvorn.desktop";
    const std::string text = ReadBytes(link);
    // Linux keeps a link here to the running executable, which during the test is the test program
    // itself.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Kastelvorn\n"), std::string::npos);
    // The quotes keep a program path with blanks in one piece.
    EXPECT_NE(text.find("\nExec=\"" + self.string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + self.parent_path().string() + "\n"), std::string::npos) << text;
    // A launcher file has plain LF line ends, unlike the text exports above.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Some desktops start a launcher only if its owner may execute it.
    EXPECT_NE(fs::status(link).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(DesktopEnvironment, DesktopFolderFromTheUserDirectories)
{
    WriteText(tmp_.Path() / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    fs::create_directories(tmp_.Path() / "Schreibtisch");
    // Both folders exist, so finding the launcher in the configured one and not here shows that
    // the configuration wins.
    fs::create_directories(tmp_.Path() / "Desktop");
    ASSERT_TRUE(CreateDesktopLink());
    EXPECT_TRUE(fs::exists(tmp_.Path() / "Schreibtisch" / "Kastelvorn.desktop"));
    EXPECT_FALSE(fs::exists(tmp_.Path() / "Desktop" / "Kastelvorn.desktop"));

    // An absolute path in a configuration folder named by XDG_CONFIG_HOME.
    const fs::path elsewhere = tmp_.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The value has no home variable in it and the line ends in CR LF, so the CR must not become
    // part of the folder name.
    WriteText(tmp_.Path() / "cfg" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + elsewhere.string() + "\"\r\n");
    // The earlier configuration is still in place under the home folder; this variable has to take
    // precedence over it.
    setenv("XDG_CONFIG_HOME", (tmp_.Path() / "cfg").c_str(), 1);
    ASSERT_TRUE(CreateDesktopLink());
    EXPECT_TRUE(fs::exists(elsewhere / "Kastelvorn.desktop"));
}

TEST_F(DesktopEnvironment, FailuresGiveFalse)
{
    EXPECT_FALSE(CreateDesktopLink());  // no desktop folder
    WriteText(tmp_.Path() / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/gone\"\n");
    // An existing default folder must not stand in for a configured one that is missing.
    fs::create_directories(tmp_.Path() / "Desktop");
    EXPECT_FALSE(CreateDesktopLink());  // the configured folder does not exist
    // Creates the configured folder too, so the only obstacle left is a folder that bears the
    // launcher's own name.
    fs::create_directories(tmp_.Path() / "gone" / "Kastelvorn.desktop");
    EXPECT_FALSE(CreateDesktopLink());  // a folder where the launcher should go
    // The configuration variable is unset as well, so no starting point for the search remains.
    unsetenv("HOME");
    EXPECT_FALSE(CreateDesktopLink());
}
