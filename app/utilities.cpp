// The detail-page utilities: response patterns, binary digits, factorials, binomials, patterns
// with a raw score, chi-square tails (UTILS); elementary symmetric functions of entered item
// parameters (GAMMA); and the vector test of NORM. Results go to the page memos.
#include "utilities.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <chrono>
#include <cmath>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "handlers.h"
#include "options_keys.h"
#include "kv_random.h"
#include "mainform.h"
#include "rm_binary.h"
#include "rm_chi2.h"
#include "rm_export.h"
#include "rm_format.h"
#include "rm_gamm.h"
#include "textpane_qt.h"

namespace kv {

// ---- plain computations -----------------------------------------------------------------------

namespace {

// Small vector functions and the button handlers of the utility pages. A handler reads its edit
// boxes as text, parses them, refuses values it cannot use, computes, and appends the lines to a
// memo through a text pane made for that one click. Vectors carry their item count in element 0
// and their values from element 1, so a caller must set element 0 before calling the sum, product,
// centring or normalising functions. The longer listings hide the memo while it fills and show it
// again at the end.
std::int32_t CountOf(const TParamVector& v) { return static_cast<std::int32_t>(std::nearbyint(v[0])); }

}  // namespace

long double VectorSum(const TParamVector& v)
{
    long double sum = 0.0L;
    for (std::int32_t i = 1; i <= CountOf(v); ++i) sum += v[i];
    return sum;
}

long double VectorProduct(const TParamVector& v)
{
    long double product = 1.0L;
    for (std::int32_t i = 1; i <= CountOf(v); ++i) product *= v[i];
    return product;
}

// The whole vector is copied first, so element 0 and whatever lies beyond n reach the result
// unchanged. With v[1..3] = 1, 2, 6 the mean is 3 and the result -2, -1, 3, whose sum is 0. A
// count below 1 leaves the plain copy and avoids dividing by zero.
void CentreVector(const TParamVector& v, TParamVector& result)
{
    result = v;
    const std::int32_t n = CountOf(v);
    if (n < 1) return;
    const long double mean = VectorSum(v) / n;
    for (std::int32_t i = 1; i <= n; ++i) result[i] = v[i] - mean;
}

// Dividing by the n-th root makes the product of the result 1: for 1, 2, 4 the product is 8, the
// root 2 and the result 0.5, 1, 2. The result already holds a copy of v when either error is
// raised.
void NormaliseVectorGeometric(const TParamVector& v, TParamVector& result)
{
    result = v;
    const std::int32_t n = CountOf(v);
    if (n < 1) return;
    const long double product = VectorProduct(v);
    // Written as a negated comparison so that a NaN product is refused along with zero and
    // negative ones.
    if (!(product > 0.0L)) RaiseInvalidOp();
    const long double root = std::pow(product, 1.0L / n);
    // A product that overflowed to infinity passes the test above, but its root is infinite too
    // and is caught here before anything is divided by it.
    if (!std::isfinite(root) || !(root > 0.0L)) RaiseFloatOverflow();
    for (std::int32_t i = 1; i <= n; ++i) result[i] = v[i] / root;
}

std::uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Integer division peels off the units: 3723004 ms gives 3723 s and 4 ms, then 1 h, 2 min, 3 s, so
// "01:02:03,004". Hours wrap at 24, so 25 hours read as "01:00:00,000".
std::string ElapsedText(std::int64_t milliseconds)
{
    // The callers take differences of clock readings, which turn negative if the clock is set back
    // in between; such a span counts as zero.
    if (milliseconds < 0) milliseconds = 0;
    const std::int64_t ms = milliseconds % 1000;
    const std::int64_t seconds = milliseconds / 1000;
    return FormatIntZeroPad(static_cast<std::int32_t>(seconds / 3600 % 24), 2) + ":"
           + FormatIntZeroPad(static_cast<std::int32_t>(seconds / 60 % 60), 2) + ":"
           + FormatIntZeroPad(static_cast<std::int32_t>(seconds % 60), 2) + ","
           + FormatIntZeroPad(static_cast<std::int32_t>(ms), 3);
}

// ---- UTILS ------------------------------------------------------------------------------------

namespace {

// Largest arguments of the enumerating utilities: beyond them a command runs for hours or its
// numbers leave their range.
constexpr std::int32_t MaxPatternItems = 16;
// At this limit rinkbutClick walks 2^25 = 33554432 patterns. It only counts them, so it can go
// further than pattbutClick, which writes a line for each.
constexpr std::int32_t MaxScoreItems = 25;
// Shared by the factorials and the binomials. 1000! is about 4e2567, far beyond the range of a
// 64-bit double.
constexpr std::int32_t MaxFactorialArgument = 1000;

std::string TooLarge(std::int32_t limit) { return "Error: value too large (max. " + IntText(limit) + ")."; }

std::string BoxText(const TControlRegistry& controls, const char* name)
{
    return Ss(controls.As<QLineEdit>(name)->text());
}

}  // namespace

void TMainForm::ConnectUtilityHandlers()
{
    // Ties a button, looked up by its name, to a member function of this window.
    const auto click = [this](const char* name, void (TMainForm::*handler)()) { OnClick(this, C<QAbstractButton>(name), handler); };
    click("pattbut", &TMainForm::pattbutClick);
    click("xbut", &TMainForm::xbutClick);
    click("dualbut", &TMainForm::dualbutClick);
    click("facbut", &TMainForm::facbutClick);
    click("nukbut", &TMainForm::nukbutClick);
    click("rinkbut", &TMainForm::rinkbutClick);
    click("pchibut", &TMainForm::pchibutClick);
    click("gamma_ok_but", &TMainForm::gamma_ok_butClick);
    click("gamma_go_but", &TMainForm::gamma_go_butClick);
    click("normtestbut", &TMainForm::normtestbutClick);
    // gamma_kKeyPress: typed characters other than digits, "." and "," are dropped; keys that type
    // nothing (arrows, Tab) and shortcuts pass.
    HookEvents(this, controls_.Widget("gamma_k"), [](QObject* watched, QEvent* event) {
        return FilterTypedKeys(watched, event, TKeySet::Number);
    });
}

// Lists the numbers 0 to 2^k - 1 with their k binary digits: k = 3 gives 8 lines, 0 to 7. The size
// check comes before the memo is hidden, so a refused value leaves the memo as it was.
void TMainForm::pattbutClick()
{
    const std::int32_t k = ParseInt(BoxText(controls_, "kbox"));
    if (k == MissingInt) return;
    if (k > MaxPatternItems) {
        services_.Prompts->ShowMessage(TooLarge(MaxPatternItems));
        return;
    }
    TTextPaneQt memo(C<QPlainTextEdit>("divmemo"));
    const QDateTime start = services_.Clock->Now();
    memo.SetVisible(false);
    const std::int64_t last = IntPower(2, k) - 1;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(last + 1));
    TInt digits;
    for (std::int64_t i = 0; i <= last; ++i) {
        IntToBits(static_cast<std::int32_t>(i), k, digits);
        // No digits for a negative k: the memo stays hidden until "!" shows it.
        if (digits.HighIndex() == 0 && digits[0] == MissingInt) return;
        lines.push_back(IntText(i) + " " + "  " + FormatIntList(digits, 2));
    }
    AppendLines(memo, lines);
    // Taken after the lines are appended, so the time covers computing and filling, but not the
    // layout that follows when the memo is shown.
    memo.Append(" --- Execution took " + ElapsedText(start.msecsTo(services_.Clock->Now())));
    memo.SetVisible(true);
}

