// The detail-page utilities: the lines each calculator writes, the limits that keep them from
// running for hours, and the symmetric functions of entered item parameters.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

#include "kv_random.h"
#include "output_test_support.h"
#include "rm_binary.h"
#include "rm_format.h"
#include "utilities.h"

namespace kv::test {
namespace {

// Puts values into the boxes of the calculators, clicks their buttons and compares the lines in
// the memos and the messages in the prompts with exact expectations. A test starts with a rig of
// its own; within a test the memo is emptied between clicks where the next comparison should see
// the lines of one calculation alone. Execution times are expected to be zero. The vector helpers
// and ElapsedText are called directly, without a window.
class Utilities : public ::testing::Test {
protected:
    TOutputRig T;
    // Sets the text without key events, so a filter on typed keys does not come into play.
    void Set(const char* box, const char* text) { T.Controls().As<QLineEdit>(box)->setText(text); }
    // Reads the memo at the moment of the call, so it has to come after the click.
    std::vector<std::string> Lines() { return T.MemoLines("divmemo"); }
};

TEST_F(Utilities, PattListsEveryPatternWithItsDigitsAndTheTime)
{
    Set("kbox", "3");
    T.Click("pattbut");
    // Three digits give 2^3 = 8 patterns, numbered from 0, with the highest digit first: 5 is 1 0
    // 1.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0    0 0 0", "1    0 0 1", "2    0 1 0", "3    0 1 1", "4    1 0 0",
                                                 "5    1 0 1", "6    1 1 0", "7    1 1 1",
                                                 " --- Execution took 00:00:00,000"}));
    EXPECT_TRUE(IsShown(T.Controls().Widget("divmemo")));
    T.SetMemo("divmemo", "");
    // Zero digits still give one pattern, the empty one, so its number stands alone.
    Set("kbox", "0");
    T.Click("pattbut");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0   ", " --- Execution took 00:00:00,000"}));
}

TEST_F(Utilities, PattRefusesLargeKAndANegativeKLeavesTheMemoHiddenUntilShown)
{
    // One above the limit. The refusal must leave the memo empty as well as give the message.
    Set("kbox", "17");
    T.Click("pattbut");
    EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{"Error: value too large (max. 16)."});
    EXPECT_TRUE(Lines().empty());
    Set("kbox", "x");
    T.Click("pattbut");
    EXPECT_TRUE(Lines().empty());
    // A negative value writes nothing but hides the memo; xbut brings it back.
    Set("kbox", "-1");
    T.Click("pattbut");
    EXPECT_FALSE(IsShown(T.Controls().Widget("divmemo")));
    EXPECT_TRUE(Lines().empty());
    T.Click("xbut");
    EXPECT_TRUE(IsShown(T.Controls().Widget("divmemo")));
}

TEST_F(Utilities, DualWritesTenDigitsWithExcessAndSignInThem)
{
    // Ten digits of two characters. The first digit takes whatever exceeds the others: 1030 = 2 *
    // 512 + 6 begins with 2. For a negative value the digits that are not zero carry the sign, so
    // -5 ends in -1 0 -1.
    for (const auto& [value, line] : {std::pair{"5", " 0 0 0 0 0 0 0 1 0 1"}, std::pair{"1030", " 2 0 0 0 0 0 0 1 1 0"},
                                      std::pair{"-5", " 0 0 0 0 0 0 0-1 0-1"}, std::pair{"1023", " 1 1 1 1 1 1 1 1 1 1"}}) {
        T.SetMemo("divmemo", "");
        Set("kbox", value);
        T.Click("dualbut");
        EXPECT_EQ(Lines(), std::vector<std::string>{line}) << value;
    }
}

