#include "text_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "rm_format.h"

namespace kv {

namespace {

constexpr int CR = 13;
constexpr int LF = 10;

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

// ---- files as streams of bytes ----------------------------------------------------------------

TByteStream::TByteStream(std::string_view bytes) : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

TByteStream::~TByteStream()
{
    if (fd_ >= 0) ::close(fd_);
}

TFileStatus TByteStream::Open(const std::string& path)
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pos_ = end_ = nullptr;
    failed_ = false;
    // Without O_NONBLOCK opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return TFileStatus::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return TFileStatus::NotRegular;
    }
    fd_ = fd;
    return TFileStatus::Read;
}

int TByteStream::Refill()
{
    if (fd_ < 0 || failed_) return EndOfText;
    constexpr std::size_t Size = 1 << 16;
    if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(Size);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get(), Size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = n < 0;
            ::close(fd_);
            fd_ = -1;
            pos_ = end_ = nullptr;
            return EndOfText;
        }
        pos_ = buffer_.get();
        end_ = pos_ + n;
        return static_cast<unsigned char>(*pos_++);
    }
}

std::string_view TByteStream::Buffered()
{
    if (pos_ == end_) {
        if (Refill() == EndOfText) return {};
        --pos_;  // the byte the read handed out stays buffered
    }
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
}

std::string FileFailureText(const std::string& path, TFileStatus status)
{
    switch (status) {
    case TFileStatus::Read: return std::string();
    case TFileStatus::CannotOpen: return "Error opening " + path;
    case TFileStatus::NotRegular: return "Error opening " + path + ": not a regular file";
    case TFileStatus::ReadError: return "Error reading " + path;
    case TFileStatus::TooLarge: return "Error reading " + path + ": the file is too large";
    }
    return "Error reading " + path;
}

TFileStatus ReadFileBytes(const std::string& path, std::int64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    TByteStream stream;
    const TFileStatus opened = stream.Open(path);
    if (opened != TFileStatus::Read) return opened;
    for (int c = stream.Next(); c != EndOfText; c = stream.Next()) {
        if (static_cast<std::int64_t>(bytes.size()) >= maxBytes) {
            bytes.clear();
            return TFileStatus::TooLarge;
        }
        bytes += static_cast<char>(c);
    }
    return stream.Failed() ? TFileStatus::ReadError : TFileStatus::Read;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return ReadFileBytes(path, INT64_MAX, bytes) == TFileStatus::Read;
}

// ---- tokenizer --------------------------------------------------------------------------------

TValueScanner::TValueScanner(TByteStream& stream, const TSeparatorSet& separators, std::size_t maxLength, bool crLf)
    : stream_(&stream), separators_(&separators), maxLength_(maxLength), crLf_(crLf)
{
}

TValueScanner::TValueScanner(std::string_view bytes, const TSeparatorSet& separators)
    : memory_(bytes), stream_(&memory_), separators_(&separators), maxLength_(bytes.size())
{
}

std::string_view TValueScanner::NextValue(int& ending)
{
    value_.clear();
    overlong_ = false;
    int c = stream_->Next();
    // The separators before the value, with the line ends among them.
    while (c != EndOfText && separators_->test(static_cast<std::size_t>(c))) {
        Pass(c);
        c = stream_->Next();
    }
    takeAlong_ = false;
    valueLine_ = lineEnds_;
    while (c != EndOfText && !separators_->test(static_cast<std::size_t>(c))) {
        if (value_.size() < maxLength_) value_ += static_cast<char>(c);
        else overlong_ = true;
        c = stream_->Next();
    }
    if (c == CR || c == LF) Pass(c);
    ending = c;
    return value_;
}

std::int64_t TValueScanner::SkipLine()
{
    std::int64_t values = 0;
    bool inValue = false;
    for (int c = stream_->Next(); c != EndOfText; c = stream_->Next()) {
        const bool separator = separators_->test(static_cast<std::size_t>(c));
        if (!separator && !inValue) ++values;
        inValue = !separator;
        if (separator) Pass(c);
        if (c == CR || c == LF) break;
    }
    return values;
}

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

