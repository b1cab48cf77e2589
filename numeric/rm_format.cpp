#include "rm_format.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace kv {

char DecimalSeparator = '.';

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr std::string_view InfinityDigits = "2147483647";

// Digits the first stage keeps after the point of the scaled value.
constexpr int FirstStageDecimals = 17;

// Values from 2^120 on are printed in exponent form.
constexpr long double ExponentFormLimit = 1329227995784915872903807060280344576.0L;  // 2^120

U128 PowerOfTen(int k)
{
    U128 p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

std::string U128ToDigits(U128 v)
{
    if (v <= UINT64_MAX) {
        char buf[20];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(v));
        return std::string(buf, res.ptr);
    }
    char buf[40];
    int n = 0;
    while (v != 0) {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    std::string s(static_cast<std::size_t>(n), '0');
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = buf[n - 1 - i];
    return s;
}

// |x| = m * 2^e exactly, m an integer below 2^64 (x finite).
void SplitBinary(long double ax, std::uint64_t& m, int& e)
{
    int ex = 0;
    const long double frac = std::frexp(ax, &ex);  // in [0.5, 1)
    m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    e = ex - 64;
}

// Rounds num/den to an integer, halves to even.
U128 DivRoundHalfEven(U128 num, U128 den)
{
    const U128 q = num / den;
    const U128 r = num % den;
    const U128 twice = r * 2;
    if (twice > den || (twice == den && (q & 1) != 0)) return q + 1;
    return q;
}

// A decimal digit string whose value is digits * 10^-fractionDigits.
struct TDecimal {
    std::string digits;
    int fractionDigits = 0;
};

// First stage for |x| < 2^120: |x| is scaled into [1, 10) when it is 10 or more (not scaled
// otherwise) and rounded to 17 decimals with halves to even. Exact in 128-bit integers.
TDecimal FirstStageFixed(long double ax)
{
    std::uint64_t m = 0;
    int e = 0;
    SplitBinary(ax, m, e);
    if (m == 0) return {"0", FirstStageDecimals};

    int decExp = 0;  // decimal exponent of the scaling: |x| = scaled * 10^decExp
    if (ax >= 10) {
        U128 intPart = e >= 0 ? static_cast<U128>(m) << e
                              : (e > -64 ? static_cast<U128>(m >> -e) : 0);
        decExp = static_cast<int>(U128ToDigits(intPart).size()) - 1;
    }
    const int k = FirstStageDecimals - decExp;  // scaled by 10^k

    // Every numerator below stays under 2^121 and every denominator under 2^122.
    U128 num = m;
    U128 den = 1;
    if (e >= 0) {
        num <<= e;
    } else {
        if (-e > 121) return {"0", k};  // below half a unit of the last place
        den <<= -e;
    }
    if (k >= 0)
        num *= PowerOfTen(k);
    else
        den *= PowerOfTen(-k);
    return {U128ToDigits(DivRoundHalfEven(num, den)), k};
}

// Exact decimal digits of an integral |x| of any size (|x| >= 2^64 here), by a base-10^9 bignum.
std::string ExactIntegerDigits(long double ax)
{
    std::uint64_t m = 0;
    int e = 0;
    SplitBinary(ax, m, e);
    constexpr std::uint64_t Base = 1000000000;
    std::vector<std::uint64_t> limbs;  // least significant first
    while (m != 0) {
        limbs.push_back(m % Base);
        m /= Base;
    }
    while (e > 0) {
        const int step = e > 29 ? 29 : e;
        std::uint64_t carry = 0;
        for (std::uint64_t& limb : limbs) {
            const std::uint64_t v = (limb << step) + carry;
            limb = v % Base;
            carry = v / Base;
        }
        while (carry != 0) {
            limbs.push_back(carry % Base);
            carry /= Base;
        }
        e -= step;
    }
    std::string s = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs[i]);
        s.append(9 - part.size(), '0');
        s += part;
    }
    return s;
}

