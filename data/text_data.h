// Text data files: the values are runs of value characters between separators, read as one
// stream; the first line tells the number of variables. One tokenizer serves the preview, which
// shows the file as text, hexadecimal or decimal codes and counts its lines, and the reader, which
// converts every value.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The whole content of a file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// One bit per 8-bit character, set for the characters that separate values.
using TSeparatorSet = std::bitset<256>;

// The end of the bytes, where a character is asked for.
inline constexpr int EndOfText = -1;

// Hands out the values of a text one after the other.
class TValueScanner {
public:
    TValueScanner(std::string_view bytes, const TSeparatorSet& separators) : bytes_(bytes), separators_(&separators) {}

    // Skips separators, then takes the run of value characters up to the next separator, which is
    // consumed and returned in ending (EndOfText when the text ended the value). The value is
    // empty only at the end of the text.
    std::string_view NextValue(int& ending);
    // The next character, consumed; EndOfText at the end.
    int NextChar();
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    const TSeparatorSet* separators_;
    std::size_t pos_ = 0;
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

struct TPreview {
    std::vector<std::string> Lines;  // the viewer's lines
    std::int64_t CaseCount = 0;      // lines ended by a line end, less the header line (never below 0)
};

// The viewer's lines of a file; characters after the last line end are neither shown nor
// counted.
TPreview PreviewText(std::string_view bytes, const TPreviewOptions& options);

// ---- reading ----------------------------------------------------------------------------------

struct TTextValues {
    std::vector<long double> Values;    // case by case, variables side by side
    std::vector<std::string> LogLines;  // the warnings, in the order they arose
    std::int32_t Warnings = 0;          // every warning line
    std::int32_t InvalidValues = 0;     // the values stored as the missing marker
};

// Reads cases x variables values as one stream, skipping the first line when it holds the
// names. A value that does not convert is stored as the missing marker with a warning naming the
// character that ended it; in CR/LF mode a carriage return must be followed by a line feed.
TTextValues ReadTextValues(std::string_view bytes, const TSeparatorSet& separators, bool header, bool crLf,
                           std::int32_t cases, std::int32_t variables);

}  // namespace kv