TPreview PreviewText(TByteStream& stream, const TSeparatorSet& separators, const TPreviewOptions& o,
                     const TPreviewLimits& limits)
{
    TPreview preview;
    const bool codes = o.Hex || o.Dec;
    const std::int64_t firstNumber = o.Header ? 0 : 1;  // the number the first line carries
    std::int64_t ended = 0;                             // lines ended so far
    std::int64_t length = 0;                            // characters of the current line
    std::int64_t consumed = 0;                          // bytes taken from the stream
    bool holdsValue = false;                            // the current line holds a value character
    int taken = EndOfText;                              // the character the last line end took along
    bool leftOut = false;
    auto isValue = [&separators](int c) { return !separators.test(static_cast<unsigned char>(c)); };
    std::string t;
    std::string h;
    std::string d;
    // Whether the line that begins now is shown: the caps count from the start of the file.
    auto shows = [&] { return ended < limits.Lines && consumed < limits.Bytes; };
    bool show = shows();
    // The number of the line that ends now: the lines before it are counted in ended.
    auto prefix = [&](char kind) {
        const auto number = static_cast<std::int32_t>(firstNumber + ended);
        return o.LineNumbers ? "[" + std::string(1, kind) + FormatIntZeroPad(number, 4) + "] " : std::string();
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
    };
    auto nextChar = [&] {
        const int c = stream.Next();
        if (c == LF) ++preview.LineEnds.LineFeeds;
        else if (c == CR) ++preview.LineEnds.CarriageReturns;
        if (c != EndOfText) ++consumed;
        return c;
    };
    // A line longer than any data file's ends the preview there.
    auto tooLong = [&] {
        if (length <= limits.LineLength) return false;
        preview.Lines.clear();
        preview.LongLine = ended + 1;
        return true;
    };

    for (;;) {
        // Past the lines shown only the line ends count: the bytes before the next one go at once
        // (the first line's are kept for its values).
        if (!show && ended > 0) {
            const std::string_view rest = stream.Buffered();
            std::size_t n = 0;
            while (n < rest.size() && rest[n] != '\r' && rest[n] != '\n') ++n;
            // Only a line that the buffer does not see end may be the last one without a line end.
            if (n == rest.size()) holdsValue = holdsValue || std::any_of(rest.begin(), rest.end(), isValue);
            stream.Skip(n);
            consumed += static_cast<std::int64_t>(n);
            length += static_cast<std::int64_t>(n);
            if (tooLong()) return preview;
        }
        const int c = nextChar();
        if (c == EndOfText) break;
        if (c != CR && c != LF) {
            ++length;
            if (tooLong()) return preview;
            holdsValue = holdsValue || isValue(c);
            if (ended == 0) preview.FirstLine += static_cast<char>(c);
            if (!show) continue;
            if (codes) t += "  ";
            t += static_cast<char>(c);
            if (o.Hex) h += " " + FormatHex(c, 2);
            if (o.Dec) d += FormatInt(3, c);
            continue;
        }
        if (show && o.ShowLineEnds) {
            t += c == LF ? "  <LF>" : "  <CR>";
            h += "  <" + FormatHex(c, 2) + ">";
            d += "  <" + IntText(c) + ">";
        }
        if (o.CrLf) {
            const int next = nextChar();
            if (show && next != EndOfText && o.ShowLineEnds) {
                t += next == LF ? "<LF>" : next == CR ? "<CR>" : "<?" "?>";
                h += "<" + FormatHex(next, 2) + ">";
                d += "<" + IntText(next) + ">";
            }
            taken = next;
        }
        if (show) endLine();
        else leftOut = true;
        ++ended;
        length = 0;
        holdsValue = false;
        show = show && shows();
    }
    // Many programs end the last line without a line end: it is a line all the same when it
    // holds a value. A value character that the last line end took along belongs to no line of
    // the viewer, but the reader reads it.
    if (holdsValue || (taken != EndOfText && isValue(taken))) {
        if (show) endLine();
        else leftOut = true;
        ++ended;
    }
    if (leftOut) preview.Lines.emplace_back(PreviewTruncatedLine);
    // An empty file with the header option leaves no case, not minus one.
    preview.CaseCount = std::max<std::int64_t>(firstNumber + ended - 1, 0);
    return preview;
}

TPreview PreviewText(std::string_view bytes, const TSeparatorSet& separators, const TPreviewOptions& options)
{
    TByteStream stream(bytes);
    return PreviewText(stream, separators, options);
}

// ---- reading ----------------------------------------------------------------------------------

