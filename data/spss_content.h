// What the I/O layer knows of a system file: its dictionary and its cases as a parse delivers
// them, the SPSS formats, the parse itself (through ReadStat) and the compact form in which the
// reader program hands a parse to the layer over a pipe.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sav {

// System-missing inside the layer: the lowest double, never NaN.
inline constexpr double Sysmis = -std::numeric_limits<double>::max();
inline constexpr std::int32_t MaxStringLength = 32767;

// ---- Formats ----

struct TFormatSpec {
    std::int32_t Type = 5;
    std::int32_t Width = 8;
    std::int32_t Decimals = 2;
};

bool IsStringFormat(std::int32_t type);
// Whether the type is that of an SPSS format.
bool IsKnownFormat(std::int32_t type);
// Whether a format fits a variable of the given type (0 numeric, else the string length).
bool FormatFits(const TFormatSpec& f, std::int32_t varType);
// "F8.2", "A12", "TIME8"; and back, false when the text is none of these.
std::string FormatString(const TFormatSpec& f);
bool ParseFormatString(std::string_view text, TFormatSpec& f);

// ---- Dictionary and cases ----

struct TCell {
    double Number = Sysmis;
    std::string Text;
};

// A user-missing value (Low == High) or range of a variable.
struct TMissingRange {
    TCell Low;
    TCell High;
};

struct TVarDef {
    std::string Name;
    std::int32_t Type = 0;  // 0 numeric, else the string length
    std::string Label;
    std::int32_t ColumnWidth = 8;
    TFormatSpec Print;
    TFormatSpec Write;
    // What a file read for appending carries and its rewrite must keep.
    std::string LabelSet;  // the name of its value labels, "" for none
    std::vector<TMissingRange> Missing;
    std::int32_t Measure = 0;    // readstat_measure_t
    std::int32_t Alignment = 0;  // readstat_alignment_t
};

struct TValueLabel {
    TCell Value;
    std::string Label;
};

// A variable whose name in the file was empty, invalid or repeated, and the name it is read under.
struct TRenamed {
    std::int32_t Index = 0;
    std::string FileName;
};

// Cases held column by column: a numeric variable's values lie together as doubles and only a
// string variable keeps texts, so that a column is taken whole and no case costs an allocation of
// its own. The kinds of the columns come from the variables with the first case added.
class TCaseTable {
public:
    std::size_t size() const { return cases_; }
    bool empty() const { return cases_ == 0; }
    void clear();
    // Adds a case of one cell per variable; a cell keeps what its variable's type uses, its
    // number or its text.
    void Add(const std::vector<TCell>& cells, const std::vector<TVarDef>& vars);
    bool IsText(std::size_t var) const { return columns_.at(var).IsText; }
    double Number(std::size_t row, std::size_t var) const { return columns_.at(var).Numbers.at(row); }
    const std::string& Text(std::size_t row, std::size_t var) const { return columns_.at(var).Texts.at(row); }
    TCell Cell(std::size_t row, std::size_t var) const;
    // The values of a numeric variable in every case held.
    const std::vector<double>& Numbers(std::size_t var) const { return columns_.at(var).Numbers; }

private:
    void Shape(const std::vector<TVarDef>& vars);
    struct TColumn {
        bool IsText = false;
        std::vector<double> Numbers;
        std::vector<std::string> Texts;
    };
    std::vector<TColumn> columns_;
    std::size_t cases_ = 0;
};

struct TSavContent {
    std::vector<TVarDef> Vars;
    // The first cases of the file, as many as the reader was asked to keep.
    TCaseTable Cases;
    // Every case of the file, kept or not.
    std::int64_t CaseCount = 0;
    std::int32_t Compression = 0;  // readstat_compress_t
    std::map<std::string, std::vector<TValueLabel>> ValueLabels;
    std::vector<std::string> Notes;
    std::string FileLabel;
    std::int64_t WeightIndex = -1;
    std::vector<TRenamed> Renamed;
};

// Where a parse delivers the cases it keeps, one by one, instead of keeping them itself; the
// dictionary (variables and renamed variables) comes first, as soon as it is complete. A false
// result ends the parse.
class ISavCaseSink {
public:
    virtual ~ISavCaseSink() = default;
    virtual bool Dictionary(const TSavContent& content) = 0;
    virtual bool Case(const std::vector<TCell>& cells) = 0;
};

// maxCases of a parse that reads only the dictionary and the case count: it keeps no case and
// stops where the cases begin when the header tells their number (a header that does not is
// read to the end to count them). A data part cut short or damaged goes unnoticed then.
inline constexpr std::int64_t DictionaryOnly = -1;