// Adds one unit to the last digit, with carry; a carry out of the leading digit adds a digit.
void IncrementDigits(std::string& d)
{
    for (std::size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return;
        }
        d[i] = '0';
    }
    d.insert(d.begin(), '1');
}

// Second stage: the first-stage digits rounded at the requested decimal, halves away from zero.
std::string FixedText(long double x, std::int32_t decimals)
{
    const long double ax = std::fabs(x);
    TDecimal dec = FirstStageFixed(ax);
    std::string& d = dec.digits;
    if (dec.fractionDigits < 0) {
        d.append(static_cast<std::size_t>(-dec.fractionDigits), '0');
        dec.fractionDigits = 0;
    }
    const std::size_t want = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    const std::size_t have = static_cast<std::size_t>(dec.fractionDigits);
    if (d.size() <= have) d.insert(0, have + 1 - d.size(), '0');
    if (want < have) {
        const char firstDropped = d[d.size() - (have - want)];
        d.resize(d.size() - (have - want));
        if (firstDropped >= '5') IncrementDigits(d);
    } else {
        d.append(want - have, '0');
    }
    std::size_t intLen = d.size() - want;
    std::size_t lead = 0;
    while (lead + 1 < intLen && d[lead] == '0') ++lead;

    std::string text;
    text.reserve(d.size() + 2);
    if (std::signbit(x)) text += '-';
    text.append(d, lead, intLen - lead);
    if (want > 0) {
        text += '.';
        text.append(d, intLen, want);
    }
    return text;
}

// |x| >= 2^120: one digit, point, further digits (width - 8 significant digits in all, 2 to 18),
// "E", the exponent's sign and four exponent digits.
std::string ExponentText(long double x, std::int32_t width)
{
    std::string d = ExactIntegerDigits(std::fabs(x));
    int decExp = static_cast<int>(d.size()) - 1;

    // First stage: 18 significant digits, halves to even.
    constexpr std::size_t FirstStageDigits = FirstStageDecimals + 1;
    if (d.size() > FirstStageDigits) {
        const char firstDropped = d[FirstStageDigits];
        bool restNonZero = false;
        for (std::size_t i = FirstStageDigits + 1; i < d.size() && !restNonZero; ++i)
            restNonZero = d[i] != '0';
        const bool lastOdd = ((d[FirstStageDigits - 1] - '0') & 1) != 0;
        d.resize(FirstStageDigits);
        if (firstDropped > '5' || (firstDropped == '5' && (restNonZero || lastOdd))) {
            IncrementDigits(d);
            if (d.size() > FirstStageDigits) {
                d.resize(FirstStageDigits);
                ++decExp;
            }
        }
    }

    // Second stage: rounded to the significant digits the width allows, halves away from zero.
    const std::int64_t wanted = static_cast<std::int64_t>(width) - 8;
    const std::size_t sig = static_cast<std::size_t>(wanted < 2 ? 2 : (wanted > 18 ? 18 : wanted));
    if (d.size() > sig) {
        const char firstDropped = d[sig];
        d.resize(sig);
        if (firstDropped >= '5') {
            IncrementDigits(d);
            if (d.size() > sig) {
                d.resize(sig);
                ++decExp;
            }
        }
    } else {
        d.append(sig - d.size(), '0');
    }

    std::string text;
    text += std::signbit(x) ? '-' : ' ';
    text += d[0];
    text += '.';
    text.append(d, 1, std::string::npos);
    text += 'E';
    text += decExp < 0 ? '-' : '+';
    const std::string ed = std::to_string(decExp < 0 ? -decExp : decExp);
    if (ed.size() < 4) text.append(4 - ed.size(), '0');
    text += ed;
    return text;
}

// The number text of x before any padding: fixed point, exponent form, or the texts of a
// not-a-number value and the infinities.
std::string NumberText(long double x, std::int32_t width, std::int32_t decimals)
{
    if (std::isnan(x)) return "Nan";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    if (std::fabs(x) >= ExponentFormLimit) return ExponentText(x, width);
    return FixedText(x, decimals);
}