TEST_F(Utilities, FactorialsAreExactToTwentyAndMissingBeyond)
{
    Set("kbox", "21");
    T.Click("facbut");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "   1:                         1");
    EXPECT_EQ(lines[4], "   5:                       120");
    // 20! is the last factorial that fits into a signed 64-bit integer; 21! is shown as missing.
    EXPECT_EQ(lines[19], "  20:       2432902008176640000");
    EXPECT_EQ(lines[20], "  21:                       (-)");
    T.SetMemo("divmemo", "");
    for (const char* quiet : {"0", "-3", ""}) {
        Set("kbox", quiet);
        T.Click("facbut");
    }
    EXPECT_TRUE(Lines().empty());
    Set("kbox", "1001");
    T.Click("facbut");
    // The list is compared as a whole, so it also shows that zero, a negative value and an empty
    // box gave no message.
    EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{"Error: value too large (max. 1000)."});
}

TEST_F(Utilities, NukListsTheBinomialsOfN)
{
    Set("kbox", "4");
    T.Click("nukbut");
    // A heading, the n + 1 binomials for 0 to n, and an empty line at the end.
    EXPECT_EQ(Lines(), (std::vector<std::string>{" *** n = 4", "   4   0                     1", "   4   1                     4",
                                                 "   4   2                     6", "   4   3                     4",
                                                 "   4   4                     1", ""}));
    T.SetMemo("divmemo", "");
    Set("kbox", "none");
    T.Click("nukbut");
    // Without a number the heading shows the missing mark and no binomials follow.
    EXPECT_EQ(Lines(), (std::vector<std::string>{" *** n = (-)", ""}));
    Set("kbox", "1001");
    T.Click("nukbut");
    EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{"Error: value too large (max. 1000)."});
    Set("kbox", "21");
    T.SetMemo("divmemo", "");
    T.Click("nukbut");
    // Above 20 even the binomial of 0, which is 1, is shown as missing.
    EXPECT_EQ(Lines()[1], "  21   0                   (-)");
}

TEST_F(Utilities, RInKCountsThePatternsWithAScore)
{
    Set("kkkbox", "4");
    Set("rrrbox", "2");
    T.Click("rinkbut");
    // Of the 2^4 = 16 patterns, 4 over 2 = 6 have the score 2.
    EXPECT_EQ(Lines(), std::vector<std::string>{
                           "16 patterns searched, 6 patterns with r = 2 found --- execution took 00:00:00,000"});
    Set("kkkbox", "10");
    for (std::int32_t r = -1; r <= 11; ++r) {
        T.SetMemo("divmemo", "");
        Set("rrrbox", IntText(r).c_str());
        T.Click("rinkbut");
        // The scores run one step beyond both ends, where no pattern can match; Binomial is not
        // asked for these.
        const std::int64_t expected = r < 0 || r > 10 ? 0 : Binomial(10, r);
        // The blank after the score ends the number, so r = 1 cannot be mistaken for 10 or 11.
        EXPECT_EQ(Lines().at(0).rfind("1024 patterns searched, " + IntText(expected) + " patterns with r = " + IntText(r) + " ", 0),
                  0u)
            << Lines().at(0);
    }
    T.SetMemo("divmemo", "");
    Set("kkkbox", "26");
    T.Click("rinkbut");
    Set("kkkbox", "");
    T.Click("rinkbut");
    EXPECT_TRUE(Lines().empty());
    // One message for two clicks: 26 is above the limit, and the empty box is passed over in
    // silence.
    EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{"Error: value too large (max. 25)."});
}

// Upper-tail probabilities from R (app/tests/oracles/pchisq_tail.R).
struct TTail {
    const char* Chi;
    const char* Df;
    double P;
};
// For df = 2 the tail has the closed form exp(-chi/2), which allows a check by hand: exp(-0.25) =
// 0.7788 for 0.5.
const TTail Tails[] = {
    {"3.84", "1", 0.050043521248705224},  {"10", "5", 0.075235246146512197},   {"0.5", "2", 0.77880078307140488},
    {"25.3", "12", 0.013463523240032053}, {"100", "80", 0.064570368921132992}, {"7.5", "3", 0.057558451972636406},
    {"0.001", "1", 0.97477287936996038},
};

