#include "text_data.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "rm_format.h"

namespace kv {

namespace {

constexpr int CR = 13;
constexpr int LF = 10;

int Byte(char c) { return static_cast<unsigned char>(c); }

// A character as a warning line shows it: a printable one as itself, any other as its code in
// angle brackets, so that a line end or a byte of a multi-byte character cannot break the line.
std::string ShownChar(int c)
{
    if (c == EndOfText) return "<EOF>";
    if (c >= 32 && c <= 126) return std::string(1, static_cast<char>(c));
    return "<" + FormatHex(c, 2) + ">";
}

std::string HexOf(int c) { return FormatHex(c == EndOfText ? MissingInt : c, 2); }

std::string LineFeedExpected(int found)
{
    return " ** WARNING: <LF> [HEX: 0A] expected but " + ShownChar(found) + " [HEX " + HexOf(found) + "] found";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    struct TCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, TCloser> file(std::fopen(path.c_str(), "rb"));
    bytes.clear();
    if (file == nullptr) return false;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, n);
        if (n < sizeof buffer) return std::ferror(file.get()) == 0;
    }
}

// ---- tokenizer --------------------------------------------------------------------------------

std::string_view TValueScanner::NextValue(int& ending)
{
    const std::size_t n = bytes_.size();
    while (pos_ < n && separators_->test(static_cast<std::size_t>(Byte(bytes_[pos_])))) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < n && !separators_->test(static_cast<std::size_t>(Byte(bytes_[pos_])))) ++pos_;
    const std::string_view value = bytes_.substr(start, pos_ - start);
    ending = NextChar();
    return value;
}

int TValueScanner::NextChar() { return pos_ < bytes_.size() ? Byte(bytes_[pos_++]) : EndOfText; }

std::vector<std::string> FirstLineValues(std::string_view bytes, const TSeparatorSet& separators)
{
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    TValueScanner scanner(line, separators);
    std::vector<std::string> values;
    int ending = 0;
    for (;;) {
        const std::string_view value = scanner.NextValue(ending);
        if (value.empty()) return values;
        values.emplace_back(value);
    }
}

bool ParseDecimalValue(std::string_view text, long double& value)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    const bool negative = i < n && text[i] == '-';
    if (negative) ++i;
    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::size_t intDigits = i - intStart;
    std::size_t fracDigits = 0;
    if (i < n && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        fracDigits = i - fracStart;
    }
    if (intDigits + fracDigits == 0) return false;
    const bool plainInteger = i == n && fracDigits == 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t expStart = i;
        while (i < n && IsDigit(text[i])) ++i;
        if (i == expStart) return false;
    }
    if (i != n) return false;

    // Item responses are mostly short integers: exact without the general conversion.
    if (plainInteger && intDigits <= 18) {
        std::int64_t v = 0;
        for (std::size_t j = intStart; j < intStart + intDigits; ++j) v = v * 10 + (text[j] - '0');
        value = static_cast<long double>(negative ? -v : v);
        return true;
    }
    long double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + n, v, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == text.data() + n) {
        value = v;
        return true;
    }
    // Beyond the range: the general parser tells too large (the marker) from too small (zero).
    v = ParseFloat(std::string(text));
    if (v == MissingValue) return false;
    value = v;
    return true;
}

// ---- preview ----------------------------------------------------------------------------------

TLineEndCounts CountLineEnds(std::string_view bytes)
{
    TLineEndCounts counts;
    for (const char c : bytes) {
        if (c == '\n') ++counts.LineFeeds;
        else if (c == '\r') ++counts.CarriageReturns;
    }
    return counts;
}

std::vector<std::string> LineEndNotes(const TLineEndCounts& counts, TLineEndOption option)
{
    std::vector<std::string> notes;
    if (counts.LineFeeds > 0 && counts.CarriageReturns == 0 && option != TLineEndOption::Lf)
        notes.emplace_back("Note: The file seems to be Linux-style - check End-of-Line (LF) option.");
    if (counts.CarriageReturns > 0 && counts.LineFeeds == 0 && option != TLineEndOption::Cr)
        notes.emplace_back("Note: The file seems to be Mac-style - check End-of-Line (CR) option.");
    if (counts.CarriageReturns == counts.LineFeeds && option != TLineEndOption::CrLf)
        notes.emplace_back("Note: The file seems to be Windows-style - check End-of-Line (CR/LF) option.");
    return notes;
}