void TMainForm::xbutClick() { TTextPaneQt(C<QPlainTextEdit>("divmemo")).SetVisible(true); }

// Converts the one number in kbox and appends a single line, which is why no upper limit is
// checked.
void TMainForm::dualbutClick()
{
    const std::int32_t v = ParseInt(BoxText(controls_, "kbox"));
    if (v == MissingInt) return;
    TInt digits;
    IntToBinaryDigits(v, 10, digits);
    TTextPaneQt(C<QPlainTextEdit>("divmemo")).Append(FormatIntList(digits, 2));
}

// Lists 1! to n!, so n = 3 gives the values 1, 2 and 6. Zero, negative and unreadable input end
// the command without a message.
void TMainForm::facbutClick()
{
    const std::int32_t n = ParseInt(BoxText(controls_, "kbox"));
    if (n == MissingInt || n <= 0) return;
    if (n > MaxFactorialArgument) {
        services_.Prompts->ShowMessage(TooLarge(MaxFactorialArgument));
        return;
    }
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= n; ++i) lines.push_back(FormatInt(4, i) + ": " + FormatInt(25, Factorial(i)));
    TTextPaneQt memo(C<QPlainTextEdit>("divmemo"));
    AppendLines(memo, lines);
}

// Writes row n of Pascal's triangle between a heading and a blank line: n = 4 gives 1, 4, 6, 4, 1
// for k = 0 to 4.
void TMainForm::nukbutClick()
{
    const std::int32_t n = ParseInt(BoxText(controls_, "kbox"));
    if (n > MaxFactorialArgument) {
        services_.Prompts->ShowMessage(TooLarge(MaxFactorialArgument));
        return;
    }
    std::vector<std::string> lines{" *** n = " + IntText(n)};
    for (std::int32_t k = 0; k <= n; ++k) lines.push_back(FormatInt(4, n) + FormatInt(4, k) + FormatInt(22, Binomial(n, k)));
    lines.push_back("");
    TTextPaneQt memo(C<QPlainTextEdit>("divmemo"));
    AppendLines(memo, lines);
}

