/*
 * Exercises the base layer: range-checked containers, rounding and checked arithmetic, messages
 * for users, the random generator and the in-memory text pane and grid. Most faults are provoked
 * inside a small lambda handed to KindOf, which turns the raised error into a kind that can be
 * compared. The random generator keeps one shared seed, so those tests set it first and then
 * depend on the exact order of the draws. Fixed numbers elsewhere sit on both sides of a limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <typeinfo>
#include <vector>

#include "kv_core.h"
#include "kv_random.h"
#include "kv_text.h"
#include "run_error_support.h"

using namespace kv;

TEST(CheckedArray, AnyLowerBoundAndRangeViolation)
{
    // Bounds -1 to 100 make 102 elements, so index -1 must land on the first stored item and 100
    // on the last.
    CheckedArray<int, -1, 100> a{};
    a[-1] = 7;
    a[100] = 9;
    EXPECT_EQ(a[-1], 7);
    EXPECT_EQ(a.items.front(), 7);
    EXPECT_EQ(a.items.back(), 9);
    EXPECT_EQ(KindOf([&] { (void)a[-2]; }), RunErrorKind::RangeCheck);
    EXPECT_EQ(KindOf([&] { (void)a[101]; }), RunErrorKind::RangeCheck);

    CheckedArray<CheckedArray<long double, 0, 2>, 1, 5000> m{};
    m[5000][2] = 1.5L;
    EXPECT_EQ(m[5000][2], 1.5L);
    // The outer index starts at 1 and the inner at 0; this access and the next show that each
    // level checks its own bounds.
    EXPECT_EQ(KindOf([&] { (void)m[0][0]; }), RunErrorKind::RangeCheck);
    EXPECT_EQ(KindOf([&] { (void)m[1][3]; }), RunErrorKind::RangeCheck);
}

TEST(CheckedArray, SpansAndVectorsCheckTheirLength)
{
    CheckedArray<long double, 0, 3> a{};
    CheckedSpan<const long double> s = a;
    // Bounds 0 to 3 are four elements. The span has to take over that length, or index 4 would
    // pass unnoticed.
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(KindOf([&] { (void)s[4]; }), RunErrorKind::RangeCheck);
    CheckedVector<int> v(2);
    EXPECT_EQ(KindOf([&] { (void)v[2]; }), RunErrorKind::RangeCheck);
    EXPECT_EQ(KindOf([&] { (void)v[-1]; }), RunErrorKind::RangeCheck);
}

TEST(Rounding, HalvesGoToEvenAndCutDropsTheFraction)
{
    struct Case { long double x; std::int32_t rounded, cut; };
    // A half goes to the even neighbour, so 1.5 and 2.5 both become 2. Cutting moves toward zero,
    // so -2.7 becomes -2.
    for (const Case& c : {Case{0.5L, 0, 0}, Case{1.5L, 2, 1}, Case{2.5L, 2, 2}, Case{-0.5L, 0, 0},
                          Case{-1.5L, -2, -1}, Case{-2.7L, -3, -2}, Case{2.4999L, 2, 2}}) {
        EXPECT_EQ(RoundToInt32(c.x), c.rounded) << static_cast<double>(c.x);
        EXPECT_EQ(TruncToInt32(c.x), c.cut) << static_cast<double>(c.x);
    }
    EXPECT_EQ(RoundToInt32(2147483647.0L), 2147483647);
    // The half lies between 2147483647 and 2147483648; the even one is chosen and is one past the
    // 32-bit limit.
    EXPECT_EQ(KindOf([] { RoundToInt32(2147483647.5L); }), RunErrorKind::IntOverflow);
    EXPECT_EQ(KindOf([] { TruncToInt32(-2147483649.0L); }), RunErrorKind::IntOverflow);
    EXPECT_EQ(KindOf([] { RoundToInt32(std::numeric_limits<long double>::quiet_NaN()); }),
              RunErrorKind::InvalidOp);
}

TEST(CheckedIntegers, OverflowIsARunError)
{
    EXPECT_EQ(AddInt32(2147483646, 1), 2147483647);
    EXPECT_EQ(KindOf([] { AddInt32(2147483647, 1); }), RunErrorKind::IntOverflow);
    // The product is 2^31, the first value above the range.
    EXPECT_EQ(KindOf([] { MulInt32(65536, 32768); }), RunErrorKind::IntOverflow);
    EXPECT_EQ(KindOf([] { ToInt32(2147483648LL); }), RunErrorKind::IntOverflow);
    EXPECT_EQ(KindOf([] { MulInt64(INT64_MAX, 2); }), RunErrorKind::IntOverflow);
}

// What a message box says for the exception that ended a handler: never a bare exception name.
TEST(UserMessages, OutOfMemoryIsASentenceAndBareNamesBecomeOne)
{
    const std::string internal = "The action was stopped by an internal error (";
    struct TCase {
        const char* What;
        std::function<void()> Throw;
        std::string Message;  // the whole text, or the start of the internal-error sentence
        // False where the text continues with wording from the standard library or a closing
        // bracket, so only its start is compared.
        bool Whole;
    };
    // Reserving beyond max_size throws std::length_error, not bad_alloc, yet the user is to read
    // the same out-of-memory sentence.
    const std::vector<TCase> cases = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, OutOfMemoryMessage, true},
        {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, OutOfMemoryMessage, true},
        {"a string beyond max_size", [] { std::string().reserve(std::string().max_size() + 1); }, OutOfMemoryMessage, true},
        {"bad_cast", [] { throw std::bad_cast(); }, internal + "std::bad_cast)", false},
        {"at() past the end", [] { (void)std::vector<int>(3).at(5); }, internal + "vector::_M_range_check", false},
        {"empty text", [] { throw std::runtime_error(""); }, internal + "no text)", false},
        {"a run error", [] { RaiseRangeError(); }, "Range check error", true},
        {"a message of the program", [] { throw std::runtime_error("Error opening x.dat"); }, "Error opening x.dat", true},
    };
    for (const TCase& c : cases) {
        // Stays in place if nothing is thrown, so the comparison below fails with a telling text.
        std::string message = "nothing thrown";
        try {
            c.Throw();
        } catch (const std::exception& e) {
            message = UserMessageOf(e);
        }
        if (c.Whole) EXPECT_EQ(message, c.Message) << c.What;
        else EXPECT_EQ(message.rfind(c.Message, 0), 0u) << c.What << ": " << message;
        EXPECT_EQ(message.find("std::bad_alloc"), std::string::npos) << c.What;
    }
}

TEST(FloatFaults, CheckedOperationsRaiseTheMatchingError)
{
    // A finite number over zero and zero over zero are different faults; likewise the logarithm of
    // 0 is a division by zero and that of a negative number an invalid operation.
    EXPECT_EQ(KindOf([] { CheckedDiv(1, 0); }), RunErrorKind::ZeroDivide);
    EXPECT_EQ(KindOf([] { CheckedDiv(0, 0); }), RunErrorKind::InvalidOp);
    EXPECT_EQ(KindOf([] { CheckedLn(0); }), RunErrorKind::ZeroDivide);
    EXPECT_EQ(KindOf([] { CheckedLn(-1); }), RunErrorKind::InvalidOp);
    EXPECT_EQ(KindOf([] { CheckedSqrt(-1e-30L); }), RunErrorKind::InvalidOp);
    EXPECT_EQ(KindOf([] { CheckedExp(1e6L); }), RunErrorKind::FloatOverflow);
    EXPECT_EQ(CheckedExp(-1e6L), 0.0L);  // underflow gives 0
    // Has to exist before the division below, since it reports faults that happen during its
    // lifetime.
    FloatFaultScope scope;
    // Volatile makes the division happen at run time; folded by the compiler, it would leave no
    // fault to detect.
    volatile long double zero = 0;
    volatile long double r = 1 / zero;
    (void)r;
    EXPECT_TRUE(scope.Faulted());
    EXPECT_EQ(KindOf([&] { scope.Check(); }), RunErrorKind::ZeroDivide);
}

// Expected values: tests/oracles/random_golden.py
TEST(RandomGenerator, ReproducesTheGoldenSequenceFromSeedZero)
{
    SetRandSeed(0);
    // A draw is the new seed divided by 2^32, so the third numerator reappears as the seed read
    // back afterwards.
    EXPECT_EQ(RandomUniform(), 1.0L / 4294967296.0L);
    EXPECT_EQ(RandomUniform(), 134775814.0L / 4294967296.0L);
    EXPECT_EQ(RandomUniform(), 3698175007.0L / 4294967296.0L);
    EXPECT_EQ(GetRandSeed(), 3698175007u);

    SetRandSeed(0);
    // These are the same draws scaled to ten slots: the third, about 0.861, falls into slot 8.
    for (int expected : {0, 0, 8, 2, 2, 6, 3, 1}) EXPECT_EQ(RandomBelow(10), expected);
    // Continues from the eight draws above without a new seed; inserting a draw between the loops
    // would change these numbers.
    for (int expected : {372, 425, 82, 474, 70}) EXPECT_EQ(RandomBelow(1000), expected);

    SetRandSeed(0);
    for (double expected : {10.7968704984288, 7.60507757869022, 9.02775225945316, 6.1831352954549,
                            8.31858026402733})
        EXPECT_NEAR(static_cast<double>(RandomNormal(10, 2)), expected, 1e-12);
}

TEST(RandomGenerator, SameSeedSameDraws)
{
    SetRandSeed(20261212);
    const long double a = RandomNormal(0, 1);
    const int b = RandomBelow(5000);
    // Setting the seed again must replay both the normal draw and the integer after it, so the
    // normal draw may not keep anything back between calls.
    SetRandSeed(20261212);
    EXPECT_EQ(RandomNormal(0, 1), a);
    EXPECT_EQ(RandomBelow(5000), b);
    EXPECT_EQ(KindOf([] { RandomBelow(0); }), RunErrorKind::RangeCheck);
}

TEST(MemoryTextPane, EntriesWithLineBreaksAddSeveralLines)
{
    MemoryTextPane pane;
    pane.Append("first");
    pane.Append("\r\n     > CML");            // empty line first
    // A lone LF and a lone CR each end a line, just as the CR LF pair does.
    pane.Append("a\nb\rc");
    pane.Append("\r\n\r\n\r\n");              // the closing three line breaks: four empty lines
    const std::vector<std::string> expected{"first", "", "     > CML", "a", "b", "c", "", "", "", ""};
    EXPECT_EQ(pane.Lines(), expected);
    // Ten lines carry the indexes 0 to 9, so 10 is the first one outside.
    EXPECT_EQ(KindOf([&] { (void)pane.Line(10); }), RunErrorKind::RangeCheck);
}

TEST(MemoryTextPane, SelectionReplacesInTheWholeText)
{
    MemoryTextPane pane;
    pane.Append("1.5\r\n2.25");
    pane.Select(1, 1);
    pane.ReplaceSelection(",");
    // The position counts in the whole text, with the line break as two characters: the second dot
    // is at 6.
    pane.Select(static_cast<int>(pane.Text().find('.')), 1);
    pane.ReplaceSelection(",");
    EXPECT_EQ(pane.Text(), "1,5\r\n2,25");
    EXPECT_EQ(pane.LineCount(), 2);
    pane.SetLine(1, "x");
    EXPECT_EQ(pane.Line(1), "x");
}

TEST(MemoryGrid, KeepsCellsWhenResizedAndChecksIndexes)
{
    MemoryGrid grid(2, 2);
    grid.SetCell(1, 1, "b");
    grid.SetRowCount(3);
    grid.SetColCount(4);
    // The column comes first and the row second. Growing the grid in both directions must leave
    // the cell at its place and fill the new ones with empty text.
    EXPECT_EQ(grid.Cell(1, 1), "b");
    EXPECT_EQ(grid.Cell(3, 2), "");
    // Four columns are numbered 0 to 3, so column 4 is outside although row 0 exists.
    EXPECT_EQ(KindOf([&] { (void)grid.Cell(4, 0); }), RunErrorKind::RangeCheck);
}

// The byte test of a response agrees with comparing the value, for the values an analysed matrix
// holds and for those next to them.
TEST(ZeroOneOf, AgreesWithTheComparisonOfTheValue)
{
    using L = std::numeric_limits<long double>;
    // The neighbours of 1 differ from it in the last bit and the smallest subnormals from 0 in one
    // bit, so a test that skipped a byte would be caught.
    const long double values[] = {1.0L, 0.0L, -0.0L, -1.0L, 2.0L, 0.5L, std::nextafter(1.0L, 2.0L),
                                  std::nextafter(1.0L, 0.0L), L::denorm_min(), -L::denorm_min(), L::min(),
                                  L::infinity(), -L::infinity(), L::quiet_NaN(), -2147483647.0L, 3.0L};
    for (const long double x : values) {
        // Negative zero compares equal to zero and so counts as 0, while not-a-number equals
        // nothing and gives -1.
        const std::int32_t expected = x == 1.0L ? 1 : (x == 0.0L ? 0 : -1);
        EXPECT_EQ(ZeroOneOf(x), expected) << static_cast<double>(x);
    }
}
