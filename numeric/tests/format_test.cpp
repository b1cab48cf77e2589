/*
 * Pins the exact texts and values of the number formatting and parsing functions, mostly through
 * tables of cases run by one loop that names the failing input. The missing marker links both
 * directions: the formatters print it as a short sign instead of digits, and ParseFloat and
 * ParseInt return it for text they cannot read, while StrToIntChecked throws. Many expected values
 * rely on long double being the 80-bit extended type. DecimalSeparator, the C locale and the
 * environment are shared by the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rm_format.h"

using namespace kv;

namespace {

// n must not be negative, since the cast would turn -1 into an enormous length.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Tests for the exact marker, whereas IsMissing also accepts everything below it. A parser that
// returned some other large negative number would therefore still fail.
bool IsMarker(long double x) { return x == MissingValue; }

// Every test leaves the program-wide separator as it found it.
class ParseFloatTest : public ::testing::Test {
protected:
    // The fixture calls this also when a test ends early through GTEST_SKIP, so a comma set by one
    // test cannot reach the next.
    void TearDown() override { DecimalSeparator = '.'; }
};

}  // namespace

// ---- Missing marker ----------------------------------------------------------------------------

TEST(MissingMarker, HasTheDocumentedBitPatterns)
{
    // This pattern is -2147483647, one above the smallest 32-bit integer, so the marker can be
    // negated without overflow.
    EXPECT_EQ(static_cast<std::uint32_t>(MissingInt), 0x80000001u);
    EXPECT_EQ(MissingValue, static_cast<long double>(MissingInt));
    int e = 0;
    // frexp splits 2147483647 into a fraction in [0.5, 1) times a power of two: (1 - 2^-31) *
    // 2^31.
    const long double frac = std::frexp(-MissingValue, &e);
    EXPECT_EQ(e, 31);  // exponent word 0x3FFF + 30 = 0x401D, with the sign 0xC01D
    // Scaling the fraction by 2^64 yields the 64 mantissa bits as an integer: 2^64 - 2^33 =
    // 0xFFFFFFFE00000000. A long double with a shorter mantissa has the same value here.
    EXPECT_EQ(static_cast<std::uint64_t>(std::ldexp(frac, 64)), 0xFFFFFFFE00000000ull);
}

TEST(MissingMarker, IsMissingAndMissingToZero)
{
    // The marker is an upper bound: this value and everything below it, down to minus infinity,
    // counts as missing, while half a unit above it does not.
    EXPECT_TRUE(IsMissing(-2147483647.0L));
    EXPECT_TRUE(IsMissing(-1e12L));
    EXPECT_TRUE(IsMissing(-std::numeric_limits<long double>::infinity()));
    EXPECT_FALSE(IsMissing(MissingValue + 0.5L));
    // Comparisons with NaN are false, so a NaN is not missing and has to be handled on its own.
    EXPECT_FALSE(IsMissing(std::numeric_limits<long double>::quiet_NaN()));
    EXPECT_FALSE(IsMissing(0));
    EXPECT_EQ(MissingToZero(MissingValue), 0.0L);
    // MissingToZero uses the same bound as IsMissing, not equality with the marker.
    EXPECT_EQ(MissingToZero(-5e9L), 0.0L);
    EXPECT_EQ(MissingToZero(-3.25L), -3.25L);
}

// ---- Padding and the infinity rule -------------------------------------------------------------

TEST(Padding, InfinityRuleThenPadding)
{
    struct Case { std::string in; int width; std::string blankPadded, zeroPadded; };
    // A text containing 2147483647 anywhere is first replaced as a whole by +inf., or by -inf. if
    // its very first character is a minus. Padding follows and sees only the new length: the 14
    // characters of "-2147483647.50" become 5, and width 8 then adds three.
    const Case cases[] = {
        {"abc", 5, "  abc", "00abc"},
        {"-5", 4, "  -5", "00-5"},          // the zeros go in front of the sign
        {"toolong", 3, "toolong", "toolong"},  // never cut
        {"x", 0, "x", "x"},
        {"x", -4, "x", "x"},
        {"2147483647", 8, "   +inf.", "000+inf."},
        {"-2147483647.50", 8, "   -inf.", "000-inf."},
        {"a2147483647b", 0, "+inf.", "+inf."},  // any text, not only numbers
        {" -2147483647", 6, " +inf.", "0+inf."},  // a leading blank never counts as negative
        {"214748364", 10, " 214748364", "0214748364"},
        {"", 2, "  ", "00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadLeft(c.in, c.width), c.blankPadded) << c.in;
        EXPECT_EQ(PadLeftZero(c.in, c.width), c.zeroPadded) << c.in;
    }
}

TEST(Padding, RepeatChar)
{
    EXPECT_EQ(RepeatChar('-', 0), "");
    // A negative count gives an empty text, so a caller may pass a width minus a length without
    // checking it.
    EXPECT_EQ(RepeatChar('-', -3), "");
    EXPECT_EQ(RepeatChar('=', 4), "====");
}

TEST(Padding, TrimBlanksCutsBlanksAtBothEndsOnly)
{
    // Only the blank character is cut: in "\t1 " the trailing blank goes and the leading tab
    // stays.
    const std::pair<std::string, std::string> cases[] = {
        {" 0.52", "0.52"}, {"-1.23", "-1.23"}, {"  a b  ", "a b"}, {"     ", ""}, {"", ""}, {"\t1 ", "\t1"}};
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimBlanks(text), trimmed) << text;
}

TEST(Padding, TrimmedCutsBlanksAndControlCharactersAtBothEnds)
{
    // Unlike TrimBlanks this also cuts control characters, so " \x01 " becomes empty, while the
    // blank inside "1 2" stays.
    const std::pair<std::string, std::string> cases[] = {
        {"  Abcd  ", "Abcd"}, {"\t1 2\r\n", "1 2"}, {" \x01 ", ""}, {"", ""}, {"x", "x"}};
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(Trimmed(text), trimmed) << text;
}

TEST(Parsing, StrToIntCheckedRaisesTheConversionErrorForNoInteger)
{
    EXPECT_EQ(StrToIntChecked("750"), 750);
    EXPECT_EQ(StrToIntChecked(" -12 "), -12);
    EXPECT_EQ(StrToIntChecked("$10"), 16);
    // The marker's own digits are a valid integer and must not raise the error. A result equal to
    // MissingInt is therefore no proof that the text was bad.
    EXPECT_EQ(StrToIntChecked("-2147483647"), MissingInt);
    for (const char* text : {"x", "", "1.5", "2147483648", "12a"}) {
        try {
            StrToIntChecked(text);
            // Reached only if no exception was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << text;
        } catch (const ERunError& e) {
            EXPECT_EQ(e.Kind(), RunErrorKind::Conversion) << text;
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

// ---- FormatExt ---------------------------------------------------------------------------------

TEST(FormatExt, EdgeCasesOfTheListings)
{
    struct Case { long double x; int width, decimals; std::string text; };
    // The width is a minimum and cuts nothing, as 12.345 in width 2 shows. Only the exact marker
    // prints as a point; -3e9 lies below it and keeps its digits. The sign survives rounding to
    // zero, so -0.001 gives -0.00, and ties go away from zero, so -0.5 gives -1 and 7.25 gives
    // 7.3.
    const Case cases[] = {
        {0.5L, 6, 3, " 0.500"},
        {-0.5L, 6, 3, "-0.500"},
        {12.345L, 2, 1, "12.3"},
        {3, 4, 0, "   3"},
        {MissingValue, 8, 3, Blanks(7) + "."},
        {-3e9L, 15, 1, "  -3000000000.0"},  // below the marker, printed as a number
        {2147483647.0L, 12, 0, Blanks(7) + "+inf."},
        {-0.001L, 6, 2, " -0.00"},
        {-0.0L, 5, 2, "-0.00"},
        {0.0L, 5, 2, " 0.00"},
        {0.999L, 4, 2, "1.00"},
        {-0.4L, 1, 0, "-0"},
        {-0.5L, 1, 0, "-1"},
        {1234567.0L, 0, 0, "1234567"},
        {7.25L, 8, 1, "     7.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatExt(c.x, c.width, c.decimals), c.text) << static_cast<double>(c.x);
}

// Expected texts from oracles/format_oracle.py (exact rational arithmetic on the extended values).
TEST(FormatExt, TwoStageRoundingAgreesWithExactOracle)
{
    // The first stage keeps at most 18 significant digits and at most 17 decimals; the second
    // rounds that decimal number to the decimals asked for, ties away from zero. Missing places
    // are filled with zeros: pi becomes 3.14159265358979324 and with 19 decimals ends in 00, and
    // the 30-digit integer keeps 123456789012345679 followed by twelve zeros.
    struct Case { long double x; int width, decimals; const char* text; };
    // In exponent form the width, not the decimals argument, sets the precision: width minus 9
    // decimals, since sign, leading digit, point and an exponent such as E+0040 take nine
    // characters. It stays between 1 and 17, so 1.5e40 shows one decimal in width 5 and 10, and 17
    // decimals plus extra blanks in width 30.
    const Case cases[] = {
        {0.125L, 6, 2, "  0.13"},
        {0.285L, 6, 2, "  0.29"},
        {2.5L, 3, 0, "  3"},
        {-2.5L, 3, 0, " -3"},
        {1.5L, 3, 0, "  2"},
        {9.996L, 6, 2, " 10.00"},
        {9.9999999999999999999L, 4, 0, "  10"},
        {0.1L, 22, 20, "0.10000000000000000000"},
        {123.456L, 22, 18, "123.456000000000000000"},
        {12345.678L, 10, 2, "  12345.68"},
        {1e20L, 1, 0, "100000000000000000000"},
        {123456789012345678901234567890.0L, 1, 0, "123456789012345679000000000000"},
        {1329227995784915000000000000000000000.0L, 1, 0, "1329227995784915000000000000000000000"},
        {1e-30L, 6, 3, " 0.000"},
        {5e-18L, 19, 17, "0.00000000000000000"},
        {0.000003814697265625L, 19, 17, "0.00000381469726562"},
        {0.0000038146972656255L, 19, 17, "0.00000381469726563"},
        {3.14159265358979323846L, 22, 19, " 3.1415926535897932400"},
        {-2147483647.5L, 15, 1, "          -inf."},
        {2147483647.49L, 14, 2, "         +inf."},
        {-1.5e40L, 10, 3, "-1.5E+0040"},
        {1.5e40L, 10, 3, " 1.5E+0040"},
        {1.5e40L, 5, 3, " 1.5E+0040"},
        {1.5e40L, 30, 3, "     1.50000000000000000E+0040"},
        {1329227995784915872903807060280344576.0L, 12, 2, " 1.329E+0036"},
        {9.9996e40L, 12, 2, " 1.000E+0041"},
        {1.18973149535723176502e4932L, 26, 0, " 1.18973149535723177E+4932"},
        {-1e100L, 26, 0, "-1.00000000000000000E+0100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatExt(c.x, c.width, c.decimals), c.text) << static_cast<double>(c.x);
}

TEST(FormatExt, FirstStageDecidesDecimalLookingTies)
{
    // The double nearest 0.285 lies below the tie, the extended one above within 17 decimals:
    // the first stage keeps the double's 0.28499999999999998 and rounds the extended to 0.285.
    EXPECT_EQ(FormatExt(static_cast<long double>(0.285), 4, 2), "0.28");
    EXPECT_EQ(FormatExt(0.285L, 4, 2), "0.29");
    // An exact binary tie at the 18th decimal goes to the even digit in the first stage, not away.
    const long double tie = std::ldexp(1.0L, -18);  // 0.000003814697265625
    EXPECT_EQ(FormatExt(tie, 0, 17), "0.00000381469726562");
    EXPECT_EQ(FormatExt(-tie, 0, 17), "-0.00000381469726562");
    // Asking for 18 decimals makes the first stage visible: the final 5 was already rounded away
    // at the 17th decimal, and the 18th place is a filled-in zero.
    EXPECT_EQ(FormatExt(tie, 0, 18), "0.000003814697265620");
}

TEST(FormatExt, CarryOutOfTheLeadingDigit)
{
    // Rounding can lengthen the number: 9.996 has one digit before the point and 10.00 has two.
    // Width 0 rules out padding, so a lost or extra character would show.
    EXPECT_EQ(FormatExt(9.996L, 0, 2), "10.00");
    EXPECT_EQ(FormatExt(-99.95L, 0, 1), "-100.0");
    EXPECT_EQ(FormatExt(999999.5L, 0, 0), "1000000");
}

TEST(FormatExt, NotANumberAndInfinities)
{
    // True infinities and NaN have texts of their own, +Inf, -Inf and Nan. These carry no closing
    // point, unlike the +inf. that stands for 2147483647, but they are padded in the same way.
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(FormatExt(std::numeric_limits<long double>::quiet_NaN(), 6, 2), "   Nan");
    EXPECT_EQ(FormatExt(inf, 6, 2), "  +Inf");
    EXPECT_EQ(FormatExt(-inf, 2, 2), "-Inf");
}

TEST(FormatExt, SwitchesToExponentFormAtTwoToThe120)
{
    const long double limit = std::ldexp(1.0L, 120);
    // The nearest representable value below 2^120, about 1.329e36, still prints in full with its
    // 37 digits, so the two calls pin the switch to the exact limit.
    const long double below = std::nextafter(limit, 0.0L);
    EXPECT_EQ(FormatExt(below, 0, 0).find('E'), std::string::npos);
    EXPECT_EQ(FormatExt(below, 0, 0).size(), 37u);
    EXPECT_EQ(FormatExt(limit, 12, 0), " 1.329E+0036");
    EXPECT_EQ(FormatExt(-limit, 10, 5), "-1.3E+0036");
    EXPECT_EQ(FormatExt(std::numeric_limits<long double>::max(), 10, 0), " 1.2E+4932");
}

TEST(FormatExt, IgnoresTheProcessLocale)
{
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the locale changes.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Systems differ in how they name this locale, so two spellings are tried. A failed setlocale
    // changes nothing, so the skip needs no restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    // Both texts are made while the comma locale is active and compared after the restore, so only
    // the calls under test run under it.
    const std::string text = FormatExt(1234.5L, 9, 2);
    const std::string small = FormatExtNoLeadZero(0.73L, 5, 2);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "  1234.50");
    EXPECT_EQ(small, "  .73");
}

TEST(FormatExtNoLeadZero, BlanksTheUnitsZero)
{
    // The zero is exchanged for a blank and not removed: " 0.73" becomes "  .73", still five
    // characters, so columns stay aligned.
    EXPECT_EQ(FormatExtNoLeadZero(0.73L, 5, 2), "  .73");
    EXPECT_EQ(FormatExtNoLeadZero(1.0L, 5, 2), " 1.00");
    EXPECT_EQ(FormatExtNoLeadZero(0.0L, 5, 2), "  .00");
    // The choice depends on the rounded text: 0.996 becomes 1.00 first, and then there is no
    // leading zero left to blank.
    EXPECT_EQ(FormatExtNoLeadZero(0.996L, 5, 2), " 1.00");
    // A zero that is not a leading zero stays, whichever position it holds.
    EXPECT_EQ(FormatExtNoLeadZero(10.5L, 5, 2), "10.50");
    EXPECT_EQ(FormatExtNoLeadZero(100.0L, 6, 2), "100.00");
    EXPECT_EQ(FormatExtNoLeadZero(MissingValue, 5, 2), "    .");
    // no infinity rule here
    EXPECT_EQ(FormatExtNoLeadZero(2147483647.0L, 12, 0), "  2147483647");
}

TEST(FormatExtNoLeadZero, WidthBelowDecimalsPlusTwoIsTheCallersFault)
{
    // Two decimals need at least width 4, which leaves room for the units digit and the point;
    // width 3 is rejected with an exception.
    EXPECT_THROW(FormatExtNoLeadZero(0.5L, 3, 2), ERunError);
}

// ---- Integer texts -----------------------------------------------------------------------------

TEST(FormatInt, MarkerInfinityAndPadding)
{
    struct Case { int width; std::int64_t value; std::string text; };
    // The marker prints as (-) at any width, but the infinity texts need a width above zero, so
    // width 0 or -1 gives the plain digits. The rule looks at digits, not size: -12147483647
    // contains 2147483647 and becomes -inf., while -2147483648 does not and is printed in full.
    const Case cases[] = {
        {5, -2147483647, "  (-)"},
        {0, -2147483647, "(-)"},
        {0, 2147483647, "2147483647"},
        {-1, 2147483647, "2147483647"},
        {8, 2147483647, "   +inf."},
        {12, -12147483647LL, "       -inf."},
        {4, -2147483648LL, "-2147483648"},
        {4, 42, "  42"},
        {1, -7, "-7"},
        {0, INT64_MAX, "9223372036854775807"},
        {0, INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatInt(c.width, c.value), c.text) << c.value;
}

// ---- Fields of table lines -------------------------------------------------------------------

TEST(JoinFields, OneBlankOnlyWhereTwoFieldsWouldTouch)
{
    struct Case { std::vector<std::string> fields; std::string line; };
    // A blank is added only if the line so far does not end with one and the next field does not
    // begin with one. In width 8, 15562.406 overflows to nine characters and 2660.621 fills all
    // eight, so both would touch their neighbour, while "   1.000" brings its own blanks.
    const Case cases[] = {
        // Fields that fit their width: plain concatenation.
        {{"       t-value", FormatExt(1.5L, 8, 3), FormatExt(-2.25L, 8, 3)}, "       t-value   1.500  -2.250"},
        // A value that fills or overflows its width gets its blank, wherever it stands.
        {{"       t-value", FormatExt(15562.4062L, 8, 3), FormatExt(2660.621L, 8, 3), FormatExt(1.0L, 8, 3)},
         "       t-value 15562.406 2660.621   1.000"},
        {{FormatInt(3, 100), FormatInt(3, -100), FormatInt(3, 7)}, "100 -100  7"},
        // A field that begins or a line that ends with a blank needs none; empty ones change nothing.
        {{"Item ", "12", "", "x"}, "Item 12 x"},
        {{"", "ab"}, "ab"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Adding one field at a time shows that the decision needs only the end of the line so
        // far, so a line may be built over several calls.
        for (const std::string& f : c.fields) AppendFields(joined, {f});
        EXPECT_EQ(joined, c.line);
    }
    EXPECT_EQ(JoinFields({"   x", "1234", "-5"}), "   x 1234 -5");
    std::string line = "ab";
    // The text already in the line counts as the first field, and the call returns the extended
    // line.
    EXPECT_EQ(AppendFields(line, {" c", "d", "e "}), "ab c d e ");
}

TEST(FormatIntZeroPad, NumberedNames)
{
    EXPECT_EQ(FormatIntZeroPad(7, 2), "07");
    EXPECT_EQ(FormatIntZeroPad(123, 2), "123");
    EXPECT_EQ(FormatIntZeroPad(-5, 4), "00-5");
    // The marker text is filled with blanks even here, while the infinity text on the next line
    // gets zeros.
    EXPECT_EQ(FormatIntZeroPad(MissingInt, 5), "  (-)");
    EXPECT_EQ(FormatIntZeroPad(2147483647, 6), "0+inf.");
}

TEST(FormatHex, UpperCaseZeroFilled)
{
    // The marker gives two dashes whatever the number of digits asked for; the second argument is
    // only a minimum, as 255 with 1 digit shows.
    EXPECT_EQ(FormatHex(MissingInt, 4), "--");
    EXPECT_EQ(FormatHex(255, 4), "00FF");
    EXPECT_EQ(FormatHex(255, 1), "FF");
    EXPECT_EQ(FormatHex(0, 0), "0");
    // Negative values print as their 32-bit two's complement pattern, so -1 has eight digits. The
    // smallest integer, one below the marker, is an ordinary value and prints as 80000000.
    EXPECT_EQ(FormatHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(FormatHex(INT32_MIN, 2), "80000000");
    EXPECT_EQ(FormatHex(0xABCDE, 8), "000ABCDE");
}

// ---- ParseFloat --------------------------------------------------------------------------------

TEST_F(ParseFloatTest, GrammarUnderPointSeparator)
{
    struct Case { const char* text; std::optional<long double> value; };  // nullopt: the marker
    // Blanks around the number are ignored, and a sign may come first. A lone point counts as
    // zero, but an exponent needs a digit, and something must stand before it: ".e7" is 0 and "e5"
    // is the marker. Too large a value gives the marker as well, yet a zero stays zero whatever
    // its exponent.
    const Case cases[] = {
        {"1.5", 1.5L},
        {"0.01", 0.01L},
        {"  2e3  ", 2000.0L},
        {"+.5", 0.5L},
        {"-.25", -0.25L},
        {"5.", 5.0L},
        {".", 0.0L},
        {".e7", 0.0L},
        {"1E+5", 1e5L},
        {"1e-2", 0.01L},
        {"-12", -12.0L},
        {"007.50", 7.5L},
        {"0.1", 0.1L},
        {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
        {"1.18973149535723176502e4932", std::numeric_limits<long double>::max()},
        {"0e99999999999999999999", 0.0L},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1 5", std::nullopt},
        {"\t1", std::nullopt},  // only the blank is a blank
        {"1\n", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"--1", std::nullopt},
        {"1e4933", std::nullopt},  // beyond the extended range
        {"-1e99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const long double v = ParseFloat(c.text);
        // Values are compared exactly, so the parser has to round to the same long double as the
        // compiler does for the literal.
        if (c.value)
            EXPECT_EQ(v, *c.value) << '"' << c.text << '"';
        else
            EXPECT_TRUE(IsMarker(v)) << '"' << c.text << "\" gave " << static_cast<double>(v);
    }
}

TEST_F(ParseFloatTest, ValuesBelowTheRangeUnderflowToZero)
{
    EXPECT_EQ(ParseFloat("1e-5000"), 0.0L);
    // The exponent itself is too long for a 64-bit integer, so it must be limited while it is read
    // and not wrap round to a positive one.
    EXPECT_EQ(ParseFloat("0.0001e-99999999999999"), 0.0L);
    const long double negative = ParseFloat("-1e-5000");
    EXPECT_EQ(negative, 0.0L);
    // -0.0 equals 0.0 in a comparison, so the kept sign can be seen only through signbit.
    EXPECT_TRUE(std::signbit(negative));
}

TEST_F(ParseFloatTest, CommaSeparatorReadsBothNotations)
{
    // With a comma set, the first point in a text is read as the separator too: "1.5" is taken as
    // "1,5". By the same rule "1.2,3" turns into "1,2,3", with one separator too many.
    DecimalSeparator = ',';
    EXPECT_EQ(ParseFloat("0.01"), 0.01L);
    EXPECT_EQ(ParseFloat("0,01"), 0.01L);
    EXPECT_EQ(ParseFloat("1.5"), 1.5L);
    EXPECT_EQ(ParseFloat(" -2,5e1 "), -25.0L);
    EXPECT_EQ(ParseFloat(","), 0.0L);
    EXPECT_TRUE(IsMarker(ParseFloat("1.2.3")));   // the second point stays a point
    EXPECT_TRUE(IsMarker(ParseFloat("1,2,3")));
    EXPECT_TRUE(IsMarker(ParseFloat("1.2,3")));   // the point became a second separator
}

namespace {

// Sets the environment of the user's locale for one test and restores it afterwards.
class ScopedLocaleEnv {
public:
    // LC_ALL overrides the other two variables, but all three are cleared first so that nothing
    // from the user's environment remains.
    explicit ScopedLocaleEnv(const char* lcAll)
    {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* v = std::getenv(name);
            // The value is copied at once because the pointer from getenv may not survive the
            // changes that follow. An unset variable is stored as nullopt, which lets the
            // destructor unset it again and not set it to an empty text.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            ::unsetenv(name);
        }
        ::setenv("LC_ALL", lcAll, 1);
    }
    ~ScopedLocaleEnv()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // A copy would restore the environment twice, the second time perhaps over settings made in
    // between.
    ScopedLocaleEnv(const ScopedLocaleEnv&) = delete;
    ScopedLocaleEnv& operator=(const ScopedLocaleEnv&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool GermanLocaleAvailable()
{
    // The name is saved as a string and put back whether or not the German locale could be set, so
    // this check leaves the process locale unchanged.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_NUMERIC, saved.c_str());
    return ok;
}

}  // namespace

TEST_F(ParseFloatTest, GermanProcessLocaleDoesNotChangeParsing)
{
    if (!GermanLocaleAvailable()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Recorded while the locale is active: without a comma really in force, the parsing results
    // below would prove nothing about the locale's influence.
    const bool commaLocale = std::localeconv()->decimal_point[0] == ',';
    const long double point = ParseFloat("0.01");
    const long double comma = ParseFloat("0,01");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(commaLocale);
    EXPECT_EQ(point, 0.01L);
    EXPECT_TRUE(IsMarker(comma));  // the separator setting decides, not the process locale
}

TEST_F(ParseFloatTest, InitDecimalSeparatorReadsTheUsersLocale)
{
    {
        ScopedLocaleEnv env("C");
        // A value that no locale here would supply, so the point found afterwards must have been
        // set by InitDecimalSeparator.
        DecimalSeparator = ';';
        InitDecimalSeparator();
        EXPECT_EQ(DecimalSeparator, '.');
    }
    {
        // A locale name the system does not know leads to the point and not to an error.
        ScopedLocaleEnv env("no_such_locale.XYZ");
        InitDecimalSeparator();
        EXPECT_EQ(DecimalSeparator, '.');
    }
    // Stands after the first two blocks because these need no German locale and should run
    // everywhere.
    if (!GermanLocaleAvailable()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // A query for LC_ALL describes all categories in one string, so a change to any of them would
    // show in the comparison below.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        ScopedLocaleEnv env("de_DE.UTF-8");
        InitDecimalSeparator();
    }
    // Checked after the environment was restored: the separator is a stored setting and does not
    // follow later changes of the variables.
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);  // process locale untouched
    EXPECT_EQ(ParseFloat("0.01"), 0.01L);
    EXPECT_EQ(ParseFloat("0,01"), 0.01L);
}

// ---- ParseInt and IsDigit ----------------------------------------------------------------------

TEST(ParseInt, DecimalAndHexadecimal)
{
    struct Case { const char* text; std::int32_t value; };
    // Surrounding control characters are cut here, which ParseFloat does not do, and leading zeros
    // do not mean octal. Hexadecimal takes no sign and fills the 32 bits directly, so $FFFFFFFF is
    // -1. The value counts, not the number of digits: $000000010 is 16, while $100000000 needs a
    // 33rd bit and gives the marker.
    const Case cases[] = {
        {" 42 ", 42},
        {"\t-12\r\n", -12},
        {"+7", 7},
        {"0042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000010", 16},
        {"", MissingInt},
        {"   ", MissingInt},
        {"4.2", MissingInt},
        {"+", MissingInt},
        {"-", MissingInt},
        {"12a", MissingInt},
        {"1 2", MissingInt},
        {"2147483648", MissingInt},
        {"-2147483649", MissingInt},
        {"99999999999999999999", MissingInt},
        {"$", MissingInt},
        {"0x", MissingInt},
        {"-$10", MissingInt},
        {"$100000000", MissingInt},
        {"$1G", MissingInt},
        {"1e3", MissingInt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(IsDigit, OnlyTheTenDigits)
{
    // The counter is an int so that it can reach 256 and end the loop. The cast covers the upper
    // 128 bytes too, which are negative where char is signed, and a failure prints the code as a
    // number.
    for (int ch = 0; ch < 256; ++ch)
        EXPECT_EQ(IsDigit(static_cast<char>(ch)), ch >= '0' && ch <= '9') << ch;
}
