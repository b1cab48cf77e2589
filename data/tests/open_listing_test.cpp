// The texts of the open dialog's list and the bounded text preview.
#include <gtest/gtest.h>

#include "open_listing.h"
#include "spss_test_support.h"

namespace kv {
namespace {

TEST(OpenListingTexts, SizesInEachUnitAndTheSummary)
{
    struct TCase {
        std::uint64_t Bytes;
        int Unit;
        const char* Text;
    };
    const TCase cases[] = {
        {0, 0, "    0.00B"},           {1536, 0, " 1536.00B"},         {1536, 1, "    1.50K"},
        {1536, 2, "    0.00M"},        {5ULL << 30, 3, "    5.00G"},    {5ULL << 30, 2, " 5120.00M"},
        // Beyond 32 bits the size still counts whole.
        {(1ULL << 32) + 512, 0, "4294967808.00B"}, {99999999999ULL, 1, "97656250.00K"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ListSizeText(c.Bytes, c.Unit), c.Text) << c.Bytes << " " << c.Unit;
    EXPECT_EQ(FolderSummaryText(0, 0), "  0 files,  0.00 MB");
    EXPECT_EQ(FolderSummaryText(3, 3145728), "  3 files,  3.00 MB");
    EXPECT_EQ(FolderSummaryText(1, 5LL << 30), "  1 files, 5120.00 MB");
    EXPECT_EQ(NumberedLine(1, "x y"), "[00001] x y");
    EXPECT_EQ(NumberedLine(123456, ""), "[123456] ");
}

TEST(OpenListingTexts, MasksIgnoreCaseAndOnlyLowerCaseSavIsSpss)
{
    struct TCase {
        const char* Name;
        const char* Mask;
        bool Matches;
    };
    const TCase cases[] = {
        {"data.sav", "*.sav", true},  {"DATA.SAV", "*.sav", true}, {"data.sav.bak", "*.sav", false},
        {"datasav", "*.sav", false},  {".sav", "*.sav", true},     {"README", "*.*", true},
        {"a.dat", "*.dat", true},     {"a.DaT", "*.dat", true},    {"a.data", "*.dat", false},
        {"x1.dat", "x?.dat", true},   {"x12.dat", "x?.dat", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " " << c.Mask;
    EXPECT_TRUE(IsSavName("a.sav"));
    for (const char* name : {"a.SAV", "a.Sav", "sav", "a.sav ", "a.savx"}) EXPECT_FALSE(IsSavName(name)) << name;
}

TEST(OpenListingPreview, LinesAreNumberedAndALongFileIsCut)
{
    spsstest::TempDir dir;
    const std::string path = dir.File("t.txt");
    spsstest::WriteBytes(path, "one\r\ntwo\nthree\rfour\r\n\r\nsix");
    std::vector<std::string> lines;
    ASSERT_TRUE(PreviewLines(path, 100, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"[00001] one", "[00002] two", "[00003] three", "[00004] four",
                                               "[00005] ", "[00006] six"}));
    ASSERT_TRUE(PreviewLines(path, 6, lines));
    EXPECT_EQ(lines.size(), 6u);
    ASSERT_TRUE(PreviewLines(path, 3, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"[00001] one", "[00002] two", "[00003] three", PreviewTruncatedLine}));
    spsstest::WriteBytes(path, "");
    ASSERT_TRUE(PreviewLines(path, 3, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(PreviewLines(dir.File("none.txt"), 3, lines));
}

TEST(OpenListingPreview, LongLinesAndLargeFilesAreCutAndDevicesNotRead)
{
    spsstest::TempDir dir;
    const std::string path = dir.File("t.txt");
    const std::string note = PreviewTruncatedLine;
    std::vector<std::string> lines;
    // A line is shown up to the longest a data file's may be; the preview ends there.
    const std::string longest(static_cast<std::size_t>(MaxTextLineLength), 'x');
    spsstest::WriteBytes(path, "one\r\n" + longest + "y\r\nthree\r\n");
    ASSERT_TRUE(PreviewLines(path, 100, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"[00001] one", "[00002] " + longest, note}));
    spsstest::WriteBytes(path, longest + "\r\nzwei");
    ASSERT_TRUE(PreviewLines(path, 100, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"[00001] " + longest, "[00002] zwei"}));
    // No line that begins after the bytes allowed.
    spsstest::WriteBytes(path, "one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(PreviewLines(path, 100, lines, 10));
    EXPECT_EQ(lines, (std::vector<std::string>{"[00001] one", "[00002] two", note}));
    ASSERT_TRUE(PreviewLines(path, 100, lines, 11));
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "[00003] three");
    // /dev/zero would never end.
    EXPECT_FALSE(PreviewLines("/dev/zero", 100, lines));
    EXPECT_FALSE(PreviewLines(dir.Path(), 100, lines));
}

}  // namespace
}  // namespace kv