TEST_F(Utilities, ChiSquareTailsMatchR)
{
    for (const TTail& c : Tails) {
        SCOPED_TRACE(std::string(c.Chi) + " df " + c.Df);
        T.SetMemo("divmemo", "");
        Set("chbox", c.Chi);
        Set("dfbox", c.Df);
        T.Click("pchibut");
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].size(), 20u);
        // Fifteen characters follow the point in a field of 20.
        EXPECT_EQ(lines[0].size() - lines[0].find('.') - 1, 15u);
        EXPECT_NEAR(static_cast<double>(ParseFloat(lines[0])), c.P, 1e-8);
    }
}

TEST_F(Utilities, ChiSquareRefusesWhatIsNoValidValue)
{
    struct TCase {
        const char* Chi;
        const char* Df;
        const char* Message;
        const char* Focus;
    };
    // One value in a row is wrong and the other valid, so the message and the focus must point to
    // the wrong one. A df of 1.5 is refused because it is not whole.
    const TCase cases[] = {{"", "3", "Invalid value for chi-square.", "chbox"},
                           {"abc", "3", "Invalid value for chi-square.", "chbox"},
                           {"2", "0", "Invalid value for df.", "dfbox"},
                           {"2", "-4", "Invalid value for df.", "dfbox"},
                           {"2", "1.5", "Invalid value for df.", "dfbox"}};
    T.Rig.Form->show();
    for (const TCase& c : cases) {
        T.Prompts().Messages.clear();
        Set("chbox", c.Chi);
        Set("dfbox", c.Df);
        T.Click("pchibut");
        EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{c.Message}) << c.Chi << " " << c.Df;
        // The focus goes to the box that has to be corrected.
        EXPECT_EQ(T.Rig.Form->focusWidget(), T.Controls().Widget(c.Focus));
    }
    EXPECT_TRUE(Lines().empty());
}

// ---- GAMMA --------------------------------------------------------------------------------------

// Column 0 of the first table, "   GX   r: " + the value of all items, row by row.
std::vector<std::string> GammaColumn(const std::vector<std::string>& lines, std::int32_t k)
{
    // A score whose line is not found adds nothing, so the caller has to check the size before it
    // takes an index as a score.
    std::vector<std::string> values;
    for (std::int32_t r = 0; r <= k; ++r) {
        const std::string head = "   GX " + FormatInt(3, r) + ": ";
        for (const std::string& line : lines) {
            if (line.rfind(head, 0) == 0) {
                values.push_back(line.substr(head.size(), 10));
                // Stops at the first match, which keeps to the first table if a later one repeats
                // the line head.
                break;
            }
        }
    }
    return values;
}

TEST_F(Utilities, GammaOfTenEqualItemsGivesTheBinomialsWithEveryAlgorithm)
{
    Set("gamma_k", "10");
    T.Click("gamma_ok_but");
    auto* grid = T.Controls().As<QTableWidget>("gamma_eps");
    // One heading row and one row per item.
    ASSERT_EQ(grid->rowCount(), 11);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(TGridQt(grid).Cell(1, i), "0");
    // The algorithms are picked by their position in the list, and the memo is emptied before each
    // run.
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        T.SetMemo("gamma_lst", "");
        T.Controls().As<QComboBox>("opt_gamma_xalg")->setCurrentIndex(code);
        T.Click("gamma_go_but");
        const std::vector<std::string> lines = T.MemoLines("gamma_lst");
        ASSERT_GT(lines.size(), 3u);
        std::string zeros;
        for (int i = 0; i < 10; ++i) zeros += "   0.000";
        // Log values of 0 are antilogs of exp(0) = 1. With all items equal to 1, the function of
        // order r counts the ways to choose r of 10 items, for example 252 for r = 5.
        EXPECT_EQ(lines[0], "  Sig: " + zeros);
        EXPECT_EQ(lines[1].substr(0, 23), "  Eps:    1.000   1.000");
        EXPECT_EQ(lines[2], "");
        const std::vector<std::string> column = GammaColumn(lines, 10);
        ASSERT_EQ(column.size(), 11u);
        // gamma_0 = 1 is no sum: the difference and enumeration algorithms leave it unset (".").
        EXPECT_TRUE(column[0] == "     1.000" || column[0] == "         .") << column[0];
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(column[r], FormatExt(static_cast<long double>(Binomial(10, r)), 10, 3)) << r;
        EXPECT_TRUE(IsShown(T.Controls().Widget("gamma_lst")));
    }
}