// Parses a whole file with ReadStat, keeping at most maxCases cases (in content.Cases, or handed
// to the sink); a result code of the layer, and on failure why, in a sentence for the user, in
// *reason. Every case is checked complete, also those not kept. Variables whose names are empty,
// hold a blank or a control character, or repeat an earlier one (ignoring case) get a generated
// name VAR001, VAR002, ... that no variable of the file has. A compressed file whose compression
// bias is not 100 is refused (ReadStat would shift every number by the difference); the values of
// the floating-point record (system-missing, highest, lowest) are taken as every SPSS writer
// writes them, whatever a damaged record says. A file whose cases ReadStat would read with values
// lost, merged or moved is refused: variable records, a very-long-string record or a header's
// case size that do not agree, a compression code no SPSS file has, a header without a case count
// over a file that ends inside a case. A numeric variable with the string format A is read as a
// number (F8.2), and a string's values are as wide as its records say, whatever its format (one
// that does not fit gives A of that width). Texts are read in the character set the first
// encoding record names, else in the one of the character code, each on its own; a byte that is
// no character of the set reads as "?", and a name with such a byte as none. A file in a set that
// does not agree with ASCII is refused, as is one that names no set and holds a text outside ASCII.
std::int32_t ParseSavFile(const std::string& path, std::int64_t maxCases, TSavContent& content,
                          ISavCaseSink* sink = nullptr, std::string* reason = nullptr);

// The longest reason an answer carries.
inline constexpr std::size_t MaxReasonBytes = 1000;

// ---- The reader's answer ----
//
// The reader writes its answer while it parses: a head, then pieces, each a tag, its length and
// its bytes: the dictionary once it is complete, the kept cases in chunks, and at the end the
// result code with the rest of the file's description.

inline constexpr std::size_t AnswerHeadBytes = 5;
inline constexpr std::size_t PieceHeadBytes = 5;

// Writes an answer in pieces to a descriptor, the cases in chunks of some hundred kilobytes.
class TAnswerStream final : public ISavCaseSink {
public:
    explicit TAnswerStream(int fd) : fd_(fd) {}
    bool Dictionary(const TSavContent& content) override;
    bool Case(const std::vector<TCell>& cells) override;
    // The last piece: the result of the parse, the reader's largest resident size (for tests)
    // and, on success, the rest of the content; on failure the reason (cut to MaxReasonBytes).
    bool End(std::int32_t result, const TSavContent& content, std::uint64_t peakKilobytes,
             const std::string& reason = {});

private:
    bool FlushCases();
    bool Send(char tag, const std::string& payload);
    int fd_;
    bool headSent_ = false;
    std::vector<std::int32_t> types_;
    std::string chunk_;
    std::uint32_t chunkCases_ = 0;
};

// Reads an answer head and piece by piece, checking every field.
class TAnswerDecoder {
public:
    explicit TAnswerDecoder(std::int64_t maxCases) : maxCases_(maxCases) {}
    bool Head(std::string_view head);
    // The length of the piece whose head this is; false for a head no answer has.
    bool PieceLength(std::string_view pieceHead, char& tag, std::uint32_t& length) const;
    // One piece; false when it is malformed or out of turn. After the end piece Done() holds.
    bool Piece(char tag, std::string_view payload);
    bool Done() const { return done_; }
    // The result of the answer once done: the parse's result code, or SPSS_FILE_DAMAGED when the
    // answer broke off or went wrong; on success the content is complete.
    std::int32_t Result() const;
    TSavContent& Content() { return content_; }
    std::uint64_t PeakKilobytes() const { return peakKilobytes_; }
    // Why the parse failed, as the reader said it; empty after a success or a broken answer.
    const std::string& Reason() const { return reason_; }

private:
    std::int64_t maxCases_;
    bool head_ = false;
    bool dictionary_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::int32_t result_ = 0;
    std::uint64_t peakKilobytes_ = 0;
    std::string reason_;
    TSavContent content_;
};

// The whole answer for a parse's result and content at once, and back (tests of the protocol):
// the result code of the answer, or SPSS_FILE_DAMAGED for an answer that is malformed or holds
// more than maxCases cases.
std::string EncodeSavAnswer(std::int32_t result, const TSavContent& content, const std::string& reason = {});
std::int32_t DecodeSavAnswer(std::string_view answer, std::int64_t maxCases, TSavContent& content,
                             std::string* reason = nullptr);

// ---- The reader's service ----

// One message on the service's socket: a request (the number of cases to keep and the file's
// path) with the descriptor its answer goes to. Sending and receiving use the same layout.
class TRequestMessage {
public:
    // The message over size bytes at data: what is sent, or the room for what is received.
    TRequestMessage(char* data, std::size_t size);
    TRequestMessage(const TRequestMessage&) = delete;
    TRequestMessage& operator=(const TRequestMessage&) = delete;
    msghdr& Header() { return header_; }
    void AttachDescriptor(int fd);
    // The descriptor a received message carried, -1 when it carried none.
    int AttachedDescriptor() const;

private:
    iovec part_{};
    alignas(cmsghdr) char space_[CMSG_SPACE(sizeof(int))] = {};
    msghdr header_{};
};

}  // namespace kv::sav