// Counts by trying each pattern instead of using the formula. For k = 4 and r = 2 it searches 16
// patterns and finds 6, which is the binomial of 4 over 2. An r below 0 or above k finds none.
void TMainForm::rinkbutClick()
{
    const std::int32_t k = ParseInt(BoxText(controls_, "kkkbox"));
    const std::int32_t r = ParseInt(BoxText(controls_, "rrrbox"));
    if (k == MissingInt || r == MissingInt) return;
    if (k > MaxScoreItems) {
        services_.Prompts->ShowMessage(TooLarge(MaxScoreItems));
        return;
    }
    TTextPaneQt memo(C<QPlainTextEdit>("divmemo"));
    // 2^k rounded: a negative k gives no pattern at all.
    const auto patterns = static_cast<std::int64_t>(std::nearbyint(std::ldexp(1.0, k)));
    memo.SetVisible(false);
    const QDateTime start = services_.Clock->Now();
    // The raw score of a pattern is the sum of its binary digits, its count of one bits.
    std::int64_t count = 0;
    for (std::int64_t p = 0; p < patterns; ++p)
        if (__builtin_popcountll(static_cast<unsigned long long>(p)) == r) ++count;
    memo.Append(IntText(patterns) + " patterns searched, " + IntText(count) + " patterns with r = " + IntText(r)
                + " found --- execution took " + ElapsedText(start.msecsTo(services_.Clock->Now())));
    memo.SetVisible(true);
}

// The boxes are checked one after the other, so only the first bad one is reported and gets the
// focus, and nothing is appended to the memo.
void TMainForm::pchibutClick()
{
    const long double chi = ParseFloat(BoxText(controls_, "chbox"));
    if (chi == MissingValue) {
        services_.Prompts->ShowMessage("Invalid value for chi-square.");
        controls_.Widget("chbox")->setFocus();
        return;
    }
    const std::int32_t df = ParseInt(BoxText(controls_, "dfbox"));
    if (df == MissingInt || df < 1) {
        services_.Prompts->ShowMessage("Invalid value for df.");
        controls_.Widget("dfbox")->setFocus();
        return;
    }
    TTextPaneQt(C<QPlainTextEdit>("divmemo")).Append(FormatExt(Chi2UpperTailSeries(df, chi), 20, 15));
}

// ---- GAMMA ------------------------------------------------------------------------------------

namespace {

// The item-parameter vector holds 50 items.
constexpr std::int32_t MaxGammaItems = 50;
const char* const GammaRangeMessage = "Error: Number of items (k) must be between 1 and 50. Pls. correct.";

}  // namespace

// Row 0 is not an item, hence k + 1 rows for k items. Entries already in rows 1 to k are
// overwritten with "0", which is valid on the logarithmic scale (eps = exp(0) = 1) but refused by
// gamma_go_butClick as an antilog value.
void TMainForm::gamma_ok_butClick()
{
    const std::int32_t k = ParseInt(BoxText(controls_, "gamma_k"));
    if (k == MissingInt || k < 1 || k > MaxGammaItems) {
        services_.Prompts->ShowMessage(k == MissingInt ? "Error: Invalid value for k (number of items). Pls. correct."
                                                       : GammaRangeMessage);
        controls_.Widget("gamma_k")->setFocus();
        return;
    }
    TGridQt grid = Grid("gamma_eps");
    grid.SetRowCount(k + 1);
    for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(1, i, "0");
}