std::string ApplyInfinityRule(const std::string& s)
{
    if (s.find(InfinityDigits) == std::string::npos) return s;
    return (!s.empty() && s[0] == '-') ? "-inf." : "+inf.";
}

std::string PadWith(std::string s, std::int32_t width, char pad)
{
    if (width > 0 && s.size() < static_cast<std::size_t>(width))
        s.insert(0, static_cast<std::size_t>(width) - s.size(), pad);
    return s;
}

bool IsBlankOrControl(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// A decimal separator that cannot be told from the other characters of a number is not usable.
bool UsableSeparator(char ch)
{
    return ch != '\0' && !IsBlankOrControl(ch) && !IsDigit(ch) && ch != '+' && ch != '-' &&
           ch != 'e' && ch != 'E';
}

}  // namespace

bool IsMissing(long double x) { return x <= MissingValue; }

long double MissingToZero(long double x) { return IsMissing(x) ? 0.0L : x; }

std::string PadLeft(const std::string& s, std::int32_t width)
{
    return PadWith(ApplyInfinityRule(s), width, ' ');
}

std::string PadLeftZero(const std::string& s, std::int32_t width)
{
    return PadWith(ApplyInfinityRule(s), width, '0');
}

std::string RepeatChar(char ch, std::int32_t n)
{
    if (n <= 0) return std::string();
    return std::string(static_cast<std::size_t>(n), ch);
}

std::string TrimBlanks(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string FormatExt(long double x, std::int32_t width, std::int32_t decimals)
{
    if (x == MissingValue) return PadLeft(".", width);
    // The sign of a value near the marker is judged on the bare number, before the blanks in
    // front, so that a negative one shows as "-inf." whatever the width.
    return PadLeft(NumberText(x, width, decimals), width);
}

std::string FormatExtNoLeadZero(long double x, std::int32_t width, std::int32_t decimals)
{
    if (x == MissingValue) return PadLeft(".", width);
    std::string text = PadWith(NumberText(x, width, decimals), width, ' ');
    const std::int64_t pos = static_cast<std::int64_t>(width) - decimals - 1;  // 1-based
    if (pos < 1 || pos > static_cast<std::int64_t>(text.size())) RaiseRangeError();
    // Only a zero that stands alone before the point is blanked: the "0" of 10.50 is a real digit.
    const std::size_t at = static_cast<std::size_t>(pos - 1);
    if (text[at] == '0' && (at == 0 || !IsDigit(text[at - 1]))) text[at] = ' ';
    return text;
}

std::string FormatInt(std::int32_t width, std::int64_t value)
{
    const std::string text = value == MissingInt ? std::string("(-)") : std::to_string(value);
    return width > 0 ? PadLeft(text, width) : text;
}

std::string& AppendFields(std::string& line, std::initializer_list<std::string_view> fields)
{
    for (const std::string_view field : fields) {
        if (!line.empty() && !field.empty() && line.back() != ' ' && field.front() != ' ') line += ' ';
        line += field;
    }
    return line;
}

std::string JoinFields(std::initializer_list<std::string_view> fields)
{
    std::string line;
    return AppendFields(line, fields);
}

std::string FormatIntZeroPad(std::int32_t value, std::int32_t width)
{
    if (value == MissingInt) return PadLeft("(-)", width);
    return PadLeftZero(std::to_string(value), width);
}

std::string FormatHex(std::int32_t value, std::int32_t digits)
{
    if (value == MissingInt) return "--";
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(value), 16);
    std::string text(buf, res.ptr);
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    return PadWith(text, digits, '0');
}

void InitDecimalSeparator()
{
    // The user's setting, read into a locale object of our own: the process locale stays as it is.
    char sep = '.';
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix != nullptr && std::strlen(radix) == 1 && UsableSeparator(radix[0])) sep = radix[0];
        freelocale(loc);
    }
    DecimalSeparator = sep;
}

