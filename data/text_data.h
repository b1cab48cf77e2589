// Text data files: the values are runs of value characters between separators, read as one
// stream; the first line tells the number of variables. One tokenizer serves the preview, which
// shows the file as text, hexadecimal or decimal codes and counts its lines, and the reader, which
// converts every value. Files are read piece by piece: neither the preview nor the reader holds
// more than what it shows or keeps, whatever the size of the file.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// ---- files as streams of bytes ----------------------------------------------------------------

// The end of the bytes, where a character is asked for.
inline constexpr int EndOfText = -1;

// How reading a file ended. Only regular files are read: a device such as /dev/zero never ends
// and a pipe can be read once only, or keeps its reader waiting for a writer.
enum class TFileStatus { Read, CannotOpen, NotRegular, ReadError, TooLarge };

// The bytes of a file, or of a text held elsewhere, one after the other through a small buffer.
class TByteStream {
public:
    TByteStream() = default;
    // Over bytes that outlive the stream.
    explicit TByteStream(std::string_view bytes);
    TByteStream(const TByteStream&) = delete;
    TByteStream& operator=(const TByteStream&) = delete;
    ~TByteStream();

    // Read, CannotOpen or NotRegular; a pipe does not keep it waiting.
    TFileStatus Open(const std::string& path);
    // The next byte, consumed; EndOfText at the end and after a failed read.
    int Next() { return pos_ < end_ ? static_cast<unsigned char>(*pos_++) : Refill(); }
    // The bytes buffered and not handed out yet, after a read when none are left; empty at the
    // end. Skip hands out n of them.
    std::string_view Buffered();
    void Skip(std::size_t n) { pos_ += n; }
    // Whether a read of the file failed (the stream then ended early).
    bool Failed() const { return failed_; }

private:
    int Refill();
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool failed_ = false;
};

// The message on a file that could not be read: "Error opening " + path when it cannot be
// opened, with the reason when it is no regular file; "Error reading " + path when a read failed
// or the file is too large.
std::string FileFailureText(const std::string& path, TFileStatus status);

// The whole content of a regular file of at most maxBytes bytes (TooLarge for a longer one, and
// then no bytes).
TFileStatus ReadFileBytes(const std::string& path, std::int64_t maxBytes, std::string& bytes);
// The whole content of a regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// One bit per 8-bit character, set for the characters that separate values.
using TSeparatorSet = std::bitset<256>;

// Hands out the values of a text one after the other, and counts the line ends it passes as the
// preview counts them: every carriage return and line feed, but in CR/LF mode the one right after
// a line end is taken along by it.
class TValueScanner {
public:
    // maxLength bounds what a value keeps: the characters of a longer one are consumed, its
    // first maxLength kept, and it is marked as overlong.
    TValueScanner(TByteStream& stream, const TSeparatorSet& separators, std::size_t maxLength, bool crLf = false);
    TValueScanner(std::string_view bytes, const TSeparatorSet& separators);
    TValueScanner(const TValueScanner&) = delete;
    TValueScanner& operator=(const TValueScanner&) = delete;

    // Skips separators, then takes the run of value characters up to the next separator, which is
    // consumed and returned in ending (EndOfText when the text ended the value). The value is
    // empty only at the end of the text; it stays valid until the next call.
    std::string_view NextValue(int& ending);
    // Whether the value handed out last was longer than the scanner keeps.
    bool Overlong() const { return overlong_; }
    // The next character, consumed; EndOfText at the end.
    int NextChar()
    {
        const int c = stream_->Next();
        if (c != EndOfText) Pass(c);
        return c;
    }
    // Takes the rest of the line up to and with its line end (or up to the end of the text) and
    // returns the number of values it held.
    std::int64_t SkipLine();
    // The line ends passed so far.
    std::int64_t LineEnds() const { return lineEnds_; }
    // The line of the value handed out last, counted from 0: the line ends before it.
    std::int64_t ValueLine() const { return valueLine_; }

private:
    // A character outside a value: a line end counts unless the one before takes it along.
    void Pass(int c)
    {
        const bool lineEnd = c == '\r' || c == '\n';
        if (lineEnd && !takeAlong_) {
            ++lineEnds_;
            takeAlong_ = crLf_;
        } else {
            takeAlong_ = false;
        }
    }
    TByteStream memory_;
    TByteStream* stream_;
    const TSeparatorSet* separators_;
    std::size_t maxLength_;
    std::string value_;
    bool overlong_ = false;
    bool crLf_ = false;
    bool takeAlong_ = false;
    std::int64_t lineEnds_ = 0;
    std::int64_t valueLine_ = 0;
};