TPreview PreviewText(std::string_view bytes, const TPreviewOptions& o)
{
    TPreview preview;
    const bool codes = o.Hex || o.Dec;
    std::int64_t line = o.Header ? 0 : 1;
    std::string t;
    std::string h;
    std::string d;
    auto prefix = [&](char kind) {
        return o.LineNumbers ? "[" + std::string(1, kind) + FormatIntZeroPad(static_cast<std::int32_t>(line), 4) + "] "
                             : std::string();
    };
    auto endLine = [&] {
        const std::string shown = prefix('T') + t;
        if (o.Text) preview.Lines.push_back(shown);
        if (codes) preview.Lines.push_back(RepeatChar('-', static_cast<std::int32_t>(shown.size())));
        if (o.Hex) preview.Lines.push_back(prefix('H') + h);
        if (o.Dec) preview.Lines.push_back(prefix('D') + d);
        if (codes) preview.Lines.emplace_back();
        t.clear();
        h.clear();
        d.clear();
        ++line;
    };

    std::size_t pos = 0;
    auto nextChar = [&] { return pos < bytes.size() ? Byte(bytes[pos++]) : EndOfText; };
    for (int c = nextChar(); c != EndOfText; c = nextChar()) {
        if (c != CR && c != LF) {
            if (codes) t += "  ";
            t += static_cast<char>(c);
            if (o.Hex) h += " " + FormatHex(c, 2);
            if (o.Dec) d += FormatInt(3, c);
            continue;
        }
        if (o.ShowLineEnds) {
            t += c == LF ? "  <LF>" : "  <CR>";
            h += "  <" + FormatHex(c, 2) + ">";
            d += "  <" + IntText(c) + ">";
        }
        if (o.CrLf) {
            const int next = nextChar();
            if (next != EndOfText && o.ShowLineEnds) {
                t += next == LF ? "<LF>" : next == CR ? "<CR>" : "<?" "?>";
                h += "<" + FormatHex(next, 2) + ">";
                d += "<" + IntText(next) + ">";
            }
        }
        endLine();
    }
    // A header line without a line end leaves no case, not minus one.
    preview.CaseCount = std::max<std::int64_t>(line - 1, 0);
    return preview;
}

// ---- reading ----------------------------------------------------------------------------------

TTextValues ReadTextValues(std::string_view bytes, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables)
{
    TTextValues out;
    if (cases < 0 || variables < 0) RaiseRangeError();
    TValueScanner scanner(bytes, separators);
    auto expectLineFeed = [&](int ending, const char* tail) {
        if (ending != CR || !crLf) return ending;
        const int next = scanner.NextChar();
        if (next != LF) {
            out.LogLines.push_back(LineFeedExpected(next) + tail);
            ++out.Warnings;
        }
        return next;
    };

    if (header) {
        int c = scanner.NextChar();
        while (c != EndOfText && c != CR && c != LF) c = scanner.NextChar();
        expectLineFeed(c, ".");
    }

    out.Values.resize(static_cast<std::size_t>(cases) * static_cast<std::size_t>(variables));
    std::size_t at = 0;
    for (std::int32_t r = 1; r <= cases; ++r) {
        for (std::int32_t i = 1; i <= variables; ++i, ++at) {
            int ending = 0;
            const std::string_view text = scanner.NextValue(ending);
            ending = expectLineFeed(ending, "");
            long double value = 0;
            if (!ParseDecimalValue(text, value)) {
                value = MissingValue;
                out.LogLines.push_back(" ** WARNING: Invalid character at line " + FormatInt(4, r) + ", position "
                                       + FormatInt(3, i) + ": " + ShownChar(ending) + " (HEX " + HexOf(ending) + ")");
                ++out.Warnings;
                ++out.InvalidValues;
            }
            out.Values[at] = value;
        }
    }
    return out;
}

}  // namespace kv
