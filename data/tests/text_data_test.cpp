// Text data files: the tokenizer, the number conversion, the preview lines and the reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "rm_format.h"
#include "spss_test_support.h"
#include "text_data.h"

namespace kv {
namespace {

// The separators the window uses: every character but 16 to 25, ",", "-", ".", digits, letters, "_".
TSeparatorSet Separators()
{
    TSeparatorSet set;
    set.set();
    for (int c = 0; c < 256; ++c) {
        const bool value = (c >= 16 && c <= 25) || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9')
                           || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
        if (value) set.reset(static_cast<std::size_t>(c));
    }
    return set;
}

using Strings = std::vector<std::string>;

TEST(TextTokenizer, FirstLineValuesAreRunsOfValueCharacters)
{
    const struct {
        std::string Bytes;
        Strings Values;
    } cases[] = {
        {"1 2 3 4\r\n5 6", {"1", "2", "3", "4"}},
        {" 1 2 3 4\r\n", {"1", "2", "3", "4"}},  // a blank in front changes nothing
        {"1\t2;3\n4", {"1", "2", "3"}},
        {"a,b c_d e-f 1.5\r", {"a,b", "c_d", "e-f", "1.5"}},  // a comma belongs to the value
        {"x\x10y\x19z", {"x\x10y\x19z"}},                  // control characters 16 to 25 are value characters
        {"a\x0F" "b\x1A" "c", {"a", "b", "c"}},              // 15 and 26 separate
        {"1 \xC3\xA4 2", {"1", "2"}},                       // bytes above 127 separate
        {"   \r\n1 2", {}},
        {"", {}},
        {"only", {"only"}},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstLineValues(c.Bytes, Separators()), c.Values) << c.Bytes;
}

TEST(TextTokenizer, ScannerReportsTheCharacterThatEndedEachValue)
{
    const TSeparatorSet separators = Separators();
    TValueScanner scanner("  ab;cd\r\nef", separators);
    int ending = 0;
    EXPECT_EQ(scanner.NextValue(ending), "ab");
    EXPECT_EQ(ending, ';');
    EXPECT_EQ(scanner.NextValue(ending), "cd");
    EXPECT_EQ(ending, '\r');
    EXPECT_EQ(scanner.NextChar(), '\n');
    EXPECT_EQ(scanner.NextValue(ending), "ef");
    EXPECT_EQ(ending, EndOfText);
    EXPECT_EQ(scanner.NextValue(ending), "");
    EXPECT_EQ(ending, EndOfText);
}

// ---- conversion -------------------------------------------------------------------------------

class DecimalValueTest : public ::testing::Test {
protected:
    void TearDown() override { DecimalSeparator = '.'; }
};

TEST_F(DecimalValueTest, WholeDecimalNumbersConvert)
{
    const struct {
        const char* Text;
        long double Value;
    } cases[] = {
        {"1", 1},       {"0", 0},       {"-0", 0},          {"17", 17},        {"-3", -3},
        {"1.5", 1.5L},  {"-.5", -0.5L}, {".25", 0.25L},     {"5.", 5},         {"1E2", 100},
        {"1e2", 100},   {"1E-2", 0.01L}, {"2.5e+1", 25},    {"-1.5E3", -1500}, {"0.1", 0.1L},
        {"123456789012345678", 123456789012345678.0L},
        {"1e-5000", 0},  // too small for the range: zero
    };
    for (const auto& c : cases) {
        long double value = -99;
        ASSERT_TRUE(ParseDecimalValue(c.Text, value)) << c.Text;
        EXPECT_EQ(value, c.Value) << c.Text;
    }
    // More digits than an integer holds: the nearest extended value, as the general parser gives it.
    long double value = 0;
    ASSERT_TRUE(ParseDecimalValue("12345678901234567890123", value));
    EXPECT_EQ(value, ParseFloat("12345678901234567890123"));
}

TEST_F(DecimalValueTest, AnythingElseDoesNotConvert)
{
    // std::from_chars alone would take "nan", "inf", "infinity" and the leading part of "1x".
    for (const char* text : {"", "-", ".", "-.", "nan", "NaN", "inf", "-inf", "infinity", "1x", "1,5", "NA",
                             "1.5.3", "E5", "1E", "1E+", "1e-", "--1", "1-", "_1", "+1", " 1", "1 ", "0x10",
                             "1e5000", "-1e5000"}) {
        long double value = 42;
        EXPECT_FALSE(ParseDecimalValue(text, value)) << text;
        EXPECT_EQ(value, 42) << text;
    }
}

TEST_F(DecimalValueTest, ThePointIsADotWhateverTheProgramWideSeparator)
{
    DecimalSeparator = ',';
    long double value = 0;
    ASSERT_TRUE(ParseDecimalValue("1.5", value));
    EXPECT_EQ(value, 1.5L);
    EXPECT_FALSE(ParseDecimalValue("1,5", value));
}

// ---- preview ----------------------------------------------------------------------------------

TEST(TextPreview, NotesOnLineEndsThatDoNotFitTheOption)
{
    const char* const linux = "Note: The file seems to be Linux-style - check End-of-Line (LF) option.";
    const char* const mac = "Note: The file seems to be Mac-style - check End-of-Line (CR) option.";
    const char* const windows = "Note: The file seems to be Windows-style - check End-of-Line (CR/LF) option.";
    const struct {
        std::string Bytes;
        TLineEndOption Option;
        Strings Notes;
    } cases[] = {
        {"a\nb\n", TLineEndOption::CrLf, {linux}},   {"a\nb\n", TLineEndOption::Lf, {}},
        {"a\nb\n", TLineEndOption::Cr, {linux}},     {"a\rb\r", TLineEndOption::CrLf, {mac}},
        {"a\rb\r", TLineEndOption::Cr, {}},          {"a\r\nb\r\n", TLineEndOption::CrLf, {}},
        {"a\r\nb\r\n", TLineEndOption::Lf, {windows}}, {"a\r\nb\r\n", TLineEndOption::Cr, {windows}},
        {"abc", TLineEndOption::Lf, {windows}},      // none of either counts as as many
        {"abc", TLineEndOption::CrLf, {}},           {"a\r\nb\n", TLineEndOption::CrLf, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineEndNotes(CountLineEnds(c.Bytes), c.Option), c.Notes) << c.Bytes << int(c.Option);
    const TLineEndCounts counts = CountLineEnds("a\r\nb\rc\n\n");
    EXPECT_EQ(counts.LineFeeds, 3);
    EXPECT_EQ(counts.CarriageReturns, 2);
}

TPreviewOptions TextOnly(bool crLf = true, bool header = false)
{
    TPreviewOptions o;
    o.CrLf = crLf;
    o.Header = header;
    return o;
}

TEST(TextPreview, LinesNumberedFromOneOrFromZeroWithAHeader)
{
    const TPreview plain = PreviewText("1 0\r\n0 1\r\n", Separators(), TextOnly());
    EXPECT_EQ(plain.Lines, (Strings{"[T0001] 1 0", "[T0002] 0 1"}));
    EXPECT_EQ(plain.CaseCount, 2);

    const TPreview named = PreviewText("a b\r\n1 0\r\n0 1\r\n", Separators(), TextOnly(true, true));
    EXPECT_EQ(named.Lines, (Strings{"[T0000] a b", "[T0001] 1 0", "[T0002] 0 1"}));
    EXPECT_EQ(named.CaseCount, 2);

    TPreviewOptions bare = TextOnly();
    bare.LineNumbers = false;
    EXPECT_EQ(PreviewText("1 0\r\n", Separators(), bare).Lines, Strings{"1 0"});
}

// Many programs write no line end after the last line: what follows the last line end is a line
// when it holds a value, in the preview's count and in the values read.
TEST(TextPreview, TheLastLineWithoutLineEndIsALineWhenItHoldsAValue)
{
    const Strings named{"[T0000] a b", "[T0001] 1 0", "[T0002] 0 1", "[T0003] 1 1"};
    const Strings two{"[T0001] 1 0", "[T0002] 0 1"};
    const struct {
        std::string Bytes;
        bool CrLf;
        bool Header;
        Strings Lines;
        std::int64_t Cases;
        std::vector<long double> Values;
    } cases[] = {
        {"a b\r\n1 0\r\n0 1\r\n1 1", true, true, named, 3, {1, 0, 0, 1, 1, 1}},
        {"a b\n1 0\n0 1\n1 1", false, true, named, 3, {1, 0, 0, 1, 1, 1}},
        {"a b\r1 0\r0 1\r1 1", false, true, named, 3, {1, 0, 0, 1, 1, 1}},
        {"1 0\r\n0 1\r\n", true, false, two, 2, {1, 0, 0, 1}},  // a line end at the end
        {"1 0\n0 1\n", false, false, two, 2, {1, 0, 0, 1}},
        {"1 0\r\n0 1\r\n \t;", true, false, two, 2, {1, 0, 0, 1}},  // separators alone after it
        {"1 0 1", true, false, {"[T0001] 1 0 1"}, 1, {1, 0, 1}},    // no line end at all
        {"a b", true, true, {"[T0000] a b"}, 0, {}},                // the header alone
        {" ", true, false, {}, 0, {}},
        // A Linux file read in CR/LF mode: the first character of every further line belongs to no
        // line of the viewer, but the reader reads it, the last one too.
        {"1\n0\n1", true, false, {"[T0001] 1", "[T0002] ", "[T0003] "}, 3, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const TPreview p = PreviewText(c.Bytes, Separators(), TextOnly(c.CrLf, c.Header));
        EXPECT_EQ(p.Lines, c.Lines);
        ASSERT_EQ(p.CaseCount, c.Cases);
        const auto k = static_cast<std::int32_t>(FirstLineValues(p.FirstLine, Separators()).size());
        const auto n = static_cast<std::int32_t>(c.Cases);
        const TTextValues t = ReadTextValues(c.Bytes, Separators(), c.Header, c.CrLf, n, k);
        EXPECT_EQ(t.Values, c.Values);
        EXPECT_EQ(t.Warnings, 0);
    }
}

TEST(TextPreview, ACrLfFileWithoutTheCrLfOptionCountsEveryLineEndTwice)
{
    const TPreview p = PreviewText("1 0\r\n0 1\r\n", Separators(), TextOnly(false));
    EXPECT_EQ(p.Lines, (Strings{"[T0001] 1 0", "[T0002] ", "[T0003] 0 1", "[T0004] "}));
    EXPECT_EQ(p.CaseCount, 4);
}

TEST(TextPreview, InCrLfModeTheCharacterAfterALineEndBelongsToNoLine)
{
    // A Linux file read as Windows file loses the first character of every further line.
    TPreviewOptions o = TextOnly();
    o.ShowLineEnds = true;
    const TPreview p = PreviewText("ab\ncd\nef\n", Separators(), o);
    EXPECT_EQ(p.Lines, (Strings{"[T0001] ab  <LF><?" "?>", "[T0002] d  <LF><?" "?>", "[T0003] f  <LF>"}));
    EXPECT_EQ(p.CaseCount, 3);
}

TEST(TextPreview, CodesInHexadecimalAndDecimalWithTheLineEnds)
{
    TPreviewOptions o = TextOnly();
    o.Hex = true;
    o.Dec = true;
    o.ShowLineEnds = true;
    const TPreview p = PreviewText("A1\r\n", Separators(), o);
    const std::string text = "[T0001]   A  1  <CR><LF>";
    EXPECT_EQ(p.Lines, (Strings{text, std::string(text.size(), '-'), "[H0001]  41 31  <0D><0A>",
                                "[D0001]  65 49  <13><10>", ""}));

    o.Text = false;
    o.Dec = false;
    o.ShowLineEnds = false;
    o.LineNumbers = false;
    EXPECT_EQ(PreviewText("\x7F\xFF\r\n", Separators(), o).Lines, (Strings{"------", " 7F FF", ""}));
}

// ---- reading ----------------------------------------------------------------------------------

std::string Invalid(int r, int i, const std::string& shown, const char* hex)
{
    return " ** WARNING: Invalid character at line " + FormatInt(4, r) + ", position " + FormatInt(3, i) + ": "
           + shown + " (HEX " + hex + ")";
}

TEST(TextReader, InvalidValuesBecomeTheMarkerWithAWarningNamingTheEndingCharacter)
{
    // A header, CR LF lines, a last line without line end; "1,5", "NA" and "nan" do not convert.
    const std::string bytes = "v1 v2 v3\r\n1,5 NA\t1E2\r\n-.5 1 nan\r\n0 1 0";
    const TTextValues t = ReadTextValues(bytes, Separators(), true, true, 3, 3);
    const long double M = MissingValue;
    EXPECT_EQ(t.Values, (std::vector<long double>{M, M, 100, -0.5L, 1, M, 0, 1, 0}));
    EXPECT_EQ(t.LogLines, (Strings{Invalid(1, 1, " ", "20"), Invalid(1, 2, "<09>", "09"), Invalid(2, 3, "<0A>", "0A")}));
    EXPECT_EQ(t.Warnings, 3);
    EXPECT_EQ(t.InvalidValues, 3);
}

std::string Shifted(int line, const std::string& held, const std::string& variables, bool header = false)
{
    return " ** WARNING: Line " + FormatInt(4, line) + (header ? " after the header" : "") + " holds " + held
           + ", the file has " + variables + ": the cases after it are shifted.";
}

TEST(TextReader, ValuesAreAStreamWhateverTheLines)
{
    // Only the lines of the cases read are told.
    const TTextValues t = ReadTextValues("1 2\r\n3\r\n\r\n4 5 6 7", Separators(), false, true, 2, 3);
    EXPECT_EQ(t.Values, (std::vector<long double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t.LogLines, (Strings{Shifted(1, "2 values", "3 variables"), Shifted(2, "1 value", "3 variables")}));
    EXPECT_EQ(t.ShiftedLines, 2);
}

TEST(TextReader, TooFewValuesGiveAWarningForEachOneMissing)
{
    const TTextValues t = ReadTextValues("1 0\r\n1", Separators(), false, true, 2, 2);
    EXPECT_EQ(t.Values, (std::vector<long double>{1, 0, 1, MissingValue}));
    EXPECT_EQ(t.LogLines, (Strings{Shifted(2, "1 value", "2 variables"), Invalid(2, 2, "<EOF>", "--")}));
}

// The values stay a stream, but a line of the cases read that holds another number of values
// than there are variables is a warning naming it, numbered as the preview numbers its lines.
TEST(TextReader, ALineWithAnotherNumberOfValuesIsAWarningNamingIt)
{
    const long double M = MissingValue;
    const struct {
        std::string Bytes;
        bool Header;
        bool CrLf;
        std::int32_t Cases;
        std::vector<long double> Values;
        Strings LogLines;
    } cases[] = {
        // A value too many: the last value of the file is not read.
        {"a b c\n1 0 1\n0 1 1 1\n1 1 0\n0 0 1\n", true, false, 4, {1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0},
         {Shifted(2, "4 values", "3 variables", true)}},
        // A value too few: the last case misses one.
        {"1 0 1\r\n0 1\r\n1 1 0\r\n", false, true, 3, {1, 0, 1, 0, 1, 1, 1, 0, M},
         {Shifted(2, "2 values", "3 variables"), Invalid(3, 3, "<EOF>", "--")}},
        // In the last line read, beyond the values taken.
        {"1 0 1\r\n0 1 1 1\r\n", false, true, 2, {1, 0, 1, 0, 1, 1}, {Shifted(2, "4 values", "3 variables")}},
        {"1 0 1\r0 1 1 1", false, false, 2, {1, 0, 1, 0, 1, 1}, {Shifted(2, "4 values", "3 variables")}},
        // An empty line is a case without values.
        {"1 0\n\n0 1\n", false, false, 3, {1, 0, 0, 1, M, M},
         {Shifted(2, "0 values", "2 variables"), Invalid(3, 1, "<EOF>", "--"), Invalid(3, 2, "<EOF>", "--")}},
        // Sound files, with or without a last line end, values that do not convert counted too.
        {"a,b 1 x\r\n1 0 1\r\n0 1 1", false, true, 3, {M, 1, M, 1, 0, 1, 0, 1, 1},
         {Invalid(1, 1, " ", "20"), Invalid(1, 3, "<0A>", "0A")}},
        {"1\n0\n1\n", false, false, 3, {1, 0, 1}, {}},
        // A Linux file read in CR/LF mode reads its values; so does a Windows file in LF mode, up
        // to the empty lines its line ends make there.
        {"1 0\n0 1\n\n1 1\n", false, true, 3, {1, 0, 0, 1, 1, 1}, {}},
        {"1 0\r\n0 1\r\n", false, false, 4, {1, 0, 0, 1, M, M, M, M},
         {Shifted(2, "0 values", "2 variables"), Shifted(4, "0 values", "2 variables"), Invalid(3, 1, "<EOF>", "--"),
          Invalid(3, 2, "<EOF>", "--"), Invalid(4, 1, "<EOF>", "--"), Invalid(4, 2, "<EOF>", "--")}},
        // A Mac file read in CR/LF mode loses the first character of every further line, which
        // the missing line feed reports once.
        {"1 0\r0 1\r1 1\r", false, true, 3, {1, 0, 1, 1, M, M},
         {" ** WARNING: <LF> [HEX: 0A] expected but 0 [HEX 30] found",
          " ** WARNING: <LF> [HEX: 0A] expected but 1 [HEX 31] found",
          " ** WARNING: <LF> [HEX: 0A] expected but <EOF> [HEX --] found", Invalid(3, 1, "<EOF>", "--"),
          Invalid(3, 2, "<EOF>", "--")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const auto k = static_cast<std::int32_t>(c.Values.size()) / c.Cases;
        const TTextValues t = ReadTextValues(c.Bytes, Separators(), c.Header, c.CrLf, c.Cases, k);
        EXPECT_EQ(t.Values, c.Values);
        EXPECT_EQ(t.LogLines, c.LogLines);
        EXPECT_EQ(t.Warnings, static_cast<std::int32_t>(c.LogLines.size()));
        auto isShift = [](const std::string& line) { return line.find(" holds ") != std::string::npos; };
        const auto shifted = std::count_if(c.LogLines.begin(), c.LogLines.end(), isShift);
        EXPECT_EQ(t.ShiftedLines, shifted);
    }
}

TEST(TextReader, InCrLfModeACarriageReturnMustBeFollowedByALineFeed)
{
    // The header's line end is checked as well, with a period after its warning.
    const TTextValues t = ReadTextValues("a b\rx1 2\r3 4\r\n", Separators(), true, true, 2, 2);
    EXPECT_EQ(t.Values, (std::vector<long double>{1, 2, 4, MissingValue}));
    // "3" is lost: it came where the line feed was expected; the text then ends.
    EXPECT_EQ(t.LogLines, (Strings{" ** WARNING: <LF> [HEX: 0A] expected but x [HEX 78] found.",
                                   " ** WARNING: <LF> [HEX: 0A] expected but 3 [HEX 33] found",
                                   Invalid(2, 2, "<EOF>", "--")}));
    EXPECT_EQ(t.Warnings, 3);
    EXPECT_EQ(t.InvalidValues, 1);

    // Without the CR/LF option a carriage return is a separator like any other.
    const TTextValues lf = ReadTextValues("a b\r1 2\r3 4\r", Separators(), true, false, 2, 2);
    EXPECT_EQ(lf.Values, (std::vector<long double>{1, 2, 3, 4}));
    EXPECT_TRUE(lf.LogLines.empty());
}

TEST(TextReader, AnExportedFileReadsBackItsCells)
{
    // The export writes a header and a blank after every value, the last one included.
    const std::string bytes = "ID v1 v2 \r\n1 0 1 \r\n2 1 . \r\n3 0.5 -2 \r\n";
    EXPECT_EQ(FirstLineValues(bytes, Separators()), (Strings{"ID", "v1", "v2"}));
    EXPECT_EQ(PreviewText(bytes, Separators(), TextOnly(true, true)).CaseCount, 3);
    const TTextValues t = ReadTextValues(bytes, Separators(), true, true, 3, 3);
    EXPECT_EQ(t.Values, (std::vector<long double>{1, 0, 1, 2, 1, MissingValue, 3, 0.5L, -2}));
    EXPECT_EQ(t.LogLines, Strings{Invalid(2, 3, " ", "20")});
}

TEST(TextReader, RandomMatricesReadBackWhateverTheSeparators)
{
    std::uint32_t seed = 12345;
    auto draw = [&seed](std::uint32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
    };
    const char* const separators[] = {" ", "\t", ";", "  ", " | "};
    const char* const values[] = {"0", "1", "-1", "2.5", "1E1", "-.25"};
    const long double numbers[] = {0, 1, -1, 2.5L, 10, -0.25L};
    for (int round = 0; round < 20; ++round) {
        const std::int32_t cases = 1 + static_cast<std::int32_t>(draw(30));
        const std::int32_t vars = 1 + static_cast<std::int32_t>(draw(12));
        std::string bytes;
        std::vector<long double> expected;
        for (std::int32_t r = 0; r < cases; ++r) {
            for (std::int32_t i = 0; i < vars; ++i) {
                const std::uint32_t v = draw(6);
                bytes += values[v];
                bytes += separators[draw(5)];
                expected.push_back(numbers[v]);
            }
            bytes += "\r\n";
        }
        EXPECT_EQ(PreviewText(bytes, Separators(), TextOnly()).CaseCount, cases);
        const TTextValues t = ReadTextValues(bytes, Separators(), false, true, cases, vars);
        EXPECT_EQ(t.Values, expected) << bytes;
        EXPECT_EQ(t.Warnings, 0) << bytes;
    }
}

// ---- files read as streams --------------------------------------------------------------------

std::string StreamedBytes(TByteStream& stream)
{
    std::string bytes;
    for (int c = stream.Next(); c != EndOfText; c = stream.Next()) bytes += static_cast<char>(c);
    return bytes;
}

TEST(TextFileStream, OnlyRegularFilesAreRead)
{
    // A device, a pipe and a folder are refused at once: /dev/zero never ends, and opening a pipe
    // nobody writes to would wait for a writer.
    spsstest::TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string Path;
        TFileStatus Status;
    } cases[] = {
        {"/dev/zero", TFileStatus::NotRegular},
        {"/dev/null", TFileStatus::NotRegular},
        {fifo, TFileStatus::NotRegular},
        {dir.Path(), TFileStatus::NotRegular},
        {dir.File("absent.dat"), TFileStatus::CannotOpen},
    };
    for (const auto& c : cases) {
        TByteStream stream;
        EXPECT_EQ(stream.Open(c.Path), c.Status) << c.Path;
        EXPECT_EQ(stream.Next(), EndOfText) << c.Path;
        std::string bytes = "old";
        EXPECT_EQ(ReadFileBytes(c.Path, 100, bytes), c.Status) << c.Path;
        EXPECT_EQ(bytes, "") << c.Path;
    }
    EXPECT_EQ(FileFailureText("/dev/zero", TFileStatus::NotRegular), "Error opening /dev/zero: not a regular file");
    EXPECT_EQ(FileFailureText("a.dat", TFileStatus::CannotOpen), "Error opening a.dat");
}

TEST(TextFileStream, AFileComesWholeAcrossItsBuffersAndUpToTheSizeAllowed)
{
    spsstest::TempDir dir;
    const std::string path = dir.File("big.dat");
    std::string content;
    for (int i = 0; content.size() < 200000; ++i) content += std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    spsstest::WriteBytes(path, content);
    TByteStream stream;
    ASSERT_EQ(stream.Open(path), TFileStatus::Read);
    EXPECT_EQ(StreamedBytes(stream), content);
    EXPECT_FALSE(stream.Failed());

    const auto size = static_cast<std::int64_t>(content.size());
    std::string bytes;
    EXPECT_EQ(ReadFileBytes(path, size, bytes), TFileStatus::Read);
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(ReadFileBytes(path, size - 1, bytes), TFileStatus::TooLarge);
    EXPECT_EQ(bytes, "");
}

// ---- bounded previews -------------------------------------------------------------------------

TPreviewLimits Caps(std::int64_t lines, std::int64_t bytes, std::int64_t lineLength)
{
    TPreviewLimits limits;
    limits.Lines = lines;
    limits.Bytes = bytes;
    limits.LineLength = lineLength;
    return limits;
}

TEST(TextPreview, TheViewerShowsTheFirstLinesAndANoteWhileTheCountsCoverTheWholeFile)
{
    const std::string bytes = "a b\r\n1 0\r\n0 1\r\n1 1\r\n";  // 4 lines of 5 bytes each
    const std::string note = PreviewTruncatedLine;
    const struct {
        TPreviewLimits Limits;
        Strings Lines;
    } cases[] = {
        {Caps(2, 100, 100), {"[T0000] a b", "[T0001] 1 0", note}},
        {Caps(4, 100, 100), {"[T0000] a b", "[T0001] 1 0", "[T0002] 0 1", "[T0003] 1 1"}},  // exactly all
        {Caps(100, 10, 100), {"[T0000] a b", "[T0001] 1 0", note}},  // the third line begins at byte 10
        {Caps(100, 11, 100), {"[T0000] a b", "[T0001] 1 0", "[T0002] 0 1", note}},
        {Caps(0, 100, 100), {note}},
    };
    for (const auto& c : cases) {
        TByteStream stream(bytes);
        const TPreview p = PreviewText(stream, Separators(), TextOnly(true, true), c.Limits);
        EXPECT_EQ(p.Lines, c.Lines) << c.Limits.Lines << " " << c.Limits.Bytes;
        EXPECT_EQ(p.CaseCount, 3);
        EXPECT_EQ(p.LineEnds.CarriageReturns, 4);
        EXPECT_EQ(p.LineEnds.LineFeeds, 4);
        EXPECT_EQ(p.FirstLine, "a b");
        EXPECT_EQ(p.LongLine, 0);
    }
}

TEST(TextPreview, ALineLongerThanTheLimitEndsThePreviewWhereverItStands)
{
    const struct {
        std::string Bytes;
        TPreviewLimits Limits;
        std::int64_t LongLine;
    } cases[] = {
        {"12345\r\n1\r\n", Caps(100, 100, 4), 1},
        {"1234\r\n12345\r\n", Caps(100, 100, 4), 2},
        {"1\r\n2\r\n3\r\n12345\r\n", Caps(1, 100, 4), 4},  // beyond the lines shown
        {"1\r\n2\r\n12345", Caps(1, 100, 4), 3},           // the end without a line end
        {"1\n2\n12345\n", Caps(100, 100, 4), 0},            // in CR/LF mode "1" goes with the LF before it
        {"1234\r\n1234\r1234\n", Caps(1, 100, 4), 0},       // every line fits
    };
    for (const auto& c : cases) {
        TByteStream stream(c.Bytes);
        const TPreview p = PreviewText(stream, Separators(), TextOnly(), c.Limits);
        EXPECT_EQ(p.LongLine, c.LongLine) << c.Bytes;
        EXPECT_EQ(p.Lines.empty(), c.LongLine > 0) << c.Bytes;
    }
}

TEST(TextPreview, AFilePreviewsAsItsBytesDoAcrossTheBuffersOfTheStream)
{
    // More than one buffer of the stream, with a CR LF pair split between two of them and lines
    // counted past the lines shown.
    std::string bytes;
    while (bytes.size() < 65535) bytes += "1 0 1\r\n";
    bytes.resize(65535);
    bytes += "\r\n";
    for (int i = 0; i < 20000; ++i) bytes += "0 1 0\r\n";
    spsstest::TempDir dir;
    const std::string path = dir.File("long.dat");
    spsstest::WriteBytes(path, bytes);
    for (const bool crLf : {true, false}) {
        TByteStream file;
        ASSERT_EQ(file.Open(path), TFileStatus::Read);
        const TPreview fromFile = PreviewText(file, Separators(), TextOnly(crLf), Caps(3, PreviewByteLimit, 100));
        TByteStream memory(bytes);
        const TPreview fromMemory = PreviewText(memory, Separators(), TextOnly(crLf), Caps(3, PreviewByteLimit, 100));
        EXPECT_EQ(fromFile.Lines, fromMemory.Lines);
        EXPECT_EQ(fromFile.Lines.size(), 4u);
        EXPECT_EQ(fromFile.CaseCount, PreviewText(bytes, Separators(), TextOnly(crLf)).CaseCount);
        EXPECT_EQ(fromFile.LineEnds.LineFeeds, CountLineEnds(bytes).LineFeeds);
        EXPECT_EQ(fromFile.LineEnds.CarriageReturns, CountLineEnds(bytes).CarriageReturns);
    }
}

// Past the lines shown the preview skips whole stretches of a buffer: a last line without line
// end still counts when it holds a value, wherever that stands against the buffers of the stream.
TEST(TextPreview, ALastLineWithoutLineEndCountsBeyondTheLinesShownAndAcrossBuffers)
{
    std::string lines;
    while (lines.size() < 65000) lines += "1 0\r\n";
    const std::int64_t n = static_cast<std::int64_t>(lines.size()) / 5;
    const std::string blanks(1000, ' ');  // the last line begins before the end of the first buffer
    const struct {
        std::string Tail;
        std::int64_t Cases;
    } cases[] = {
        {"0 1", n + 1},
        {blanks + "0 1", n + 1},         // its value in the second buffer
        {"0 1" + blanks, n + 1},         // its value in the first
        {blanks, n},                     // separators alone
    };
    spsstest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tail.size());
        const std::string path = dir.File("tail.dat");
        spsstest::WriteBytes(path, lines + c.Tail);
        TByteStream file;
        ASSERT_EQ(file.Open(path), TFileStatus::Read);
        const TPreview p = PreviewText(file, Separators(), TextOnly(), Caps(1, PreviewByteLimit, 2000));
        EXPECT_EQ(p.Lines, (Strings{"[T0001] 1 0", PreviewTruncatedLine}));
        EXPECT_EQ(p.CaseCount, c.Cases);
    }
}

// ---- reading as a stream ----------------------------------------------------------------------

TEST(TextReader, ReadingStopsAfterTheCasesKept)
{
    TByteStream stream("1 0\r\n0 1\r\n1 1\r\nrest");
    const TTextValues t = ReadTextValues(stream, Separators(), false, true, 2, 2);
    EXPECT_EQ(t.Values, (std::vector<long double>{1, 0, 0, 1}));
    EXPECT_EQ(t.ValuesFound, 4);
    EXPECT_EQ(StreamedBytes(stream), "1 1\r\nrest");
}

TEST(TextReader, ValuesFoundCountsWhatTheTextHeld)
{
    const struct {
        std::string Bytes;
        bool Header;
        std::int64_t Found;
    } cases[] = {
        {"", false, 0},
        {" \t\r\n\r\n;", false, 0},
        {"a b\r\n", true, 0},  // the names are no values
        {"a b\r\n1", true, 1},
        {"1 0\r\n0", false, 3},
    };
    for (const auto& c : cases) {
        const TTextValues t = ReadTextValues(c.Bytes, Separators(), c.Header, true, 2, 2);
        EXPECT_EQ(t.ValuesFound, c.Found) << c.Bytes;
        EXPECT_EQ(t.InvalidValues, 4 - c.Found) << c.Bytes;
    }
}

TEST(TextReader, AValueLongerThanALineMayBeDoesNotConvert)
{
    const std::string digits(static_cast<std::size_t>(MaxTextLineLength) + 1, '1');
    const TTextValues t = ReadTextValues("0" + digits + " 7\r\n", Separators(), false, true, 1, 2);
    EXPECT_EQ(t.Values, (std::vector<long double>{MissingValue, 7}));
    EXPECT_EQ(t.LogLines, Strings{Invalid(1, 1, " ", "20")});
}

}  // namespace
}  // namespace kv
