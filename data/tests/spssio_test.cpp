// The SPSS I/O layer over ReadStat: result codes, name rules, the all-or-nothing write, the
// system-missing value and the date and time conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "spss_test_support.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::Lowest;
using spsstest::TempDir;

// ---- Dates and times -------------------------------------------------------------------------

struct TDateCase {
    // Given in the order of the arguments of spssConvertDate: day first, year last.
    int Day, Month, Year;
    double Seconds;  // from PSPP (tests/oracles/spss_dates.py)
};

// Checks fixed dates against reference values in both directions. The seconds are whole numbers
// far below 2^53, so a double holds them exactly and they can be compared without a tolerance.
TEST(SpssIoDates, ConvertDateAgreesWithPspp)
{
    // Seconds count from midnight of 14 October 1582, so 15 October 1582 is one day, 86400. The
    // rows sit where calendar code tends to slip: 28 February and 1 March 1900 lie exactly 86400
    // apart because 1900 had no leap day, while 29 February 2000 exists. 31 December 9999 is the
    // last date taken; the day after it is refused in InvalidDatesAreRefused.
    const TDateCase cases[] = {
        {15, 10, 1582, 86400.0},        {28, 2, 1900, 10015401600.0}, {1, 3, 1900, 10015488000.0},
        {30, 12, 1899, 10010217600.0},  {1, 1, 1970, 12219379200.0},  {1, 1, 2000, 13166064000.0},
        {29, 2, 2000, 13171161600.0},   {31, 12, 2024, 13954982400.0}, {31, 12, 9999, 265621593600.0},
    };
    for (const TDateCase& c : cases) {
        double value = 0;
        ASSERT_EQ(spssConvertDate(c.Day, c.Month, c.Year, value), 0) << c.Year << "-" << c.Month;
        EXPECT_EQ(value, c.Seconds) << c.Year << "-" << c.Month << "-" << c.Day;

        // Back again, from any second of that day.
        int d = 0, m = 0, y = 0;
        // 86399.5 is half a second before the next midnight, so the time of day has to be cut off.
        // Rounding to the nearest day would give the following date.
        ASSERT_EQ(spssConvertSPSSDate(d, m, y, c.Seconds + 86399.5), 0);
        EXPECT_EQ(d, c.Day);
        EXPECT_EQ(m, c.Month);
        EXPECT_EQ(y, c.Year);
    }
}

// Walks the calendar day by day. Each date must follow the one before it and must convert back to
// the very second it came from, so an error in either direction shows at the day where it starts.
TEST(SpssIoDates, EveryDayOfFourCenturiesRoundTrips)
{
    // 1600-03-01 on for 146097 days: one full cycle of the Gregorian calendar.
    double start = 0;
    // Starting on 1 March puts the leap day at the end of the cycle: 146097 = 400 * 365 + 97 days,
    // and the last one visited is 29 February 2000.
    ASSERT_EQ(spssConvertDate(1, 3, 1600, start), 0);
    // The day before the start. 1600 was a leap year, so this is 29 February, and the first step
    // passes as the first of a next month.
    int prevD = 29, prevM = 2, prevY = 1600;
    for (int i = 0; i < 146097; ++i) {
        int d = 0, m = 0, y = 0;
        // An assertion that ends the test, here and below: after one wrong day the comparison with
        // the previous date means nothing, and going on could print thousands of failures.
        ASSERT_EQ(spssConvertSPSSDate(d, m, y, start + 86400.0 * i), 0);
        // Consecutive: either the next day of the month or the first of the next month.
        const bool nextDay = d == prevD + 1 && m == prevM && y == prevY;
        // Two ways into a new month: within a year the month goes up by one, and from December it
        // returns to 1 while the year goes up.
        const bool nextMonth = d == 1 && ((m == prevM + 1 && y == prevY) || (m == 1 && prevM == 12 && y == prevY + 1));
        ASSERT_TRUE(nextDay || nextMonth) << y << "-" << m << "-" << d;
        double back = 0;
        ASSERT_EQ(spssConvertDate(d, m, y, back), 0);
        ASSERT_EQ(back, start + 86400.0 * i);
        prevD = d;
        prevM = m;
        prevY = y;
    }
}

TEST(SpssIoDates, InvalidDatesAreRefused)
{
    // Day, month, year. 29 February 1900 fails since a century year is a leap year just when 400
    // divides it. 13 October 1582 would come out as -86400, before the zero of the scale, and year
    // 10000 is one day past the last date taken.
    const int bad[][3] = {{30, 2, 2000}, {29, 2, 1900}, {1, 13, 2000}, {0, 1, 2000},
                          {32, 1, 2000}, {13, 10, 1582}, {1, 1, 10000}, {1, 0, 2000}};
    for (const auto& b : bad) {
        double value = 12345;
        EXPECT_EQ(spssConvertDate(b[0], b[1], b[2], value), SPSS_INVALID_DATE) << b[2] << "-" << b[1] << "-" << b[0];
    }
    int d = 0, m = 0, y = 0;
    // The same limits seen from the other side: -1 is one second before the zero of the scale, and
    // 1e300 is far beyond year 9999. Lowest stands for system-missing, so a missing date must give
    // an error and not some calendar day.
    for (const double v : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), Lowest, 1e300})
        EXPECT_EQ(spssConvertSPSSDate(d, m, y, v), SPSS_INVALID_DATE) << v;
}