namespace {

std::string Counted(std::int64_t n, const char* noun)
{
    return IntText(n) + " " + noun + (n == 1 ? "" : "s");
}

// The values each line of the cases read holds. They are taken as a stream, so that a line
// holding another number than there are variables moves every case after it. Lines are counted
// from 0 as the scanner counts them (the header line included) and named as the preview and the
// invalid-character warning number them: the first data line is line 1.
class TLineTally {
public:
    TLineTally(TTextValues& out, bool header, std::int32_t cases, std::int32_t variables)
        : out_(out), header_(header), first_(header ? 0 : 1), cases_(cases), variables_(variables)
    {
    }
    // A value on that line.
    void Value(std::int64_t line)
    {
        if (line != line_) [[unlikely]] CloseBefore(line);
        ++held_;
    }
    // More values on the current line.
    void Add(std::int64_t values) { held_ += values; }
    // The line that begins after a carriage return whose line feed was missing lost its first
    // character to that check, which has its warning already.
    void Excuse(std::int64_t line)
    {
        CloseBefore(line);
        excused_ = line;
    }
    // The end of the text, after that many line ends: the lines before the last line end are
    // complete, and the characters after it are a line when they held a value.
    void Finish(std::int64_t lineEnds)
    {
        CloseBefore(lineEnds);
        if (held_ > 0) Check(line_, held_);
        held_ = 0;
        finished_ = true;
    }
    bool Finished() const { return finished_; }

private:
    // Every line before this one is complete.
    void CloseBefore(std::int64_t line)
    {
        if (line <= line_) return;
        const std::int64_t last = cases_ - first_;  // the line of the last case
        for (std::int64_t l = line_; l < line && l <= last; ++l) Check(l, l == line_ ? held_ : 0);
        line_ = line;
        held_ = 0;
    }
    void Check(std::int64_t line, std::int64_t held)
    {
        const std::int64_t number = line + first_;
        if (number < 1 || number > cases_ || line == excused_ || held == variables_) return;
        out_.LogLines.push_back(" ** WARNING: Line " + FormatInt(4, number) + (header_ ? " after the header" : "")
                                + " holds " + Counted(held, "value") + ", the file has "
                                + Counted(variables_, "variable") + ": the cases after it are shifted.");
        ++out_.Warnings;
        ++out_.ShiftedLines;
    }
    TTextValues& out_;
    bool header_;
    std::int64_t first_;  // the number of the line counted 0
    std::int64_t cases_;
    std::int64_t variables_;
    std::int64_t line_ = 0;  // the line whose values are being counted
    std::int64_t held_ = 0;
    std::int64_t excused_ = -1;
    bool finished_ = false;
};

}  // namespace

TTextValues ReadTextValues(TByteStream& stream, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables)
{
    TTextValues out;
    if (cases < 0 || variables < 0) RaiseRangeError();
    TValueScanner scanner(stream, separators, static_cast<std::size_t>(MaxTextLineLength), crLf);
    TLineTally lines(out, header, cases, variables);
    auto expectLineFeed = [&](int ending, const char* tail) {
        if (ending != CR || !crLf) return ending;
        const int next = scanner.NextChar();
        if (next != LF) {
            out.LogLines.push_back(LineFeedExpected(next) + tail);
            ++out.Warnings;
            const bool valueLost = next != EndOfText && !separators.test(static_cast<std::size_t>(next));
            if (valueLost) lines.Excuse(scanner.LineEnds());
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
            if (!text.empty()) {
                ++out.ValuesFound;
                lines.Value(scanner.ValueLine());
            } else if (!lines.Finished()) {
                // The end of the text: the lines are told before the values it leaves missing.
                lines.Finish(scanner.LineEnds());
            }
            ending = expectLineFeed(ending, "");
            long double value = 0;
            if (scanner.Overlong() || !ParseDecimalValue(text, value)) {
                value = MissingValue;
                out.LogLines.push_back(" ** WARNING: Invalid character at line " + FormatInt(4, r) + ", position "
                                       + FormatInt(3, i) + ": " + ShownChar(ending) + " (HEX " + HexOf(ending) + ")");
                ++out.Warnings;
                ++out.InvalidValues;
            }
            out.Values[at] = value;
        }
    }
    // The line of the last value may hold more of them, unless a line end came after it.
    if (!lines.Finished() && !out.Values.empty()) {
        if (scanner.LineEnds() == scanner.ValueLine()) lines.Add(scanner.SkipLine());
        lines.Finish(scanner.LineEnds());
    }
    return out;
}

TTextValues ReadTextValues(std::string_view bytes, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables)
{
    TByteStream stream(bytes);
    return ReadTextValues(stream, separators, header, crLf, cases, variables);
}

}  // namespace kv