long double ParseFloat(const std::string& s)
{
    std::string t = s;
    if (const std::size_t dot = t.find('.'); dot != std::string::npos) t[dot] = DecimalSeparator;

    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n && t[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < n && IsDigit(t[i])) ++i;
    const std::string_view intDigits(t.data() + intStart, i - intStart);
    bool hasSeparator = false;
    std::string_view fracDigits;
    if (i < n && t[i] == DecimalSeparator) {
        hasSeparator = true;
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(t[i])) ++i;
        fracDigits = std::string_view(t.data() + fracStart, i - fracStart);
    }
    if (intDigits.empty() && !hasSeparator) return MissingValue;

    // The exponent saturates far beyond the range; the digits count towards the magnitude below.
    constexpr std::int64_t ExponentCap = 1000000000;
    std::int64_t exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            negativeExponent = t[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < n && IsDigit(t[i])) {
            if (exponent < ExponentCap) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (i == expStart) return MissingValue;
        if (negativeExponent) exponent = -exponent;
    }
    while (i < n && t[i] == ' ') ++i;
    if (i != n) return MissingValue;

    std::string canonical;
    canonical.reserve(intDigits.size() + fracDigits.size() + 16);
    if (negative) canonical += '-';
    canonical += intDigits.empty() ? std::string_view("0") : intDigits;
    canonical += '.';
    canonical += fracDigits.empty() ? std::string_view("0") : fracDigits;
    canonical += 'e';
    canonical += std::to_string(exponent);

    long double value = 0;
    const auto res = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == canonical.data() + canonical.size()) return value;
    if (res.ec != std::errc::result_out_of_range) return MissingValue;

    // Out of range: too large gives the marker; too small underflows to zero. The value lies in
    // [10^(magnitude-1), 10^magnitude).
    std::int64_t magnitude = 0;
    if (const std::size_t nz = intDigits.find_first_not_of('0'); nz != std::string_view::npos) {
        magnitude = static_cast<std::int64_t>(intDigits.size() - nz) + exponent;
    } else {
        const std::size_t fz = fracDigits.find_first_not_of('0');
        if (fz == std::string_view::npos) return negative ? -0.0L : 0.0L;
        magnitude = exponent - static_cast<std::int64_t>(fz);
    }
    if (magnitude > 0) return MissingValue;
    return negative ? -0.0L : 0.0L;
}

std::int32_t ParseInt(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    const std::string_view t(s.data() + b, e - b);
    if (t.empty()) return MissingInt;

    std::size_t hexStart = std::string_view::npos;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        hexStart = 2;
    else if (t[0] == '$' || t[0] == 'x' || t[0] == 'X')
        hexStart = 1;
    if (hexStart != std::string_view::npos) {
        if (hexStart >= t.size()) return MissingInt;
        std::uint64_t v = 0;
        for (std::size_t i = hexStart; i < t.size(); ++i) {
            const int digit = HexDigitValue(t[i]);
            if (digit < 0) return MissingInt;
            v = v * 16 + static_cast<std::uint64_t>(digit);
            if (v > 0xFFFFFFFFu) return MissingInt;
        }
        // Eight digits fill all 32 bits: the top bit is the sign.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    std::size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return MissingInt;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) return MissingInt;
        v = v * 10 + (t[i] - '0');
        if (v > 2147483648LL) return MissingInt;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return MissingInt;
    return static_cast<std::int32_t>(v);
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::int32_t StrToIntChecked(const std::string& s)
{
    const std::int32_t value = ParseInt(s);
    // The marker is also the value of its own text.
    if (value == MissingInt && Trimmed(s) != "-2147483647")
        throw ERunError(RunErrorKind::Conversion, "'" + s + "' is not a valid integer value");
    return value;
}

std::string Trimmed(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace kv
