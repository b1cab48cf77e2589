#include "spss_content.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include "spss_text.h"
#include "spssio.h"

namespace kv::sav {

// ---- Formats ---------------------------------------------------------------------------------

namespace {

struct TFormatName {
    std::int32_t Type;
    std::string_view Name;
    bool Decimals;  // whether the format may carry decimals
};

// The SPSS format codes and their names.
constexpr std::array<TFormatName, 37> FormatNames{{
    {1, "A", false},         {2, "AHEX", false},     {3, "COMMA", true},     {4, "DOLLAR", true},
    {5, "F", true},          {6, "IB", true},        {7, "PIBHEX", false},   {8, "P", true},
    {9, "PIB", true},        {10, "PK", true},       {11, "RB", true},       {12, "RBHEX", false},
    {15, "Z", true},         {16, "N", false},       {17, "E", true},        {20, "DATE", false},
    {21, "TIME", true},      {22, "DATETIME", true}, {23, "ADATE", false},   {24, "JDATE", false},
    {25, "DTIME", true},     {26, "WKDAY", false},   {27, "MONTH", false},   {28, "MOYR", false},
    {29, "QYR", false},      {30, "WKYR", false},    {31, "PCT", true},      {32, "DOT", true},
    {33, "CCA", true},       {34, "CCB", true},      {35, "CCC", true},      {36, "CCD", true},
    {37, "CCE", true},       {38, "EDATE", false},   {39, "SDATE", false},   {40, "MTIME", true},
    {41, "YMDHMS", true},
}};

const TFormatName* FindFormat(std::int32_t type)
{
    for (const TFormatName& f : FormatNames)
        if (f.Type == type) return &f;
    return nullptr;
}

const TFormatName* FindFormat(std::string_view name)
{
    for (const TFormatName& f : FormatNames)
        if (f.Name == name) return &f;
    return nullptr;
}

// The widths and decimals a format text can give (six digits at most).
constexpr std::int32_t MaxFormatNumber = 999999;

}  // namespace

bool IsStringFormat(std::int32_t type) { return type == 1 || type == 2; }

bool IsKnownFormat(std::int32_t type) { return FindFormat(type) != nullptr; }

bool FormatFits(const TFormatSpec& f, std::int32_t varType)
{
    const TFormatName* name = FindFormat(f.Type);
    if (name == nullptr || f.Decimals < 0) return false;
    if (varType > 0) {
        if (f.Decimals != 0) return false;
        if (f.Type == 1) return f.Width == varType;
        if (f.Type == 2) return f.Width == 2 * varType;
        return false;
    }
    if (IsStringFormat(f.Type)) return false;
    if (f.Width < 1 || f.Width > 40) return false;
    if (!name->Decimals) return f.Decimals == 0;
    return f.Decimals <= 16 && f.Decimals < f.Width;
}

std::string FormatString(const TFormatSpec& f)
{
    const TFormatName* name = FindFormat(f.Type);
    std::string s(name != nullptr ? name->Name : "F");
    s += std::to_string(f.Width);
    if (f.Decimals > 0) s += "." + std::to_string(f.Decimals);
    return s;
}

bool ParseFormatString(std::string_view text, TFormatSpec& f)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') ++i;
    const TFormatName* name = FindFormat(text.substr(0, i));
    if (name == nullptr) return false;
    auto number = [&](std::int32_t& out) {
        const std::size_t start = i;
        std::int64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6)
            v = v * 10 + (text[i++] - '0');
        out = static_cast<std::int32_t>(v);
        return i > start;
    };
    TFormatSpec parsed;
    parsed.Type = name->Type;
    parsed.Decimals = 0;
    if (!number(parsed.Width)) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!number(parsed.Decimals)) return false;
    }
    if (i != text.size()) return false;
    f = parsed;
    return true;
}