// Times are a plain count of seconds made of days, hours, minutes and seconds, with no calendar
// behind them. The same count must split back into its parts.
TEST(SpssIoDates, TimesAgreeWithPspp)
{
    double t = 0;
    ASSERT_EQ(spssConvertTime(0, 12, 30, 5, t), 0);
    EXPECT_EQ(t, 45005.0);
    ASSERT_EQ(spssConvertTime(0, 23, 59, 59, t), 0);
    EXPECT_EQ(t, 86399.0);
    // 1 day, 2 hours, 3 minutes and 4 seconds: 86400 + 7200 + 180 + 4 = 93784.
    ASSERT_EQ(spssConvertTime(1, 2, 3, 4, t), 0);
    EXPECT_EQ(t, 93784.0);
    // The day part has no limit at a month's length: 40 * 86400 + 1 = 3456001.
    ASSERT_EQ(spssConvertTime(40, 0, 0, 1, t), 0);
    EXPECT_EQ(t, 3456001.0);

    int day = 0, hour = 0, minute = 0;
    double second = 0;
    // The fraction stays with the seconds. 0.25 is exact in binary, so 4.25 can be compared for
    // equality.
    ASSERT_EQ(spssConvertSPSSTime(day, hour, minute, second, 93784.25), 0);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(hour, 2);
    EXPECT_EQ(minute, 3);
    EXPECT_EQ(second, 4.25);
    // A negative duration counts whole days back, the rest forward.
    ASSERT_EQ(spssConvertSPSSTime(day, hour, minute, second, -3600.0), 0);
    // -3600 is -1 * 86400 + 82800, and 82800 seconds are 23 hours. The day is rounded down, which
    // keeps hour, minute and second from going negative.
    EXPECT_EQ(day, -1);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 0);
    EXPECT_EQ(second, 0.0);

    // A negative hour is refused when a time is put together, although a negative total can be
    // taken apart as above. NaN is refused both ways, and so is 1e300, whose day count would not
    // fit an integer.
    EXPECT_EQ(spssConvertTime(0, -1, 0, 0, t), SPSS_INVALID_TIME);
    EXPECT_EQ(spssConvertTime(0, 0, 0, std::nan(""), t), SPSS_INVALID_TIME);
    EXPECT_EQ(spssConvertSPSSTime(day, hour, minute, second, std::nan("")), SPSS_INVALID_TIME);
    EXPECT_EQ(spssConvertSPSSTime(day, hour, minute, second, 1e300), SPSS_INVALID_TIME);
}

// ---- Writing ---------------------------------------------------------------------------------

// Opens a file for writing with one numeric variable "x" and one string variable "s" of width 3,
// committed.
std::int32_t OpenSmallWrite(const std::string& path)
{
    // Uses EXPECT and not ASSERT because the ASSERT macros return without a value, which a
    // function with a result cannot do. The handle comes back open, so the caller has to end it
    // with a closing or discarding call.
    std::int32_t h = 0;
    EXPECT_EQ(spssOpenWrite(path, h), 0);
    EXPECT_EQ(spssSetVarName(h, "x", 0), 0);
    // The last argument is the type: 0 makes a number, a positive value a string of that many
    // bytes.
    EXPECT_EQ(spssSetVarName(h, "s", 3), 0);
    EXPECT_EQ(spssCommitHeader(h), 0);
    return h;
}

// Offers names one after another to a single open file and compares the verdicts with the table.
// The names that were taken are then read back with PSPP, which shows that the rules are no looser
// than those of a real reader.
TEST(SpssIoWrite, NamesFollowTheRulesOfSpssReaders)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("names.sav");
    std::int32_t h = 0;
    ASSERT_EQ(spssOpenWrite(path, h), 0);
    // 64 bytes is the greatest length taken; the same name with one more letter is refused further
    // down the table.
    const std::string longest(64, 'n');
    struct TNameCase {
        std::string Name;
        bool Valid;
    };
    // The order of the rows matters, as all names go into the same file: "X" and "id" are refused
    // because "x" and "ID" came earlier. The pair with the umlaut shows that case is ignored
    // beyond ASCII too. "all", "With", "TO" and "nOt" are reserved words of the SPSS syntax,
    // refused in whatever case they are written.
    const TNameCase names[] = {
        {"x", true}, {"ID", true}, {"@at", true}, {"a.b_c", true}, {"a$#@9", true}, {"a.", true},
        {"\xC3\x84rger", true},  // Ärger
        {longest, true},
        {"X", false},  // taken by "x" regardless of case
        {"\xC3\xA4RGER", false},  // äRGER: taken by Ärger
        {"id", false}, {"", false}, {"#scratch", false}, {"$sys", false}, {"_a", false}, {"1a", false},
        {"a b", false}, {"a-b", false}, {"all", false}, {"With", false}, {"TO", false}, {"nOt", false},
        {longest + "n", false},
        {"x\xC2\xB7y", false},  // x·y: a middle dot is no letter
        {"\xE2\x82\xAC" "a", false},  // €a
        {"a\xFF", false},        // not UTF-8
    };
    std::vector<std::string> accepted;
    for (const TNameCase& c : names) {
        const std::int32_t r = spssSetVarName(h, c.Name, 0);
        EXPECT_EQ(r, c.Valid ? 0 : SPSS_INVALID_VARNAME) << "[" << c.Name << "]";
        // Collected by the result and not by the table's Valid, so the list matches what the file
        // holds even when an expectation above has failed.
        if (r == 0) accepted.push_back(c.Name);
    }
    // Success here also shows that a refused name does no harm to the file: it can still be
    // committed and written.
    ASSERT_EQ(spssCommitHeader(h), 0);
    ASSERT_EQ(spssCloseWrite(h), 0);

    // PSPP keeps every accepted name as it is, without a word of warning.
    const auto dict = spsstest::PsppDictionary(dir, path);
    EXPECT_EQ(dict.Warnings, "");
    // Must hold before the loop, which uses the position in accepted as the row number in PSPP's
    // dictionary.
    ASSERT_EQ(dict.Rows.size(), accepted.size());
    for (std::size_t i = 0; i < accepted.size(); ++i) EXPECT_EQ(dict.Field(i, "Name"), accepted[i]);
}