TEST_F(Utilities, GammaAntilogValuesMustBePositive)
{
    Set("gamma_k", "4");
    T.Click("gamma_ok_but");
    // Unchecked, the grid's values are read as antilogs, which have to be positive.
    T.Controls().As<QCheckBox>("opt_gamma_log")->setChecked(false);
    TGridQt grid(T.Controls().As<QTableWidget>("gamma_eps"));
    for (int i = 1; i <= 4; ++i) grid.SetCell(1, i, "1.5");
    grid.SetCell(1, 3, "0");
    T.Click("gamma_go_but");
    // The message names the item and repeats the value as entered, and nothing is calculated.
    EXPECT_EQ(T.Prompts().Messages,
              std::vector<std::string>{"Error: Antilog values [exp(x)] cannot be zero or negative (item 3: 0)."});
    EXPECT_TRUE(T.MemoLines("gamma_lst").empty());
    // Antilog 1.5 is the log value -ln 1.5.
    grid.SetCell(1, 3, "1.5");
    T.Click("gamma_go_but");
    EXPECT_EQ(T.MemoLines("gamma_lst").at(0), "  Sig:   -0.405  -0.405  -0.405  -0.405");
    // A log value that is no number is refused too.
    T.SetMemo("gamma_lst", "");
    T.Controls().As<QCheckBox>("opt_gamma_log")->setChecked(true);
    grid.SetCell(1, 2, "x");
    T.Click("gamma_go_but");
    // The last message is taken, because the one from the first click is still in the list.
    EXPECT_EQ(T.Prompts().Messages.back(), "Error: Invalid value (item 2: x).");
    EXPECT_TRUE(T.MemoLines("gamma_lst").empty());
}

TEST_F(Utilities, GammaOkTakesOneToFiftyItems)
{
    for (const auto& [text, message] :
         {std::pair{"", "Error: Invalid value for k (number of items). Pls. correct."},
          std::pair{"0", "Error: Number of items (k) must be between 1 and 50. Pls. correct."},
          std::pair{"51", "Error: Number of items (k) must be between 1 and 50. Pls. correct."}}) {
        T.Prompts().Messages.clear();
        Set("gamma_k", text);
        T.Click("gamma_ok_but");
        EXPECT_EQ(T.Prompts().Messages, std::vector<std::string>{message}) << text;
        // A refused number leaves the grid at the two rows it started with.
        EXPECT_EQ(T.Controls().As<QTableWidget>("gamma_eps")->rowCount(), 2);
    }
    // The upper limit itself is accepted.
    Set("gamma_k", "50");
    T.Click("gamma_ok_but");
    EXPECT_EQ(T.Controls().As<QTableWidget>("gamma_eps")->rowCount(), 51);
}

TEST_F(Utilities, GammaKTakesOnlyDigitsPointCommaAndBackspace)
{
    auto* box = T.Controls().As<QLineEdit>("gamma_k");
    // Emptied first, so that the box holds nothing but what the keys put in.
    box->clear();
    for (const char* key : {"1", "a", "2", ".", "-", ",", " ", "5"}) {
        // The key code is 0, so the filter has just the text of the event to go by. sendEvent
        // delivers at once, and the box is up to date when it returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(box, &press);
    }
    // The letter, the minus and the blank are dropped. The keys are judged one by one, so point
    // and comma may follow each other although the result is no number.
    EXPECT_EQ(Ss(box->text()), "12.,5");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(box, &back);
    EXPECT_EQ(Ss(box->text()), "12.,");
}

// ---- NORM and the vector helpers ----------------------------------------------------------------