void TMainForm::gamma_go_butClick()
{
    TGridQt grid = Grid("gamma_eps");
    // The count comes from the grid, not from the gamma_k box, so a number typed there has no
    // effect until gamma_ok_butClick resizes the grid.
    const std::int32_t k = grid.RowCount() - 1;
    if (k > MaxGammaItems) {
        services_.Prompts->ShowMessage(GammaRangeMessage);
        return;
    }
    TParamVector sigma{};
    TParamVector eps{};
    // ComputeGamma is handed eps without a separate count; element 0 carries it.
    sigma[0] = eps[0] = k;
    const bool logarithmic = C<QCheckBox>("opt_gamma_log")->isChecked();
    for (std::int32_t i = 1; i <= k; ++i) {
        const std::string cell = grid.Cell(1, i);
        const long double value = ParseFloat(cell);
        // Both scales are filled whichever was entered, tied by eps = exp(-sigma). An entry of 0.5
        // on the logarithmic scale gives eps 0.607; an antilog entry of 2 gives sigma -0.693.
        if (logarithmic) {
            sigma[i] = value;
            eps[i] = value == MissingValue ? 0.0L : std::exp(-value);
            // A strongly negative entry is a readable number, yet exp(-value) overflows to
            // infinity, so the result is tested as well as the input.
            if (value == MissingValue || !std::isfinite(eps[i])) {
                services_.Prompts->ShowMessage("Error: Invalid value (item " + IntText(i) + ": " + cell + ").");
                grid.Widget()->setFocus();
                return;
            }
        } else {
            eps[i] = value;
            if (!(value > 0.0L) || !std::isfinite(value)) {
                services_.Prompts->ShowMessage("Error: Antilog values [exp(x)] cannot be zero or negative (item "
                                               + IntText(i) + ": " + cell + ").");
                grid.Widget()->setFocus();
                return;
            }
            sigma[i] = -std::log(value);
        }
    }
    TTextPaneQt memo(C<QPlainTextEdit>("gamma_lst"));
    AppendLines(memo, {"  Sig: " + FormatVector(sigma, k, 8, 3), "  Eps: " + FormatVector(eps, k, 8, 3), ""});
    const int code = C<QComboBox>("opt_gamma_xalg")->currentIndex();
    const auto table = std::make_unique<TGammaTable>();
    // A combo box without a selection reports index -1, which is turned into the automatic choice.
    ComputeGamma(*table, eps, code < 0 ? GammaAuto : code, 0.0001L);
    memo.SetVisible(false);
    ListGammaTable(*table, memo);
    memo.SetVisible(true);
}

// ---- NORM -------------------------------------------------------------------------------------

void TMainForm::normtestbutClick()
{
    TParamVector v{};
    // The functions below take n from element 0; left at 0, centring and normalising would just
    // return copies.
    v[0] = 5;
    for (std::int32_t i = 1; i <= 5; ++i) {
        // The two draws stand in separate statements because C++ does not fix the order in which
        // operands of + are evaluated; this way the first draw is the one multiplied by 5.
        const long double first = RandomUniform();
        v[i] = 5.0L * first + RandomUniform();
    }
    TParamVector centred{};
    TParamVector normalised{};
    CentreVector(v, centred);
    NormaliseVectorGeometric(v, normalised);
    // Each line ends with its own check: the centred values should sum to about 0 and the
    // normalised ones multiply to about 1.
    AppendLines(*lstPane_, {FormatVector(v, 5, 8, 3) + FormatExt(VectorSum(v), 10, 3) + FormatExt(VectorProduct(v), 10, 3),
                            FormatVector(centred, 5, 8, 3) + FormatExt(VectorSum(centred), 10, 3),
                            FormatVector(normalised, 5, 8, 3) + FormatExt(VectorProduct(normalised), 10, 3)});
}

}  // namespace kv