// Takes one handle through its life, from definition over the commit to the values, and makes the
// wrong calls at each stage. The order of the steps is part of the test, since the expected code
// depends on the state the earlier calls left behind.
TEST(SpssIoWrite, CallsOutOfTurnGiveTheirCodes)
{
    TempDir dir;
    std::int32_t h = 0;
    ASSERT_EQ(spssOpenWrite(dir.File("a.sav"), h), 0);
    // The type must lie in 0 to 32767, the greatest width of an SPSS string; these two values are
    // just outside.
    EXPECT_EQ(spssSetVarName(h, "x", -1), SPSS_INVALID_VARTYPE);
    EXPECT_EQ(spssSetVarName(h, "x", 32768), SPSS_INVALID_VARTYPE);
    // A refused commit leaves the dictionary open, so the two variables below can still be
    // defined.
    EXPECT_EQ(spssCommitHeader(h), SPSS_NO_VARIABLES);
    ASSERT_EQ(spssSetVarName(h, "x", 0), 0);
    ASSERT_EQ(spssSetVarName(h, "s", 3), 0);
    EXPECT_EQ(spssSetCompression(h, 2), SPSS_INVALID_COMPSW);
    EXPECT_EQ(spssSetVarLabel(h, "nosuch", "l"), SPSS_VAR_NOTFOUND);
    // Formats must fit the variable: numbers take numeric formats, a string its A width.
    EXPECT_EQ(spssSetVarPrintFormat(h, "x", 1, 0, 8), SPSS_INVALID_PRFOR);
    // The arguments after the name are type, decimals and width. Eight decimals in a field eight
    // wide leave no room for the decimal point.
    EXPECT_EQ(spssSetVarPrintFormat(h, "x", 5, 8, 8), SPSS_INVALID_PRFOR);
    EXPECT_EQ(spssSetVarPrintFormat(h, "x", 99, 0, 8), SPSS_INVALID_PRFOR);
    EXPECT_EQ(spssSetVarWriteFormat(h, "s", 5, 2, 8), SPSS_INVALID_WRFOR);
    // An A format has to be as wide as its variable: 4 does not fit the string of 3 bytes, while 3
    // is taken below.
    EXPECT_EQ(spssSetVarWriteFormat(h, "s", 1, 0, 4), SPSS_INVALID_WRFOR);
    EXPECT_EQ(spssSetVarPrintFormat(h, "x", 20, 0, 11), 0);
    EXPECT_EQ(spssSetVarPrintFormat(h, "s", 1, 0, 3), 0);
    // Reading calls on a file being written.
    std::int32_t n = 0;
    double v = 0;
    EXPECT_EQ(spssGetNumberofCases(h, n), SPSS_OPEN_WRMODE);
    EXPECT_EQ(spssSeekNextCase(h, 0), SPSS_OPEN_WRMODE);
    EXPECT_EQ(spssReadCaseRecord(h), SPSS_OPEN_WRMODE);
    EXPECT_EQ(spssGetValueNumeric(h, 1.0, v), SPSS_OPEN_WRMODE);
    EXPECT_EQ(spssCloseRead(h), SPSS_OPEN_WRMODE);
    // Values before the dictionary is committed.
    EXPECT_EQ(spssSetValueNumeric(h, 1.0, 1.0), SPSS_DICT_NOTCOMMIT);
    // These value calls before the commit are the first errors that stay with the file: the commit
    // below still succeeds, but the close at the end returns this code.
    EXPECT_EQ(spssCommitCaseRecord(h), SPSS_DICT_NOTCOMMIT);
    ASSERT_EQ(spssCommitHeader(h), 0);
    EXPECT_EQ(spssCommitHeader(h), SPSS_DICT_COMMIT);
    EXPECT_EQ(spssSetVarName(h, "y", 0), SPSS_DICT_COMMIT);
    EXPECT_EQ(spssSetCompression(h, 1), SPSS_DICT_COMMIT);
    // The handles of variables, and values of the wrong kind.
    double hx = 0, hs = 0;
    // Handles are doubles holding whole numbers counted from 1 in the order of definition. That is
    // why 0.0 and 1.5 are not found below.
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    ASSERT_EQ(spssGetVarHandle(h, "S", hs), 0);  // names are found regardless of case
    EXPECT_NE(hx, hs);
    // A failed lookup has to leave hx as it was, because hx is used as the handle of the numeric
    // variable a few lines down.
    EXPECT_EQ(spssGetVarHandle(h, "nosuch", hx), SPSS_VAR_NOTFOUND);
    EXPECT_EQ(spssSetValueNumeric(h, 0.0, 1.0), SPSS_VAR_NOTFOUND);
    EXPECT_EQ(spssSetValueNumeric(h, 1.5, 1.0), SPSS_VAR_NOTFOUND);
    EXPECT_EQ(spssSetValueChar(h, hx, "a"), SPSS_STR_EXP);
    EXPECT_EQ(spssSetValueNumeric(h, hs, 1.0), SPSS_NUME_EXP);
    // Each of these spoilt the file: closing it writes nothing and says so.
    EXPECT_EQ(spssCloseWrite(h), SPSS_DICT_NOTCOMMIT);
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.sav")));

    // A handle nobody holds.
    for (const std::int32_t bad : {0, -1, 123456}) {
        EXPECT_EQ(spssSetVarName(bad, "x", 0), SPSS_INVALID_HANDLE);
        EXPECT_EQ(spssGetNumberofVariables(bad, n), SPSS_INVALID_HANDLE);
        EXPECT_EQ(spssCloseWrite(bad), SPSS_INVALID_HANDLE);
        EXPECT_EQ(spssCloseRead(bad), SPSS_INVALID_HANDLE);
    }
    // A close that returns an error still gives its handle back, so nothing may be left open here.
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// Looks into the folder before and after the close. Until then neither the target nor a temporary
// file may show in it; afterwards it holds the finished file and nothing else.
TEST(SpssIoWrite, TheFileAppearsWholeAtCloseOnly)
{
    TempDir dir;
    const std::string path = dir.File("out.sav");
    const std::int32_t h = OpenSmallWrite(path);
    double hx = 0, hs = 0;
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(spssSetValueNumeric(h, hx, i + 0.5), 0);
        // The strings grow from "a" to "aaa", so the third case fills the width of 3 completely.
        ASSERT_EQ(spssSetValueChar(h, hs, std::string(static_cast<std::size_t>(i + 1), 'a')), 0);
        ASSERT_EQ(spssCommitCaseRecord(h), 0);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
    ASSERT_EQ(spssCloseWrite(h), 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.sav"});

    std::int32_t r = 0, n = 0;
    ASSERT_EQ(spssOpenRead(path, r), 0);
    ASSERT_EQ(spssGetNumberofCases(r, n), 0);
    EXPECT_EQ(n, 3);
    // Asked for again on the reading handle, as a handle of a variable belongs to the open file it
    // was got from.
    ASSERT_EQ(spssGetVarHandle(r, "s", hs), 0);
    // Cases are counted from 0, so 2 is the third case, the one with "aaa".
    ASSERT_EQ(spssSeekNextCase(r, 2), 0);
    ASSERT_EQ(spssReadCaseRecord(r), 0);
    std::string text;
    // The last argument is the size of the receiving buffer with its terminator, so up to 254
    // bytes of text fit.
    ASSERT_EQ(spssGetValueChar(r, hs, text, 255), 0);
    EXPECT_EQ(text, "aaa");
    ASSERT_EQ(spssGetValueChar(r, hs, text, 3), 0);  // room for two bytes and the terminator
    EXPECT_EQ(text, "aa");
    EXPECT_EQ(spssCloseRead(r), 0);
}

// Goes through three ways for a write to fail or be given up, each onto the same existing file.
// Its contents are plain text, which makes it plain that opening for writing does not look at them
// or clear them.
TEST(SpssIoWrite, AFailedWriteLeavesTheOldFileAndNoTrace)
{
    TempDir dir;
    const std::string path = dir.File("keep.sav");
    spsstest::WriteBytes(path, "old contents");

    // A string longer than its variable spoils the file.
    std::int32_t h = OpenSmallWrite(path);
    double hs = 0;
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    EXPECT_EQ(spssSetValueChar(h, hs, "abcd"), SPSS_EXC_STRVALUE);
    // The error sticks: the commit of the case and the close both return the code of the string
    // that was too long, so a caller that checks the close alone still learns of it.
    EXPECT_EQ(spssCommitCaseRecord(h), SPSS_EXC_STRVALUE);
    EXPECT_EQ(spssCloseWrite(h), SPSS_EXC_STRVALUE);
    EXPECT_EQ(spsstest::ReadBytes(path), "old contents");

    // A dictionary never committed.
    ASSERT_EQ(spssOpenWrite(path, h), 0);
    ASSERT_EQ(spssSetVarName(h, "x", 0), 0);
    EXPECT_EQ(spssCloseWrite(h), SPSS_DICT_NOTCOMMIT);
    EXPECT_EQ(spsstest::ReadBytes(path), "old contents");

    // A file given up on its error path.
    h = OpenSmallWrite(path);
    // A case may be committed without setting a value. Here it makes sure that the discard has a
    // case to throw away.
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    // Giving a file up on purpose is no error, hence 0, unlike the two closes above.
    EXPECT_EQ(spssCloseDiscard(h), 0);
    EXPECT_EQ(spsstest::ReadBytes(path), "old contents");

    // Checked after all three attempts, so a temporary file or a handle left by one of them shows
    // here.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.sav"});
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// Writes variables with different widths and formats, then reads them back both through PSPP and
// through this layer. Two readers are needed: a mistake made alike in writing and reading would
// cancel out in this layer alone.
TEST(SpssIoWrite, ColumnWidthsAndFormatsAsSet)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("widths.sav");
    struct TVar {
        const char* Name;
        // Type is 0 for a number or the bytes of a string. Width is the column on the screen and
        // is independent of FormatWidth, the width of the printed value.
        std::int32_t Type, Width, FormatType, FormatWidth, Decimals;
        const char* PsppFormat;
    };
    // The last field spells out the format codes: 1 is A, 3 COMMA, 5 F, 20 DATE and 21 TIME.
    // Variable b has a column of 3 but a format 10 wide, so mixing the two widths up would show.
    const TVar vars[] = {
        {"a", 0, 12, 5, 8, 2, "F8.2"},   {"b", 0, 3, 5, 10, 4, "F10.4"}, {"c", 0, 20, 20, 11, 0, "DATE11"},
        {"d", 0, 9, 21, 8, 0, "TIME8.0"}, {"e", 7, 7, 1, 7, 0, "A7"},     {"f", 0, 1, 3, 9, 1, "COMMA9.1"},
    };
    std::int32_t h = 0;
    ASSERT_EQ(spssOpenWrite(path, h), 0);
    for (const TVar& v : vars) {
        ASSERT_EQ(spssSetVarName(h, v.Name, v.Type), 0);
        ASSERT_EQ(spssSetVarColumnWidth(h, v.Name, v.Width), 0);
        ASSERT_EQ(spssSetVarPrintFormat(h, v.Name, v.FormatType, v.Decimals, v.FormatWidth), 0);
        ASSERT_EQ(spssSetVarWriteFormat(h, v.Name, v.FormatType, v.Decimals, v.FormatWidth), 0);
    }
    ASSERT_EQ(spssCommitHeader(h), 0);
    ASSERT_EQ(spssCloseWrite(h), 0);

    const auto dict = spsstest::PsppDictionary(dir, path);
    ASSERT_EQ(dict.Rows.size(), std::size(vars));
    ASSERT_EQ(spssOpenRead(path, h), 0);
    for (std::size_t i = 0; i < std::size(vars); ++i) {
        const TVar& v = vars[i];
        EXPECT_EQ(dict.Field(i, "Width"), std::to_string(v.Width)) << v.Name;
        EXPECT_EQ(dict.Field(i, "Print Format"), v.PsppFormat) << v.Name;
        EXPECT_EQ(dict.Field(i, "Write Format"), v.PsppFormat) << v.Name;
        std::int32_t width = 0, type = 0, decimals = 0, formatWidth = 0;
        ASSERT_EQ(spssGetVarColumnWidth(h, v.Name, width), 0);
        EXPECT_EQ(width, v.Width) << v.Name;
        // The print and the write format are stored separately, so both are read and each must
        // give the values set.
        for (const bool print : {true, false}) {
            ASSERT_EQ(print ? spssGetVarPrintFormat(h, v.Name, type, decimals, formatWidth)
                            : spssGetVarWriteFormat(h, v.Name, type, decimals, formatWidth),
                      0);
            EXPECT_EQ(type, v.FormatType) << v.Name;
            EXPECT_EQ(formatWidth, v.FormatWidth) << v.Name;
            EXPECT_EQ(decimals, v.Decimals) << v.Name;
        }
    }
    EXPECT_EQ(spssCloseRead(h), 0);
}

// Follows text that is not valid UTF-8 from the setting call into the file. Bytes that do not fit
// are taken as Latin-1 characters and stored as UTF-8, which makes the text longer, so the check
// against the variable's width has to come after the conversion.
TEST(SpssIoWrite, MalformedTextIsTakenAsLatin1)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("latin1.sav");
    std::int32_t h = 0;
    ASSERT_EQ(spssOpenWrite(path, h), 0);
    ASSERT_EQ(spssSetVarName(h, "s", 5), 0);
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // and would swallow it.
    ASSERT_EQ(spssSetVarLabel(h, "s", "Gr\xF6\xDF" "e"), 0);  // Größe in Latin-1
    ASSERT_EQ(spssCommitHeader(h), 0);
    double hs = 0;
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    ASSERT_EQ(spssSetValueChar(h, hs, "caf\xE9"), 0);  // four bytes, five as UTF-8: still fits
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    // The conversion goes byte by byte: the valid pair C3 A4 stays as it is, and the lone FF
    // becomes C3 BF. Four bytes become five, again just the width.
    ASSERT_EQ(spssSetValueChar(h, hs, "B\xC3\xA4\xFF"), 0);  // well-formed and malformed mixed
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    ASSERT_EQ(spssCloseWrite(h), 0);

    const auto dict = spsstest::PsppDictionary(dir, path);
    EXPECT_EQ(dict.Warnings, "");
    ASSERT_EQ(dict.Rows.size(), 1u);
    EXPECT_EQ(dict.Field(0, "Label"), "Gr\xC3\xB6\xC3\x9F" "e");
    const auto cases = spsstest::PsppCases(dir, path);
    // The first row holds the variable names, the cases follow.
    EXPECT_EQ(cases.Rows, (std::vector<std::vector<std::string>>{{"s"}, {"caf\xC3\xA9"}, {"B\xC3\xA4\xC3\xBF"}}));

    ASSERT_EQ(spssOpenRead(path, h), 0);
    std::string label;
    ASSERT_EQ(spssGetVarLabel(h, "s", label), 0);
    EXPECT_EQ(label, "Gr\xC3\xB6\xC3\x9F" "e");
    ASSERT_EQ(spssReadCaseRecord(h), 0);
    std::string text;
    // 1.0 is the handle of the first variable, here the one string of the file.
    ASSERT_EQ(spssGetValueChar(h, 1.0, text, 255), 0);
    EXPECT_EQ(text, "caf\xC3\xA9");
    ASSERT_EQ(spssCloseRead(h), 0);

    // Taken as Latin-1 a value can outgrow its variable.
    const std::int32_t w = OpenSmallWrite(dir.File("long.sav"));
    ASSERT_EQ(spssGetVarHandle(w, "s", hs), 0);
    // Two bytes become four as UTF-8, one more than the three that s can hold.
    EXPECT_EQ(spssSetValueChar(w, hs, "\xE9\xE9"), SPSS_EXC_STRVALUE);
    EXPECT_EQ(spssCloseWrite(w), SPSS_EXC_STRVALUE);
}

TEST(SpssIoWrite, NoFileCanBeOpenedWhereNoneCanBeMade)
{
    TempDir dir;
    // Starts from a value no call should give back, so the check below shows that a failed open
    // leaves the caller's handle alone.
    std::int32_t h = 77;
    // Folders on the way to the file are not created.
    EXPECT_EQ(spssOpenWrite(dir.File("missing/sub/x.sav"), h), SPSS_FILE_OERROR);
    EXPECT_EQ(spssOpenWrite("", h), SPSS_FILE_OERROR);
    EXPECT_EQ(spssOpenWrite(dir.Path().string(), h), SPSS_FILE_OERROR);  // a folder
    EXPECT_EQ(h, 77);
    EXPECT_EQ(spssOpenFileCount(), 0);
}

TEST(SpssIoWrite, SystemMissingIsTheLowestDoubleBothWays)
{
    TempDir dir;
    const std::string path = dir.File("m.sav");
    const std::int32_t h = OpenSmallWrite(path);
    double hx = 0;
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    // NaN and infinity cannot be kept as numbers and become system-missing, like Lowest itself.
    // The last two are ordinary values and must come back unchanged.
    const double written[] = {Lowest, std::nan(""), std::numeric_limits<double>::infinity(), -2147483647.0, 0.0};
    for (const double v : written) {
        ASSERT_EQ(spssSetValueNumeric(h, hx, v), 0);
        ASSERT_EQ(spssCommitCaseRecord(h), 0);
    }
    ASSERT_EQ(spssCloseWrite(h), 0);

    std::int32_t r = 0;
    ASSERT_EQ(spssOpenRead(path, r), 0);
    ASSERT_EQ(spssGetVarHandle(r, "x", hx), 0);
    const double expected[] = {Lowest, Lowest, Lowest, -2147483647.0, 0.0};
    for (const double e : expected) {
        ASSERT_EQ(spssReadCaseRecord(r), 0);
        // Set to a value that is not among the expected ones, so a call that leaves it untouched
        // cannot pass.
        double v = 1;
        ASSERT_EQ(spssGetValueNumeric(r, hx, v), 0);
        EXPECT_EQ(v, e);
    }
    EXPECT_EQ(spssSysmisVal(), Lowest);
    EXPECT_EQ(spssCloseRead(r), 0);
}

TEST(SpssIoWrite, CompressionIsWhatWasAsked)
{
    TempDir dir;
    for (const int sw : {0, 1}) {
        const std::string path = dir.File("c" + std::to_string(sw) + ".sav");
        std::int32_t h = 0;
        ASSERT_EQ(spssOpenWrite(path, h), 0);
        // Has to come before the commit; afterwards the call returns SPSS_DICT_COMMIT.
        ASSERT_EQ(spssSetCompression(h, sw), 0);
        ASSERT_EQ(spssSetVarName(h, "x", 0), 0);
        ASSERT_EQ(spssCommitHeader(h), 0);
        ASSERT_EQ(spssCommitCaseRecord(h), 0);
        ASSERT_EQ(spssCloseWrite(h), 0);
        std::int32_t r = 0, got = -1;
        ASSERT_EQ(spssOpenRead(path, r), 0);
        ASSERT_EQ(spssGetCompression(r, got), 0);
        EXPECT_EQ(got, sw);
        ASSERT_EQ(spssCloseRead(r), 0);
    }
}

// ---- Reading ---------------------------------------------------------------------------------

// The bytes of a file of one numeric variable x holding 0 .. 19, written in dir as good.sav; empty
// when the write failed.
std::string TwentyCaseFile(const TempDir& dir)
{
    const std::string good = dir.File("good.sav");
    // The helper also defines the string s, which is left unset in these cases.
    std::int32_t h = OpenSmallWrite(good);
    double hx = 0;
    bool ok = spssGetVarHandle(h, "x", hx) == 0;
    // Stops at the first failing call and keeps that result in ok.
    for (int i = 0; ok && i < 20; ++i) ok = spssSetValueNumeric(h, hx, i) == 0 && spssCommitCaseRecord(h) == 0;
    // The close stands on the left of && so that it runs even when ok is already false; the other
    // way round a failed write would leave its handle open.
    ok = spssCloseWrite(h) == 0 && ok;
    return ok ? spsstest::ReadBytes(good) : std::string();
}

// The file with another case count in its header, which sits at offset 80.
std::string WithHeaderCount(std::string bytes, std::int32_t count)
{
    // Puts the count in with its lowest byte first: 1000000 is 0x000F4240 and gives 40 42 0F 00.
    // The cast to unsigned makes the shifts well defined for a negative count, and -1 gives four
    // bytes of FF. The text must be at least 84 bytes long.
    for (int k = 0; k < 4; ++k)
        bytes[static_cast<std::size_t>(80 + k)] = static_cast<char>((static_cast<std::uint32_t>(count) >> (8 * k)) & 0xFF);
    return bytes;
}

TEST(SpssIoRead, SeekingPastTheEndWarns)
{
    TempDir dir;
    const std::string path = dir.File("r.sav");
    std::int32_t h = OpenSmallWrite(path);
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    ASSERT_EQ(spssCloseWrite(h), 0);

    ASSERT_EQ(spssOpenRead(path, h), 0);
    // Two cases have the positions 0 and 1, so 2 is the end. The read after it reports the end too
    // and does not serve an earlier case.
    EXPECT_EQ(spssSeekNextCase(h, 2), SPSS_FILE_END);
    EXPECT_EQ(spssReadCaseRecord(h), SPSS_FILE_END);
    EXPECT_EQ(spssSeekNextCase(h, -1), SPSS_FILE_RERROR);
    // Neither the end nor the refused negative position is lasting: a valid seek makes reading
    // possible again.
    EXPECT_EQ(spssSeekNextCase(h, 1), 0);
    EXPECT_EQ(spssReadCaseRecord(h), 0);
    EXPECT_EQ(spssReadCaseRecord(h), SPSS_FILE_END);
    // Writing calls on a file being read.
    EXPECT_EQ(spssSetVarName(h, "y", 0), SPSS_OPEN_RDMODE);
    EXPECT_EQ(spssCommitHeader(h), SPSS_OPEN_RDMODE);
    EXPECT_EQ(spssSetValueNumeric(h, 1.0, 1.0), SPSS_OPEN_RDMODE);
    EXPECT_EQ(spssCommitCaseRecord(h), SPSS_OPEN_RDMODE);
    // The wrong kind of close leaves the file open, which is why spssCloseRead still succeeds.
    EXPECT_EQ(spssCloseWrite(h), SPSS_OPEN_RDMODE);
    EXPECT_EQ(spssCloseRead(h), 0);
}

// Compares the call that fetches whole columns with reading the same file case by case, and checks
// that it does not disturb the position of the case reads.
TEST(SpssIoRead, WholeColumnsAreTheValuesOfCaseByCaseReads)
{
    TempDir dir;
    const std::string path = dir.File("cols.sav");
    std::int32_t h = OpenSmallWrite(path);
    double hx = 0, hs = 0;
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    const double xs[] = {1.5, Lowest, -7.0, 1e300};
    for (const double x : xs) {
        ASSERT_EQ(spssSetValueNumeric(h, hx, x), 0);
        ASSERT_EQ(spssSetValueChar(h, hs, "ab"), 0);
        ASSERT_EQ(spssCommitCaseRecord(h), 0);
    }
    std::vector<double> values;
    EXPECT_EQ(spssGetNumericColumns(h, {hx}, 1, values), SPSS_OPEN_WRMODE);
    ASSERT_EQ(spssCloseWrite(h), 0);

    ASSERT_EQ(spssOpenRead(path, h), 0);
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    // The case read last stays where it was.
    ASSERT_EQ(spssSeekNextCase(h, 1), 0);
    ASSERT_EQ(spssReadCaseRecord(h), 0);
    // The values come column after column, not case after case: value c of column k is at k * 3 +
    // c. Asking for the same variable twice is allowed and repeats its column.
    ASSERT_EQ(spssGetNumericColumns(h, {hx, hx}, 3, values), 0);
    EXPECT_EQ(values, (std::vector<double>{1.5, Lowest, -7.0, 1.5, Lowest, -7.0}));
    double current = 0;
    ASSERT_EQ(spssGetValueNumeric(h, hx, current), 0);
    EXPECT_EQ(current, Lowest);
    ASSERT_EQ(spssGetNumericColumns(h, {hx}, 4, values), 0);
    // The last case read was number 1, so the loop has to go back to the start to line up with the
    // column.
    ASSERT_EQ(spssSeekNextCase(h, 0), 0);
    for (std::size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(spssReadCaseRecord(h), 0);
        ASSERT_EQ(spssGetValueNumeric(h, hx, current), 0);
        EXPECT_EQ(values.at(c), current) << c;
    }
    ASSERT_EQ(spssGetNumericColumns(h, {}, 4, values), 0);
    // Asking for no columns succeeds and empties the vector, which still held four values.
    EXPECT_TRUE(values.empty());
    // Requests that must be refused as a whole: more cases than the four in the file, a negative
    // count, a string among the numbers, a handle past the two variables and one that is not a
    // whole number.
    struct {
        std::vector<double> Handles;
        std::int32_t Cases;
        std::int32_t Result;
    } const refused[] = {
        {{hx}, 5, SPSS_FILE_RERROR}, {{hx}, -1, SPSS_FILE_RERROR}, {{hx, hs}, 2, SPSS_NUME_EXP},
        {{hx, 3.0}, 2, SPSS_VAR_NOTFOUND}, {{0.5}, 2, SPSS_VAR_NOTFOUND},
    };
    for (const auto& r : refused) EXPECT_EQ(spssGetNumericColumns(h, r.Handles, r.Cases, values), r.Result) << r.Cases;
    EXPECT_EQ(spssCloseRead(h), 0);
    EXPECT_EQ(spssGetNumericColumns(h, {hx}, 1, values), SPSS_INVALID_HANDLE);
}

TEST(SpssIoRead, BadFilesGiveTheirCodes)
{
    TempDir dir;
    std::int32_t h = 0;
    const std::string bytes = TwentyCaseFile(dir);
    ASSERT_FALSE(bytes.empty());

    // Writes the content to a file, opens it and returns the code. An open that succeeds is closed
    // again so that the count at the end of the test stays at 0; one that fails must leave the
    // handle at -7.
    auto codeOf = [&](const std::string& content) {
        const std::string path = dir.File("bad.sav");
        spsstest::WriteBytes(path, content);
        std::int32_t handle = -7;
        const std::int32_t r = spssOpenRead(path, handle);
        if (r == 0) spssCloseRead(handle);
        else EXPECT_EQ(handle, -7);
        return r;
    };
    auto withCount = [&](std::int32_t count) { return WithHeaderCount(bytes, count); };
    std::int32_t n = 0;
    EXPECT_EQ(spssOpenRead(dir.File("none.sav"), h), SPSS_FILE_OERROR);
    EXPECT_EQ(spssOpenRead("", h), SPSS_FILE_OERROR);
    EXPECT_EQ(codeOf("this is a text file, not a system file\r\n"), SPSS_INVALID_FILE);
    EXPECT_EQ(codeOf(""), SPSS_INVALID_FILE);
    // Cuts into the last case, so the data end before the twenty cases of the header are complete.
    EXPECT_EQ(codeOf(bytes.substr(0, bytes.size() - 5)), SPSS_FILE_RERROR);
    EXPECT_EQ(codeOf(bytes.substr(0, 100)), SPSS_FILE_RERROR);
    // The header promises a million cases while the data hold twenty; the open must report that
    // and not give a short file.
    EXPECT_EQ(codeOf(withCount(1000000)), SPSS_FILE_RERROR);
    // A header that gives no count (-1) is counted from the data.
    const std::string path = dir.File("nocount.sav");
    spsstest::WriteBytes(path, withCount(-1));
    ASSERT_EQ(spssOpenRead(path, h), 0);
    ASSERT_EQ(spssGetNumberofCases(h, n), 0);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(spssCloseRead(h), 0);
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// The dictionary-only open of a listing must tell what the whole read tells: the same variables
// and the same case count, for every compression PSPP writes and for counts below, at and above
// the cases a read keeps.
TEST(SpssIoRead, ADictionaryOnlyOpenCountsAsTheWholeReadDoes)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    struct TCase {
        int Cases;
        const char* Save;
    };
    const TCase cases[] = {{0, "/UNCOMPRESSED"}, {3, "/COMPRESSED"}, {7001, "/UNCOMPRESSED"},
                           {7001, "/COMPRESSED"},  {5000, "/ZCOMPRESSED"}};
    for (const TCase& c : cases) {
        // The + 1 skips the slash of the subcommand, which would otherwise be a folder separator.
        // The result is a name such as p3COMPRESSED.sav, different for each row.
        const std::string path = dir.File("p" + std::to_string(c.Cases) + std::string(c.Save + 1) + ".sav");
        // The loop counter #i is a scratch variable, which PSPP does not save, so the file holds
        // x, s and y in this order.
        spsstest::RunPsppSyntax(dir, "INPUT PROGRAM.\nLOOP #i = 1 TO " + std::to_string(c.Cases) +
                                         ".\nCOMPUTE x = #i.\nSTRING s (A5).\nCOMPUTE s = 'ab'.\n"
                                         "COMPUTE y = #i * 2.\nEND CASE.\nEND LOOP.\nEND FILE.\n"
                                         "END INPUT PROGRAM.\nVARIABLE LABELS y 'twice'.\n"
                                         "SAVE OUTFILE='" + path + "' " + c.Save + ".\n");
        std::int32_t whole = 0, quick = 0;
        ASSERT_EQ(spssOpenRead(path, whole), 0) << path;
        ASSERT_EQ(spssOpenReadDictionary(path, quick), 0) << path;
        // The starting values differ between the two opens, so two calls that set nothing could
        // not pass as equal.
        std::int32_t nWhole = -1, nQuick = -2, vWhole = -1, vQuick = -2;
        EXPECT_EQ(spssGetNumberofCases(whole, nWhole), 0);
        EXPECT_EQ(spssGetNumberofCases(quick, nQuick), 0);
        EXPECT_EQ(nQuick, c.Cases) << path;
        EXPECT_EQ(nQuick, nWhole) << path;
        EXPECT_EQ(spssGetNumberofVariables(whole, vWhole), 0);
        EXPECT_EQ(spssGetNumberofVariables(quick, vQuick), 0);
        EXPECT_EQ(vQuick, 3);
        EXPECT_EQ(vQuick, vWhole);
        // spssGetVarInfo counts variables from 0, unlike the handles, which start at 1.
        for (std::int32_t i = 0; i < vQuick; ++i) {
            std::string nameW, nameQ, labelW, labelQ;
            std::int32_t typeW = -1, typeQ = -2;
            EXPECT_EQ(spssGetVarInfo(whole, i, nameW, typeW), 0);
            EXPECT_EQ(spssGetVarInfo(quick, i, nameQ, typeQ), 0);
            EXPECT_EQ(nameQ, nameW);
            EXPECT_EQ(typeQ, typeW);
            EXPECT_EQ(spssGetVarLabel(quick, nameQ, labelQ), 0);
            EXPECT_EQ(spssGetVarLabel(whole, nameW, labelW), 0);
            EXPECT_EQ(labelQ, labelW);
        }
        // No case was read, so none can be served.
        if (c.Cases > 0) {
            EXPECT_EQ(spssReadCaseRecord(whole), 0);
            EXPECT_EQ(spssReadCaseRecord(quick), SPSS_FILE_RERROR);
            EXPECT_EQ(spssSeekNextCase(quick, 0), SPSS_FILE_RERROR);
        }
        EXPECT_EQ(spssCloseRead(whole), 0);
        EXPECT_EQ(spssCloseRead(quick), 0);

        // Through the component, as the listing opens it.
        TSPSSDataFile f;
        f.FileName = path;
        // Has to be set before OpenInMode, which is where the file is opened.
        f.DictionaryOnly = true;
        f.OpenInMode(fmOpenRead);
        EXPECT_EQ(f.Variables.Count(), 3);
        EXPECT_EQ(f.Variables[2].VarLabel, "twice");
        EXPECT_EQ(f.RecordCount(), c.Cases);
        f.Close();
    }
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// A damaged dictionary fails the quick open with the code of the whole read; a cut data part is
// what the quick open cannot see, and a header without a count is counted from the data.
TEST(SpssIoRead, ADictionaryOnlyOpenFailsWhereTheDictionaryFails)
{
    TempDir dir;
    std::int32_t h = 0;
    const std::string bytes = TwentyCaseFile(dir);
    ASSERT_FALSE(bytes.empty());
    struct TCase {
        const char* What;
        std::string Content;
        std::int32_t Quick;   // result of the dictionary-only open
        std::int32_t Cases;   // its count when it opens
    };
    // The file cut in its data opens here with the 20 cases its header names, whereas the whole
    // read in BadFilesGiveTheirCodes refuses the same bytes. For rows that fail to open, Cases is
    // not looked at.
    const TCase cases[] = {
        {"text", "this is a text file, not a system file\r\n", SPSS_INVALID_FILE, 0},
        {"empty", "", SPSS_INVALID_FILE, 0},
        {"cut in the dictionary", bytes.substr(0, 100), SPSS_FILE_RERROR, 0},
        {"cut in the data", bytes.substr(0, bytes.size() - 5), 0, 20},
        {"no count in the header", WithHeaderCount(bytes, -1), 0, 20},
    };
    for (const TCase& c : cases) {
        const std::string path = dir.File("bad.sav");
        spsstest::WriteBytes(path, c.Content);
        std::int32_t handle = -7;
        const std::int32_t r = spssOpenReadDictionary(path, handle);
        EXPECT_EQ(r, c.Quick) << c.What;
        if (r != 0) {
            EXPECT_EQ(handle, -7) << c.What;
            // There is no handle to ask or close after a failed open.
            continue;
        }
        std::int32_t n = -1;
        EXPECT_EQ(spssGetNumberofCases(handle, n), 0);
        EXPECT_EQ(n, c.Cases) << c.What;
        EXPECT_EQ(spssCloseRead(handle), 0);
    }
    EXPECT_EQ(spssOpenReadDictionary(dir.File("none.sav"), h), SPSS_FILE_OERROR);
    EXPECT_EQ(spssOpenReadDictionary("", h), SPSS_FILE_OERROR);
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- Appending -------------------------------------------------------------------------------

TEST(SpssIoAppend, AppendedCasesFollowTheOldOnes)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("app.sav");
    spsstest::RunPsppSyntax(dir,
                            "DATA LIST LIST /x (F8.2) s (A3).\n"
                            "BEGIN DATA\n1 abc\n2 de\nEND DATA.\n"
                            "VARIABLE LABELS x 'the x'.\n"
                            "SAVE OUTFILE='" + path + "' /ZCOMPRESSED.\n");
    std::int32_t h = 0, n = 0, comp = 0;
    ASSERT_EQ(spssOpenAppend(path, h), 0);
    EXPECT_EQ(spssSetVarName(h, "y", 0), SPSS_OPEN_RDMODE);  // the dictionary stands
    ASSERT_EQ(spssGetNumberofCases(h, n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(spssGetCompression(h, comp), 0);
    // The file was saved with ZCOMPRESSED, and the switch reports 1 for it as for ordinary
    // compression.
    EXPECT_EQ(comp, 1);
    double hx = 0, hs = 0;
    ASSERT_EQ(spssGetVarHandle(h, "x", hx), 0);
    ASSERT_EQ(spssGetVarHandle(h, "s", hs), 0);
    // An appending handle takes values like a writing one, though its dictionary can no longer be
    // changed.
    ASSERT_EQ(spssSetValueNumeric(h, hx, 3.25), 0);
    ASSERT_EQ(spssSetValueChar(h, hs, "xyz"), 0);
    ASSERT_EQ(spssCommitCaseRecord(h), 0);
    // A file open for appending has its own close. The refused call leaves it open, so
    // spssCloseAppend can still finish it.
    EXPECT_EQ(spssCloseRead(h), SPSS_OPEN_WRMODE);
    ASSERT_EQ(spssCloseAppend(h), 0);

    const auto cases = spsstest::PsppCases(dir, path);
    EXPECT_EQ(cases.Warnings, "");
    const std::vector<std::vector<std::string>> expected{
        {"x", "s"}, {"1", "abc"}, {"2", "de"}, {"3.25", "xyz"}};
    EXPECT_EQ(cases.Rows, expected);
    const auto dict = spsstest::PsppDictionary(dir, path);
    ASSERT_EQ(dict.Rows.size(), 2u);
    // The label was set by PSPP before the append and has to survive it.
    EXPECT_EQ(dict.Field(0, "Label"), "the x");
}

}  // namespace
}  // namespace kv