TEST_F(Utilities, NormWritesTheVectorItsCentredAndItsNormalisedForm)
{
    // The generator is shared by the whole process, so its seed is kept and put back before the
    // first assertion can end the test.
    const std::uint32_t seed = GetRandSeed();
    SetRandSeed(20240305);
    // Starts from the same seed, so UniformFrom repeats the draws of the button without touching
    // the generator.
    std::uint32_t copy = 20240305;
    std::vector<long double> v;
    for (int i = 0; i < 5; ++i) {
        // An element takes two draws. The first is stored because C++ does not fix the order of
        // two calls within one sum.
        const long double first = UniformFrom(copy);
        v.push_back(5 * first + UniformFrom(copy));
    }
    T.Click("normtestbut");
    SetRandSeed(seed);
    const std::vector<std::string> lines = T.MemoLines("lst");
    ASSERT_EQ(lines.size(), 3u);
    long double sum = 0, product = 1, mean = 0;
    std::string values;
    for (const long double x : v) {
        sum += x;
        product *= x;
        values += FormatExt(x, 8, 3);
    }
    mean = sum / 5;
    EXPECT_EQ(lines[0], values + FormatExt(sum, 10, 3) + FormatExt(product, 10, 3));
    // Five values of 8 characters and a sum of 10, which therefore starts at position 40.
    ASSERT_EQ(lines[1].size(), 50u);
    EXPECT_EQ(lines[1].substr(0, 8), FormatExt(v[0] - mean, 8, 3));
    // The centred values add up to zero, within what three printed decimals can show.
    EXPECT_NEAR(static_cast<double>(ParseFloat(lines[1].substr(40))), 0.0, 5e-4);
    // Division by the fifth root of the product, the geometric mean, makes the product of the five
    // values 1.
    EXPECT_EQ(lines[2].substr(0, 8), FormatExt(v[0] / std::pow(product, 0.2L), 8, 3));
    EXPECT_EQ(lines[2].substr(40), "     1.000");
}

TEST(VectorHelpers, ClosedFormsOverTheCountOfElementZero)
{
    TParamVector v{};
    // Element 0 holds the count, and the values start at element 1.
    v[0] = 3;
    v[1] = 2;
    v[2] = 4;
    v[3] = 8;
    v[4] = 100;  // beyond the count
    EXPECT_EQ(VectorSum(v), 14.0L);
    EXPECT_EQ(VectorProduct(v), 64.0L);
    TParamVector c{};
    CentreVector(v, c);
    EXPECT_EQ(c[0], 3.0L);
    // The sum 14 over three elements gives the mean 14/3, which is subtracted.
    EXPECT_NEAR(static_cast<double>(c[1]), 2 - 14.0 / 3, 1e-15);
    EXPECT_NEAR(static_cast<double>(c[3]), 8 - 14.0 / 3, 1e-15);
    // The element beyond the count is carried over unchanged.
    EXPECT_EQ(c[4], 100.0L);
    TParamVector g{};
    NormaliseVectorGeometric(v, g);  // the cube root of 64 is 4
    EXPECT_NEAR(static_cast<double>(g[1]), 0.5, 1e-15);
    EXPECT_NEAR(static_cast<double>(g[3]), 2.0, 1e-15);
    // The count is rounded half to even; none at all gives the empty sum and product.
    v[0] = 2.5L;
    // 2.5 becomes 2, so 2 + 4 = 6 is expected; rounding up would take in the 8 and give 14.
    EXPECT_EQ(VectorSum(v), 6.0L);
    v[0] = 0;
    EXPECT_EQ(VectorSum(v), 0.0L);
    EXPECT_EQ(VectorProduct(v), 1.0L);
    v[0] = 2;
    v[1] = -2;
    // The two elements are -2 and 4. Their product is negative, and the function must throw
    // instead of returning a result.
    EXPECT_THROW(NormaliseVectorGeometric(v, g), std::exception);
}

TEST(ElapsedTime, HoursMinutesSecondsAndMilliseconds)
{
    // 3723004 ms are 1 h, 2 min, 3 s and 4 ms. The hours start again after a day: 25 hours and 5
    // ms read 01:00:00,005.
    for (const auto& [ms, text] : {std::pair{0LL, "00:00:00,000"}, std::pair{1234LL, "00:00:01,234"},
                                   std::pair{3723004LL, "01:02:03,004"}, std::pair{90000000LL + 5LL, "01:00:00,005"}})
        EXPECT_EQ(ElapsedText(ms), text);
}

}  // namespace
}  // namespace kv::test