// The values of the first line: everything up to the first carriage return or line feed.
std::vector<std::string> FirstLineValues(std::string_view bytes, const TSeparatorSet& separators);

// True and the value when the whole text is a decimal number: an optional leading "-", digits
// with "." as decimal point (at least one digit), an optional exponent after "E" or "e" with an
// optional sign. Texts such as "nan", "inf", "1x" or "1,5" do not convert. A number beyond the
// extended range does not convert either; one too small for it gives 0.
bool ParseDecimalValue(std::string_view text, long double& value);

// ---- preview ----------------------------------------------------------------------------------

struct TLineEndCounts {
    std::int64_t LineFeeds = 0;
    std::int64_t CarriageReturns = 0;
};
TLineEndCounts CountLineEnds(std::string_view bytes);

// The line-end option the user has chosen.
enum class TLineEndOption { CrLf, Lf, Cr };

// The notes on a file whose line ends do not fit the chosen option, in the order they are shown.
std::vector<std::string> LineEndNotes(const TLineEndCounts& counts, TLineEndOption option);

struct TPreviewOptions {
    bool Text = true;          // the characters themselves
    bool Hex = false;          // their codes in hexadecimal
    bool Dec = false;          // their codes in decimal
    bool ShowLineEnds = false; // the line-end characters too
    bool LineNumbers = true;
    bool CrLf = true;          // a line end takes the character after it along
    bool Header = false;       // the first line holds the names
};

// What a preview shows of a file, and the longest line it accepts. The viewer shows the first
// lines, as many as both caps allow, and then a note; the preview of the open dialog shares the
// caps and the note.
inline constexpr std::int64_t PreviewLineLimit = 5000;
inline constexpr std::int64_t PreviewByteLimit = 1 << 20;
inline constexpr const char* PreviewTruncatedLine = "[-----] Preview truncated.";
// Characters between two line ends: far more than the values of a data file's line need.
inline constexpr std::int64_t MaxTextLineLength = 1 << 16;
// Variables of a text data file: READ shows every value of the kept cases in the data grid, one
// cell each, so that 5000 cases of 150 variables (some 170 MB of cells) are the most it fills.
inline constexpr std::int32_t MaxTextVariables = 150;

struct TPreviewLimits {
    std::int64_t Lines = PreviewLineLimit;       // lines of the file shown
    std::int64_t Bytes = PreviewByteLimit;       // a line that begins beyond these bytes is not shown
    std::int64_t LineLength = MaxTextLineLength;
    std::int64_t Variables = MaxTextVariables;   // tested by the caller, on the first line's values
};

struct TPreview {
    std::vector<std::string> Lines;  // the viewer's lines; the note after them when lines were left out
    std::int64_t CaseCount = 0;      // lines, less the header line (never below 0)
    TLineEndCounts LineEnds;
    std::string FirstLine;           // up to the first carriage return or line feed
    // The number (from 1) of the first line longer than the limit, where reading stopped; 0 when
    // every line fits.
    std::int64_t LongLine = 0;
};

// The viewer's lines of a file, its line ends and its first line, in one pass. The characters
// after the last line end form a line when they hold a value (a character that is no separator);
// separators alone there add nothing.
TPreview PreviewText(TByteStream& stream, const TSeparatorSet& separators, const TPreviewOptions& options,
                     const TPreviewLimits& limits = {});
TPreview PreviewText(std::string_view bytes, const TSeparatorSet& separators, const TPreviewOptions& options);

// ---- reading ----------------------------------------------------------------------------------

struct TTextValues {
    std::vector<long double> Values;    // case by case, variables side by side
    std::vector<std::string> LogLines;  // the warnings, in the order they arose
    std::int32_t Warnings = 0;          // every warning line
    std::int32_t InvalidValues = 0;     // the values stored as the missing marker
    std::int32_t ShiftedLines = 0;      // lines of the cases read that hold another number of values
    std::int64_t ValuesFound = 0;       // values the text held (the rest came from its end)
};

// Reads cases x variables values as one stream, skipping the first line when it holds the
// names, and stops at the end of the line of the last value: the rest of the file is not read.
// A value that does not convert is stored as the missing marker with a warning naming the
// character that ended it (a value longer than a line may be does not convert either); in CR/LF
// mode a carriage return must be followed by a line feed. The values stay a stream, but a line
// of the cases read that holds another number of values than there are variables moves the
// cases after it: a warning names it, numbered as the preview numbers its lines.
TTextValues ReadTextValues(TByteStream& stream, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables);
TTextValues ReadTextValues(std::string_view bytes, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables);

}  // namespace kv