// ---- The reader's answer -----------------------------------------------------------------------
//
// Little-endian fixed-width numbers; a text is a 32-bit length and its bytes; a cell is a double
// for a numeric variable and a text for a string variable. The answer is "KVSR" and the version
// (u8), then pieces, each its tag (one byte), the length of its payload (u32) and the payload:
//   'D' the dictionary: variables (u32 count; each: name, type (i32), label, column width (i32),
//       print and write format (3 x i32 each), label set name, measure (u8), alignment (u8),
//       missing values (u8 count, low and high cells)), renamed variables (u32 count; each:
//       index (i32), its name in the file);
//   'C' kept cases: u32 count, then every cell case by case (any number of these pieces); a
//       numeric cell of a case is one byte: 0 to 253 that whole number, 254 system-missing, 255
//       followed by the double (item answers, mostly small whole numbers, take an eighth);
//   'E' the result of the parse (i32), the reader's largest resident size in kilobytes (u64);
//       on success the case count (i64), compression (u8), file label, notes (u32 count, texts),
//       weight index (i64), value labels (u32 sets; each: name, u32 count, each: kind (u8: 0
//       number, 1 text), cell, label).
// 'D' comes once, before any 'C'; 'E' comes last, then the answer ends. An answer whose parse
// failed may give its 'E' after any piece.

namespace {

constexpr std::string_view AnswerMagic = "KVSR";
constexpr std::uint8_t AnswerVersion = 4;
constexpr char DictionaryTag = 'D';
constexpr char CasesTag = 'C';
constexpr char EndTag = 'E';
constexpr std::uint32_t MaxMissingRanges = 32;
// The first byte of a numeric cell of a case: a whole number up to this one, else one of the two
// marks below.
constexpr std::uint8_t LargestShortNumber = 253;
constexpr std::uint8_t ShortSysmis = 254;
constexpr std::uint8_t LongNumber = 255;
// Cases go out in pieces of about this size.
constexpr std::size_t ChunkBytes = std::size_t{128} << 10;

// A text of an answer: well-formed UTF-8 without zero bytes. The window takes no other, so the
// reader writes no other: one rule for both.
bool IsAnswerText(std::string_view t) { return t.find('\0') == std::string_view::npos && IsUtf8(t); }

// The value label sets of string variables, whose values are texts.
std::set<std::string> TextLabelSets(const std::vector<TVarDef>& vars)
{
    std::set<std::string> sets;
    for (const TVarDef& v : vars)
        if (v.Type > 0 && !v.LabelSet.empty()) sets.insert(v.LabelSet);
    return sets;
}

class TAnswerWriter {
public:
    explicit TAnswerWriter(std::string& out) : out_(out) {}
    void Bytes(std::string_view b) { out_.append(b); }
    void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void U32(std::uint32_t v) { Raw(v); }
    void I32(std::int32_t v) { Raw(v); }
    void I64(std::int64_t v) { Raw(v); }
    void U64(std::uint64_t v) { Raw(v); }
    void F64(double v) { Raw(v); }
    // The parse makes every text one of an answer; any other ends at its first zero byte, as the
    // texts of the file do, and a byte of no UTF-8 character is read as Latin-1.
    void Text(std::string_view s)
    {
        std::string repaired;
        if (!IsAnswerText(s)) s = repaired = AsUtf8(s.substr(0, s.find('\0')));
        U32(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    void Cell(const TCell& c, bool isString)
    {
        if (isString) Text(c.Text);
        else F64(c.Number);
    }
    // A cell of a case.
    void CaseCell(const TCell& c, bool isString)
    {
        if (isString) return Text(c.Text);
        const double v = c.Number;
        if (v == Sysmis) {
            U8(ShortSysmis);
        } else if (v >= 0 && v <= LargestShortNumber && v == std::trunc(v) && !std::signbit(v)) {
            U8(static_cast<std::uint8_t>(v));
        } else {
            U8(LongNumber);
            F64(v);
        }
    }
    void Format(const TFormatSpec& f)
    {
        I32(f.Type);
        I32(f.Width);
        I32(f.Decimals);
    }

private:
    template <class T>
    void Raw(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out_.append(b, sizeof(T));
    }
    std::string& out_;
};

std::string AnswerHead()
{
    std::string head(AnswerMagic);
    head += static_cast<char>(AnswerVersion);
    return head;
}

std::string PieceHead(char tag, std::size_t length)
{
    std::string head(1, tag);
    TAnswerWriter(head).U32(static_cast<std::uint32_t>(length));
    return head;
}

std::string DictionaryPayload(const TSavContent& c)
{
    std::string out;
    TAnswerWriter w(out);
    w.U32(static_cast<std::uint32_t>(c.Vars.size()));
    for (const TVarDef& v : c.Vars) {
        w.Text(v.Name);
        w.I32(v.Type);
        w.Text(v.Label);
        w.I32(v.ColumnWidth);
        w.Format(v.Print);
        w.Format(v.Write);
        w.Text(v.LabelSet);
        w.U8(static_cast<std::uint8_t>(v.Measure));
        w.U8(static_cast<std::uint8_t>(v.Alignment));
        w.U8(static_cast<std::uint8_t>(v.Missing.size()));
        for (const TMissingRange& m : v.Missing) {
            w.Cell(m.Low, v.Type > 0);
            w.Cell(m.High, v.Type > 0);
        }
    }
    w.U32(static_cast<std::uint32_t>(c.Renamed.size()));
    for (const TRenamed& x : c.Renamed) {
        w.I32(x.Index);
        w.Text(x.FileName);
    }
    return out;
}

std::string EndPayload(std::int32_t result, const TSavContent& c, std::uint64_t peakKilobytes,
                       const std::string& reason)
{
    std::string out;
    TAnswerWriter w(out);
    w.I32(result);
    w.U64(peakKilobytes);
    if (result != SPSS_OK) {
        w.Text(CutBytes(AsUtf8(reason), MaxReasonBytes));
        return out;
    }
    w.I64(c.CaseCount);
    w.U8(static_cast<std::uint8_t>(c.Compression));
    w.Text(c.FileLabel);
    w.U32(static_cast<std::uint32_t>(c.Notes.size()));
    for (const std::string& note : c.Notes) w.Text(note);
    w.I64(c.WeightIndex);
    // A set's values are all numbers or all texts: those of a string variable's set are texts,
    // the blank one too, whose text is empty; elsewhere a number has no text.
    const std::set<std::string> textSets = TextLabelSets(c.Vars);
    w.U32(static_cast<std::uint32_t>(c.ValueLabels.size()));
    for (const auto& [name, labels] : c.ValueLabels) {
        w.Text(name);
        w.U32(static_cast<std::uint32_t>(labels.size()));
        const bool textSet = textSets.count(name) != 0;
        for (const TValueLabel& l : labels) {
            const bool isString = textSet || !l.Value.Text.empty();
            w.U8(isString ? 1 : 0);
            w.Cell(l.Value, isString);
            w.Text(l.Label);
        }
    }
    return out;
}

// Reads a payload field by field. Every read checks what is left and what the field may hold;
// the first failure makes every later read fail too.
class TAnswerReader {
public:
    explicit TAnswerReader(std::string_view in) : in_(in) {}

    bool AtEnd() const { return ok_ && pos_ == in_.size(); }
    bool U8(std::uint8_t& v, std::uint8_t max)
    {
        if (!Need(1)) return false;
        v = static_cast<std::uint8_t>(in_[pos_++]);
        return v <= max || Fail();
    }
    bool U32(std::uint32_t& v) { return Raw(v); }
    bool U64(std::uint64_t& v) { return Raw(v); }
    bool I32(std::int32_t& v, std::int32_t min, std::int32_t max)
    {
        return Raw(v) && ((v >= min && v <= max) || Fail());
    }
    bool I64(std::int64_t& v, std::int64_t min, std::int64_t max)
    {
        return Raw(v) && ((v >= min && v <= max) || Fail());
    }
    // A number of a cell: finite, so that no NaN or infinity reaches a caller.
    bool F64(double& v) { return Raw(v) && (std::isfinite(v) || Fail()); }
    // A text of an answer (IsAnswerText).
    bool Text(std::string& s)
    {
        std::uint32_t n = 0;
        if (!Raw(n) || !Need(n)) return false;
        const std::string_view t = in_.substr(pos_, n);
        if (!IsAnswerText(t)) return Fail();
        s.assign(t);
        pos_ += n;
        return true;
    }
    // A cell of a variable of the given type; a text no longer than the variable.
    bool Cell(TCell& c, std::int32_t varType)
    {
        if (varType == 0) return F64(c.Number);
        return Text(c.Text) && (CharCount(c.Text) <= static_cast<std::size_t>(varType) || Fail());
    }
    // A cell of a case, as TAnswerWriter::CaseCell writes it.
    bool CaseCell(TCell& c, std::int32_t varType)
    {
        if (varType != 0) return Cell(c, varType);
        std::uint8_t b = 0;
        if (!U8(b, LongNumber)) return false;
        if (b == LongNumber) return F64(c.Number);
        c.Number = b == ShortSysmis ? Sysmis : static_cast<double>(b);
        return true;
    }
    bool Format(TFormatSpec& f)
    {
        return I32(f.Type, 1, 255) && (FindFormat(f.Type) != nullptr || Fail()) &&
               I32(f.Width, 0, MaxFormatNumber) && I32(f.Decimals, 0, MaxFormatNumber);
    }
    // A count of items each taking at least minBytes: never more than the rest could hold.
    bool Count(std::uint32_t& n, std::size_t minBytes)
    {
        return Raw(n) && (static_cast<std::uint64_t>(n) * minBytes <= in_.size() - pos_ || Fail());
    }
    bool Fail()
    {
        ok_ = false;
        pos_ = in_.size();
        return false;
    }

private:
    static std::size_t CharCount(const std::string& s)
    {
        std::size_t n = 0;
        for (const char c : s)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
        return n;
    }
    bool Need(std::size_t n) { return (ok_ && n <= in_.size() - pos_) || Fail(); }
    template <class T>
    bool Raw(T& v)
    {
        if (!Need(sizeof(T))) return false;
        std::memcpy(&v, in_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The results a parse can give.
bool IsParseResult(std::int32_t result)
{
    return result == SPSS_FILE_OERROR || result == SPSS_FILE_RERROR || result == SPSS_INVALID_FILE ||
           result == SPSS_FILE_DAMAGED || result == SPSS_NO_MEMORY;
}

bool ReadVariable(TAnswerReader& r, TVarDef& v)
{
    std::uint8_t measure = 0;
    std::uint8_t alignment = 0;
    std::uint8_t missing = 0;
    if (!(r.Text(v.Name) && (!v.Name.empty() || r.Fail()) && r.I32(v.Type, 0, MaxStringLength) &&
          r.Text(v.Label) && r.I32(v.ColumnWidth, 0, std::numeric_limits<std::int32_t>::max()) &&
          r.Format(v.Print) && r.Format(v.Write) && r.Text(v.LabelSet) && r.U8(measure, 3) &&
          r.U8(alignment, 3) && r.U8(missing, MaxMissingRanges)))
        return false;
    v.Measure = measure;
    v.Alignment = alignment;
    v.Missing.resize(missing);
    for (TMissingRange& m : v.Missing)
        if (!(r.Cell(m.Low, v.Type) && r.Cell(m.High, v.Type))) return false;
    return true;
}

bool ReadDictionary(TAnswerReader& r, TSavContent& c)
{
    std::uint32_t n = 0;
    if (!(r.Count(n, 40) && (n > 0 || r.Fail()))) return false;
    c.Vars.resize(n);
    std::set<std::string> names;
    for (TVarDef& v : c.Vars) {
        if (!ReadVariable(r, v)) return false;
        // Variables are found by their names: each must be its own.
        if (!names.insert(FoldName(v.Name)).second) return r.Fail();
    }
    if (!r.Count(n, 8)) return false;
    c.Renamed.resize(n);
    for (TRenamed& x : c.Renamed)
        if (!(r.I32(x.Index, 0, static_cast<std::int32_t>(c.Vars.size() - 1)) && r.Text(x.FileName)))
            return false;
    return r.AtEnd();
}

bool ReadCases(TAnswerReader& r, std::int64_t maxCases, TSavContent& c)
{
    std::uint32_t n = 0;
    std::size_t caseBytes = 0;  // the fewest a case can take
    for (const TVarDef& v : c.Vars) caseBytes += v.Type > 0 ? 4 : 1;
    if (!(r.Count(n, caseBytes) &&
          (static_cast<std::int64_t>(c.Cases.size()) + n <= maxCases || r.Fail())))
        return false;
    std::vector<TCell> row(c.Vars.size());
    for (std::uint32_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < row.size(); ++i)
            if (!r.CaseCell(row[i], c.Vars[i].Type)) return false;
        c.Cases.Add(row, c.Vars);
    }
    return r.AtEnd();
}

bool ReadRest(TAnswerReader& r, TSavContent& c)
{
    std::uint8_t compression = 0;
    std::uint32_t n = 0;
    if (!(r.I64(c.CaseCount, static_cast<std::int64_t>(c.Cases.size()), std::numeric_limits<std::int32_t>::max()) &&
          r.U8(compression, 2) && r.Text(c.FileLabel) && r.Count(n, 4)))
        return false;
    c.Compression = compression;
    c.Notes.resize(n);
    for (std::string& note : c.Notes)
        if (!r.Text(note)) return false;
    if (!(r.I64(c.WeightIndex, -1, static_cast<std::int64_t>(c.Vars.size()) - 1) && r.Count(n, 8)))
        return false;
    const std::set<std::string> textSets = TextLabelSets(c.Vars);
    for (std::uint32_t s = 0; s < n; ++s) {
        std::string name;
        std::uint32_t count = 0;
        if (!(r.Text(name) && r.Count(count, 9))) return false;
        const bool textSet = textSets.count(name) != 0;
        std::vector<TValueLabel>& labels = c.ValueLabels[name];
        labels.resize(count);
        for (TValueLabel& l : labels) {
            std::uint8_t kind = 0;
            if (!(r.U8(kind, 1) && (kind == 1 || !textSet || r.Fail()) &&
                  r.Cell(l.Value, kind == 0 ? 0 : MaxStringLength) && r.Text(l.Label)))
                return false;
        }
    }
    return r.AtEnd();
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// ---- Cases -------------------------------------------------------------------------------------

void TCaseTable::clear()
{
    columns_.clear();
    cases_ = 0;
}

void TCaseTable::Shape(const std::vector<TVarDef>& vars)
{
    if (!columns_.empty()) return;
    columns_.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) columns_[i].IsText = vars[i].Type > 0;
}

void TCaseTable::Add(const std::vector<TCell>& cells, const std::vector<TVarDef>& vars)
{
    Shape(vars);
    if (cells.size() != columns_.size()) throw std::out_of_range("a case of another width");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        TColumn& c = columns_[i];
        if (c.IsText) c.Texts.push_back(cells[i].Text);
        else c.Numbers.push_back(cells[i].Number);
    }
    ++cases_;
}

TCell TCaseTable::Cell(std::size_t row, std::size_t var) const
{
    TCell cell;
    if (IsText(var)) cell.Text = Text(row, var);
    else cell.Number = Number(row, var);
    return cell;
}

// ---- Writing -----------------------------------------------------------------------------------

bool TAnswerStream::Send(char tag, const std::string& payload)
{
    std::string head = headSent_ ? std::string() : AnswerHead();
    headSent_ = true;
    head += PieceHead(tag, payload.size());
    return WriteAll(fd_, head) && WriteAll(fd_, payload);
}

bool TAnswerStream::Dictionary(const TSavContent& content)
{
    types_.clear();
    for (const TVarDef& v : content.Vars) types_.push_back(v.Type);
    return Send(DictionaryTag, DictionaryPayload(content));
}

bool TAnswerStream::Case(const std::vector<TCell>& cells)
{
    if (chunkCases_ == 0) {
        chunk_.clear();
        TAnswerWriter(chunk_).U32(0);  // the count, set when the chunk goes
    }
    TAnswerWriter w(chunk_);
    for (std::size_t i = 0; i < cells.size() && i < types_.size(); ++i) w.CaseCell(cells[i], types_[i] > 0);
    ++chunkCases_;
    return chunk_.size() < ChunkBytes || FlushCases();
}

bool TAnswerStream::FlushCases()
{
    if (chunkCases_ == 0) return true;
    std::memcpy(chunk_.data(), &chunkCases_, sizeof chunkCases_);
    chunkCases_ = 0;
    return Send(CasesTag, chunk_);
}

bool TAnswerStream::End(std::int32_t result, const TSavContent& content, std::uint64_t peakKilobytes,
                        const std::string& reason)
{
    return (result != SPSS_OK || FlushCases()) && Send(EndTag, EndPayload(result, content, peakKilobytes, reason));
}

std::string EncodeSavAnswer(std::int32_t result, const TSavContent& content, const std::string& reason)
{
    std::string out = AnswerHead();
    auto piece = [&out](char tag, const std::string& payload) {
        out += PieceHead(tag, payload.size());
        out += payload;
    };
    if (result == SPSS_OK) {
        piece(DictionaryTag, DictionaryPayload(content));
        std::string cases;
        TAnswerWriter w(cases);
        w.U32(static_cast<std::uint32_t>(content.Cases.size()));
        for (std::size_t row = 0; row < content.Cases.size(); ++row)
            for (std::size_t i = 0; i < content.Vars.size(); ++i)
                w.CaseCell(content.Cases.Cell(row, i), content.Vars[i].Type > 0);
        piece(CasesTag, cases);
    }
    piece(EndTag, EndPayload(result, content, 0, reason));
    return out;
}

// ---- Reading -----------------------------------------------------------------------------------

bool TAnswerDecoder::Head(std::string_view head)
{
    head_ = head == AnswerHead();
    failed_ = !head_;
    return head_;
}

bool TAnswerDecoder::PieceLength(std::string_view pieceHead, char& tag, std::uint32_t& length) const
{
    if (pieceHead.size() != PieceHeadBytes) return false;
    tag = pieceHead[0];
    std::memcpy(&length, pieceHead.data() + 1, sizeof length);
    return tag == DictionaryTag || tag == CasesTag || tag == EndTag;
}

bool TAnswerDecoder::Piece(char tag, std::string_view payload)
{
    if (!head_ || done_ || failed_) return false;
    TAnswerReader r(payload);
    bool ok = false;
    if (tag == DictionaryTag && !dictionary_) {
        ok = ReadDictionary(r, content_);
        dictionary_ = true;
    } else if (tag == CasesTag && dictionary_) {
        ok = ReadCases(r, maxCases_, content_);
    } else if (tag == EndTag) {
        done_ = true;
        ok = r.I32(result_, 0, std::numeric_limits<std::int32_t>::max()) && r.U64(peakKilobytes_);
        if (ok && result_ == SPSS_OK) ok = dictionary_ && ReadRest(r, content_);
        else if (ok) ok = IsParseResult(result_) && r.Text(reason_) && (reason_.size() <= MaxReasonBytes || r.Fail()) &&
                          r.AtEnd();
        if (!ok) reason_.clear();
    }
    if (!ok) failed_ = true;
    return ok;
}

std::int32_t TAnswerDecoder::Result() const { return done_ && !failed_ ? result_ : SPSS_FILE_DAMAGED; }

std::int32_t DecodeSavAnswer(std::string_view answer, std::int64_t maxCases, TSavContent& content,
                             std::string* reason)
{
    if (reason != nullptr) reason->clear();
    TAnswerDecoder decoder(maxCases);
    if (answer.size() < AnswerHeadBytes || !decoder.Head(answer.substr(0, AnswerHeadBytes)))
        return SPSS_FILE_DAMAGED;
    std::size_t pos = AnswerHeadBytes;
    while (!decoder.Done()) {
        char tag = 0;
        std::uint32_t length = 0;
        if (answer.size() - pos < PieceHeadBytes ||
            !decoder.PieceLength(answer.substr(pos, PieceHeadBytes), tag, length))
            return SPSS_FILE_DAMAGED;
        pos += PieceHeadBytes;
        if (length > answer.size() - pos || !decoder.Piece(tag, answer.substr(pos, length)))
            return SPSS_FILE_DAMAGED;
        pos += length;
    }
    // Nothing may follow the end.
    if (pos != answer.size()) return SPSS_FILE_DAMAGED;
    const std::int32_t result = decoder.Result();
    if (result == SPSS_OK) content = std::move(decoder.Content());
    if (reason != nullptr) *reason = decoder.Reason();
    return result;
}

// ---- The reader's service ----

TRequestMessage::TRequestMessage(char* data, std::size_t size) : part_{data, size}
{
    header_.msg_iov = &part_;
    header_.msg_iovlen = 1;
    header_.msg_control = space_;
    header_.msg_controllen = sizeof space_;
}

void TRequestMessage::AttachDescriptor(int fd)
{
    cmsghdr* c = CMSG_FIRSTHDR(&header_);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
}

int TRequestMessage::AttachedDescriptor() const
{
    int fd = -1;
    const cmsghdr* c = CMSG_FIRSTHDR(&header_);
    if (c != nullptr && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
        c->cmsg_len == CMSG_LEN(sizeof(int)))
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

}  // namespace kv::sav
