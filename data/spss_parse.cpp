// The parse of a system file through ReadStat. It runs in the reader program, apart from the
// window's process: ReadStat has faults that damaged files reach.
#include <fcntl.h>
#include <iconv.h>
#include <readstat.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "spss_content.h"
#include "spss_text.h"
#include "spssio.h"

namespace kv::sav {

namespace {

struct TParseState {
    TSavContent* File = nullptr;
    ISavCaseSink* Sink = nullptr;  // null: the kept cases go into File
    std::int64_t MaxCases = 0;
    std::int64_t HeaderRows = -1;
    bool Broken = false;
    bool DictionaryDone = false;
    bool DictionaryOnly = false;
    bool StoppedAtCases = false;  // a dictionary-only parse ended where the cases begin
    // The width each string variable's records declare, by the variable's index (0 for a number):
    // the width of its values, whatever its print format says.
    std::vector<std::int32_t> DeclaredWidths;
    // The case being delivered, counted from 0 (-1 before the first), its cells and which of
    // them have come: a case whose cells did not all come is damaged.
    std::int64_t Row = -1;
    std::vector<TCell> Cells;
    std::size_t RowCells = 0;
    std::vector<char> Delivered;
};

int OnMetadata(readstat_metadata_t* metadata, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->HeaderRows = readstat_get_row_count(metadata);
    const readstat_compress_t compression = readstat_get_compression(metadata);
    st->File->Compression = compression == READSTAT_COMPRESS_ROWS || compression == READSTAT_COMPRESS_BINARY
                                ? compression
                                : READSTAT_COMPRESS_NONE;
    st->File->FileLabel = AsUtf8(readstat_get_file_label(metadata));
    return READSTAT_HANDLER_OK;
}

// A number as the file holds it. ReadStat reports the largest double and the one above the
// lowest as system-missing, as SPSS uses them for the bounds of missing ranges; in a case they
// are numbers like any other. System-missing, not a number and the infinities give our
// system-missing value.
double NumberOf(readstat_value_t value)
{
    double x = 0;
    if (readstat_value_type(value) == READSTAT_TYPE_DOUBLE)
        x = value.v.double_value;
    else if (readstat_value_is_system_missing(value))
        return Sysmis;
    else
        x = readstat_double_value(value);
    return std::isfinite(x) ? x : Sysmis;
}

// A value as ReadStat gives it: text for strings, else the number.
TCell CellOf(readstat_value_t value)
{
    TCell cell;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING)
        cell.Text = AsUtf8(readstat_string_value(value));
    else
        cell.Number = NumberOf(value);
    return cell;
}

int OnValueLabel(const char* labelSet, readstat_value_t value, const char* label, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    if (labelSet == nullptr) return READSTAT_HANDLER_OK;
    st->File->ValueLabels[labelSet].push_back(TValueLabel{CellOf(value), AsUtf8(label)});
    return READSTAT_HANDLER_OK;
}

int OnNote(int /*noteIndex*/, const char* note, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->File->Notes.push_back(AsUtf8(note));
    return READSTAT_HANDLER_OK;
}

int OnWeight(readstat_variable_t* variable, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->File->WeightIndex = readstat_variable_get_index(variable);
    return READSTAT_HANDLER_OK;
}

int OnVariable(int index, readstat_variable_t* variable, const char* valLabels, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    TSavContent& f = *st->File;
    if (index < 0 || static_cast<std::size_t>(index) != f.Vars.size()) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    TVarDef v;
    const char* format = readstat_variable_get_format(variable);
    v.Name = AsUtf8(readstat_variable_get_name(variable));
    v.Label = AsUtf8(readstat_variable_get_label(variable));
    TFormatSpec fmt;
    const bool parsed = format != nullptr && ParseFormatString(format, fmt);
    if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING) {
        std::int64_t width = static_cast<std::int64_t>(readstat_variable_get_storage_width(variable));
        if (parsed && fmt.Type == 1) width = fmt.Width;
        if (parsed && fmt.Type == 2) width = fmt.Width / 2;
        if (static_cast<std::size_t>(index) < st->DeclaredWidths.size() && st->DeclaredWidths[index] > 0)
            width = st->DeclaredWidths[index];
        if (width < 1) width = 1;
        if (width > MaxStringLength) width = MaxStringLength;
        v.Type = static_cast<std::int32_t>(width);
        v.Print = parsed && IsStringFormat(fmt.Type) ? fmt : TFormatSpec{1, v.Type, 0};
    } else {
        v.Type = 0;
        v.Print = parsed && !IsStringFormat(fmt.Type) ? fmt : TFormatSpec{};
    }
    v.Write = v.Print;  // ReadStat reports one format for both
    const int display = readstat_variable_get_display_width(variable);
    v.ColumnWidth = display > 0 ? display : 0;
    v.LabelSet = valLabels != nullptr ? valLabels : "";
    const readstat_measure_t measure = readstat_variable_get_measure(variable);
    const readstat_alignment_t alignment = readstat_variable_get_alignment(variable);
    v.Measure = measure >= READSTAT_MEASURE_UNKNOWN && measure <= READSTAT_MEASURE_SCALE ? measure : 0;
    v.Alignment = alignment >= READSTAT_ALIGNMENT_UNKNOWN && alignment <= READSTAT_ALIGNMENT_RIGHT ? alignment : 0;
    const int ranges = readstat_variable_get_missing_ranges_count(variable);
    for (int i = 0; i < ranges && i < 32; ++i)
        v.Missing.push_back(TMissingRange{CellOf(readstat_variable_get_missing_range_lo(variable, i)),
                                          CellOf(readstat_variable_get_missing_range_hi(variable, i))});
    f.Vars.push_back(std::move(v));
    return READSTAT_HANDLER_OK;
}

// No SPSS name holds a blank or a control character (a tab, say): such a name comes from damaged
// bytes, as an empty one does.
bool IsDamagedName(const std::string& name)
{
    return name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
               const auto b = static_cast<unsigned char>(c);
               return b <= ' ' || b == 0x7F;
           });
}

// Names that are damaged or repeat an earlier one regardless of case get VAR001, VAR002, ...: the
// first of these that no variable of the file has. A name that is its own stays as it is.
void MakeNamesUnique(TSavContent& f)
{
    std::set<std::string> taken;
    for (const TVarDef& v : f.Vars) taken.insert(FoldName(v.Name));
    std::set<std::string> seen;
    int next = 1;
    for (std::size_t i = 0; i < f.Vars.size(); ++i) {
        TVarDef& v = f.Vars[i];
        if (!IsDamagedName(v.Name) && seen.insert(FoldName(v.Name)).second) continue;
        std::string name;
        do {
            const std::string digits = std::to_string(next++);
            name = "VAR" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
        } while (taken.count(name) != 0);
        taken.insert(name);
        seen.insert(name);
        f.Renamed.push_back(TRenamed{static_cast<std::int32_t>(i), v.Name});
        v.Name = name;
    }
}

// The variables are all known (the first value has come, or the file has none): their names are
// made unique and the dictionary goes to the sink.
bool FinishDictionary(TParseState& st)
{
    if (st.DictionaryDone) return true;
    st.DictionaryDone = true;
    MakeNamesUnique(*st.File);
    st.Cells.assign(st.File->Vars.size(), TCell{});
    st.Delivered.assign(st.File->Vars.size(), 0);
    return st.Sink == nullptr || st.Sink->Dictionary(*st.File);
}

// The case delivered last: false when it did not get every cell, or the sink refused it. A kept
// case goes to the sink or into the file.
bool FinishRow(TParseState& st)
{
    if (st.Row < 0) return true;
    if (st.RowCells != st.Cells.size()) return false;
    bool ok = true;
    if (st.Row < st.MaxCases) {
        if (st.Sink != nullptr) ok = st.Sink->Case(st.Cells);
        else st.File->Cases.Add(st.Cells, st.File->Vars);
    }
    for (TCell& c : st.Cells) {
        c.Number = Sysmis;
        c.Text.clear();
    }
    std::fill(st.Delivered.begin(), st.Delivered.end(), 0);
    st.RowCells = 0;
    return ok;
}

int OnValue(int obsIndex, readstat_variable_t* variable, readstat_value_t value, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    const TSavContent& f = *st->File;
    const int index = readstat_variable_get_index(variable);
    if (index < 0 || static_cast<std::size_t>(index) >= f.Vars.size() || obsIndex < 0 || !FinishDictionary(*st)) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    if (st->DictionaryOnly && st->HeaderRows >= 0) {
        st->StoppedAtCases = true;
        return READSTAT_HANDLER_ABORT;
    }
    // Cases arrive in order, each variable by variable.
    if (obsIndex != st->Row) {
        if (obsIndex != st->Row + 1 || !FinishRow(*st)) {
            st->Broken = true;
            return READSTAT_HANDLER_ABORT;
        }
        ++st->Row;
    }
    const auto i = static_cast<std::size_t>(index);
    const bool stringValue = readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING;
    if (st->Delivered[i] != 0 || (f.Vars[i].Type > 0) != stringValue) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    st->Delivered[i] = 1;
    ++st->RowCells;
    if (st->Row >= st->MaxCases) return READSTAT_HANDLER_OK;
    TCell& cell = st->Cells[i];
    if (stringValue)
        cell.Text = CutChars(AsUtf8(readstat_string_value(value)), static_cast<std::size_t>(f.Vars[i].Type));
    else
        cell.Number = NumberOf(value);
    return READSTAT_HANDLER_OK;
}

void OnParseError(const char* /*message*/, void* /*ctx*/) {}

// ---- What the parse checks before ReadStat reads the file ---------------------------------------
//
// ReadStat takes the header's compression bias and the floating-point record's values as the file
// gives them. A bias other than 100 shifts every compressed number by the difference (a NaN makes
// them all missing), so such a file is refused. The floating-point record names the bytes of
// system-missing and of the highest and lowest values, and ReadStat writes that system-missing
// into every case where the compressed data say "missing": every SPSS writer writes the same three
// values, so a record that says otherwise (or a second one) is damaged, and the file is read as if
// it held them, as PSPP does.

constexpr std::size_t HeaderBytes = 176;
constexpr std::uint64_t SysmisBits = 0xFFEFFFFFFFFFFFFFull;   // -DBL_MAX
constexpr std::uint64_t HighestBits = 0x7FEFFFFFFFFFFFFFull;  // DBL_MAX
constexpr std::uint64_t LowestBits = 0xFFEFFFFFFFFFFFFEull;   // the double above -DBL_MAX

// Eight bytes of the file that the parse reads as other bytes.
struct TPatch {
    std::uint64_t Offset = 0;
    unsigned char Bytes[8] = {};
};

// Up to n bytes of the file at the offset, fewer only where the file ends: the count read, or -1
// when reading failed.
ssize_t ReadAt(int fd, void* into, std::size_t n, std::uint64_t at)
{
    auto* out = static_cast<char*>(into);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// A file read by position, never past its end.
class TRawFile {
public:
    explicit TRawFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        error_ = errno;
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~TRawFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    TRawFile(const TRawFile&) = delete;
    TRawFile& operator=(const TRawFile&) = delete;
    bool Ok() const { return fd_ >= 0; }
    int Error() const { return error_; }
    std::uint64_t Size() const { return size_; }
    bool Read(std::uint64_t at, void* into, std::size_t n) const
    {
        return at <= size_ && size_ - at >= n && ReadAt(fd_, into, n, at) == static_cast<ssize_t>(n);
    }

private:
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t size_ = 0;
};

// Numbers of the file in its byte order.
class TFileNumbers {
public:
    TFileNumbers(const TRawFile& file, bool swap) : file_(file), swap_(swap) {}
    bool Int32(std::uint64_t at, std::int32_t& v) const
    {
        unsigned char bytes[4];
        if (!file_.Read(at, bytes, sizeof bytes)) return false;
        v = Int32Of(bytes);
        return true;
    }
    // A 32-bit value of bytes read from the file.
    std::int32_t Int32Of(const unsigned char* bytes) const
    {
        std::uint32_t u = 0;
        std::memcpy(&u, bytes, sizeof u);
        return static_cast<std::int32_t>(swap_ ? __builtin_bswap32(u) : u);
    }
    bool Bits64(std::uint64_t at, std::uint64_t& v) const
    {
        if (!file_.Read(at, &v, sizeof v)) return false;
        if (swap_) v = __builtin_bswap64(v);
        return true;
    }
    // A 64-bit value as the file holds it in that byte order.
    void Put(std::uint64_t v, unsigned char (&into)[8]) const
    {
        if (swap_) v = __builtin_bswap64(v);
        std::memcpy(into, &v, sizeof v);
    }
    // Two 32-bit values, one after the other, as the file holds them.
    void Put(const std::int32_t (&v)[2], unsigned char (&into)[8]) const
    {
        for (std::size_t k = 0; k < 2; ++k) {
            auto u = static_cast<std::uint32_t>(v[k]);
            if (swap_) u = __builtin_bswap32(u);
            std::memcpy(into + 4 * k, &u, sizeof u);
        }
    }

private:
    const TRawFile& file_;
    bool swap_;
};

// How a walk over the dictionary ended: at its end record, at the end of the file (a file cut
// short), or at something it could not follow.
enum class TDictionaryEnd { Complete, CutShort, Unknown };

// A variable record as ReadStat reads it: the name it matches very long strings by (up to a zero
// byte, without trailing blanks) and the width (0 numeric, 1 to 255 a string, -1 the
// continuation of a string).
struct TVarRecord {
    std::string Name;
    std::int32_t Width = 0;
};

// What the file says of the character set of its texts: the character code of its integer
// record and the name its encoding record gives (SPSS 16 and later, and PSPP, write one), where
// that can name a set (CharsetRecordName), else empty.
struct TFileCharset {
    std::int32_t Code = 0;
    std::string RecordName;
};

// The name an encoding record gives, where it can name a character set to iconv: letters, digits
// and - _ . : / ( ) alone (ISO-10646/UTF-8 is a name), but no "//", which would ask iconv for
// more than a character set.
std::string CharsetRecordName(std::string name)
{
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const bool plain = std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
               ch == '_' || ch == '.' || ch == ':' || ch == '/' || ch == '(' || ch == ')';
    });
    return plain && name.find("//") == std::string::npos ? name : std::string();
}

// What a walk over the dictionary found: the patches that make every floating-point record hold
// the usual values, the variable records, the texts of the very-long-string records, the version
// of the program that wrote the file, its character set and where the cases begin.
struct TDictionaryWalk {
    TDictionaryEnd End = TDictionaryEnd::Unknown;
    std::vector<TPatch> Patches;
    std::vector<TVarRecord> Variables;
    std::vector<std::string> LongStrings;
    std::int32_t MajorVersion = 0;
    TFileCharset Charset;
    std::uint64_t DataStart = 0;
};

// The name of a variable record: its 8 bytes up to a zero byte, without trailing blanks.
std::string RecordName(const unsigned char* bytes)
{
    std::string name(bytes, std::find(bytes, bytes + 8, '\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// A numeric variable's print and write formats, as they stand at the offset: either as the
// string format A makes ReadStat read the variable's values as texts. PSPP takes F8.2 in its
// place, and so does the parse, through a patch.
void PatchStringFormats(const TFileNumbers& n, std::uint64_t at, const unsigned char* bytes,
                        std::vector<TPatch>& patches)
{
    std::int32_t formats[2] = {n.Int32Of(bytes), n.Int32Of(bytes + 4)};
    bool patched = false;
    for (std::int32_t& f : formats) {
        if (((f >> 16) & 0xFF) != 1) continue;
        f = (5 << 16) | (8 << 8) | 2;
        patched = true;
    }
    if (!patched) return;
    TPatch p;
    p.Offset = at;
    n.Put(formats, p.Bytes);
    patches.push_back(p);
}

// The records are walked as ReadStat walks them; where the walk meets something it cannot follow
// it stops, and ReadStat will say what is wrong.
TDictionaryWalk WalkDictionary(const TRawFile& file, const TFileNumbers& n)
{
    TDictionaryWalk walk;
    const std::uint64_t size = file.Size();
    std::uint64_t pos = HeaderBytes;
    bool cut = false;
    // Each read that fails at the end of the file marks the file as cut short.
    auto got = [&](bool read) {
        if (!read) cut = true;
        return read;
    };
    auto int32 = [&](std::uint64_t at, std::int32_t& v) { return got(n.Int32(at, v)); };
    auto skip = [&](std::uint64_t bytes) {
        if (bytes > size - std::min(pos, size)) {
            cut = true;
            return false;
        }
        pos += bytes;
        return true;
    };
    auto stop = [&] {
        walk.End = cut ? TDictionaryEnd::CutShort : TDictionaryEnd::Unknown;
        return walk;
    };
    for (int records = 0; records < 1000000; ++records) {
        std::int32_t type = 0;
        if (!int32(pos, type)) return stop();
        if (type == 2) {
            // The record at once: type, width, label flag, count of missing values, print and
            // write formats, name.
            unsigned char record[32];
            if (!got(file.Read(pos, record, sizeof record))) return stop();
            TVarRecord v;
            v.Width = n.Int32Of(record + 4);
            const std::int32_t hasLabel = n.Int32Of(record + 8), missing = n.Int32Of(record + 12);
            if (v.Width == 0) PatchStringFormats(n, pos + 16, record + 16, walk.Patches);
            v.Name = RecordName(record + 24);
            walk.Variables.push_back(std::move(v));
            if (!skip(32)) return stop();
            if (hasLabel != 0) {
                std::int32_t length = 0;
                if (!int32(pos, length) || length < 0 || !skip(4 + (static_cast<std::uint64_t>(length) + 3) / 4 * 4))
                    return stop();
            }
            if (missing < -3 || missing > 3 || !skip(8 * static_cast<std::uint64_t>(missing < 0 ? -missing : missing)))
                return stop();
        } else if (type == 3) {
            std::int32_t count = 0;
            if (!int32(pos + 4, count) || count < 0 || !skip(8)) return stop();
            for (std::int32_t k = 0; k < count; ++k) {
                unsigned char length = 0;
                if (!got(file.Read(pos + 8, &length, 1)) || !skip(8 + (std::uint64_t{length} + 8) / 8 * 8))
                    return stop();
            }
            std::int32_t four = 0, vars = 0;
            if (!int32(pos, four) || four != 4 || !int32(pos + 4, vars) || vars < 0 ||
                !skip(8 + 4 * static_cast<std::uint64_t>(vars)))
                return stop();
        } else if (type == 6) {
            std::int32_t lines = 0;
            if (!int32(pos + 4, lines) || lines < 0 || !skip(8 + 80 * static_cast<std::uint64_t>(lines))) return stop();
        } else if (type == 7) {
            std::int32_t subtype = 0, width = 0, count = 0;
            if (!int32(pos + 4, subtype) || !int32(pos + 8, width) || !int32(pos + 12, count) || width < 0 ||
                count < 0 || !skip(16))
                return stop();
            const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(count);
            if (subtype == 4 && width == 8 && count == 3) {
                const std::uint64_t usual[3] = {SysmisBits, HighestBits, LowestBits};
                for (std::uint64_t k = 0; k < 3; ++k) {
                    std::uint64_t bits = 0;
                    if (!got(n.Bits64(pos + 8 * k, bits))) return stop();
                    // Some writers give -DBL_MAX as the lowest value: ReadStat reads that alike.
                    if (bits == usual[k] || (k == 2 && bits == SysmisBits)) continue;
                    TPatch p;
                    p.Offset = pos + 8 * k;
                    n.Put(usual[k], p.Bytes);
                    walk.Patches.push_back(p);
                }
            }
            if (subtype == 3 && width == 4 && count == 8) {
                unsigned char info[32];
                if (!got(file.Read(pos, info, sizeof info))) return stop();
                walk.MajorVersion = n.Int32Of(info);
                walk.Charset.Code = n.Int32Of(info + 28);
            }
            // A name of a character set is short; a longer text is no name iconv knows.
            if (subtype == 20 && width == 1 && count <= 64) {
                std::string name(bytes, '\0');
                if (!got(file.Read(pos, name.data(), name.size()))) return stop();
                walk.Charset.RecordName = CharsetRecordName(std::move(name));
            }
            if (subtype == 14 && bytes <= size - std::min(pos, size)) {
                std::string text(bytes, '\0');
                if (!got(file.Read(pos, text.data(), text.size()))) return stop();
                walk.LongStrings.push_back(std::move(text));
            }
            if (!skip(bytes)) return stop();
        } else {
            if (type != 999 || !skip(8)) return stop();
            walk.End = TDictionaryEnd::Complete;
            walk.DataStart = pos;
            return walk;
        }
    }
    return stop();
}

// ---- What the variable records must agree on -----------------------------------------------------
//
// ReadStat lays the cases out by the variable records alone: the header's count of value
// positions a case, a continuation record where no string needs one and a very-long-string record
// that does not describe the variables it names all go unnoticed, and the values are read moved
// or merged. PSPP refuses such files or reads them with a warning; we refuse them and say why.

// The start of every reason of a damaged file.
std::string DamagedIntro() { return "The file is damaged: "; }

// Why the widths of the variable records cannot be: a width no variable has, a continuation
// record where no string needs one, a string without the continuation records of its width;
// empty when they can.
std::string WidthFault(const std::vector<TVarRecord>& records)
{
    std::size_t string = 0;  // the last string variable's record
    std::int32_t owed = 0;   // the continuation records it still needs
    auto lacking = [&] {
        return DamagedIntro() + "its string variable " + AsUtf8(records[string].Name) + " (width " +
               std::to_string(records[string].Width) + ") lacks continuation records that its width needs.";
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int32_t w = records[i].Width;
        const std::string number = "its variable record no. " + std::to_string(i + 1);
        if (w == -1 && owed > 0) {
            --owed;
        } else if (w == -1 && i > 0 && records[i - 1].Width == 0) {
            return DamagedIntro() + number + " continues a string, but follows the numeric variable " +
                   AsUtf8(records[i - 1].Name) + ".";
        } else if (w == -1) {
            return DamagedIntro() + number + " continues a string, but no string before it needs one.";
        } else if (owed > 0) {
            return lacking();
        } else if (w < 0 || w > 255) {
            return DamagedIntro() + number + " gives the width " + std::to_string(w) + ", which no variable has.";
        } else if (w > 0) {
            string = i;
            owed = (w + 7) / 8 - 1;
        }
    }
    return owed > 0 ? lacking() : std::string();
}

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An entry of a very-long-string record: the name of a variable and the width it gives it.
struct TLongString {
    std::string Name;
    std::int64_t Width = 0;
};

// The entries of a very-long-string record: NAME=WIDTH, separated by tabs and zero bytes. An entry
// ReadStat could not take ends the list (ReadStat refuses the record).
std::vector<TLongString> LongStringEntries(const std::string& text)
{
    std::vector<TLongString> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\t' || text[i] == '\0') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(text.find('\t', i), text.size());
        std::string entry = text.substr(i, end - i);
        entry.erase(std::find(entry.begin(), entry.end(), '\0'), entry.end());
        i = end;
        const std::size_t eq = entry.find('=');
        TLongString e;
        e.Name = entry.substr(0, eq);
        const std::string digits = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), e.Width);
        if (e.Name.empty() || digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
            break;
        entries.push_back(std::move(e));
    }
    return entries;
}

// The number of variable records (not continuations) a string of the width takes, as PSPP counts
// them: one up to 255 bytes, else one for each 252 bytes begun.
std::int64_t SegmentsOf(std::int64_t width) { return width < 256 ? 1 : (width + 251) / 252; }

// Whether the variables from the one at first on are the segments of a very long string of the
// width: each a string whose width rounds to that of its part, as PSPP checks them.
bool HoldsLongString(const std::vector<TVarRecord>& vars, std::size_t first, std::int64_t width)
{
    const std::int64_t segments = SegmentsOf(width);
    if (width > MaxStringLength || segments < 2 || first + static_cast<std::size_t>(segments) > vars.size())
        return false;
    for (std::int64_t k = 0; k < segments; ++k) {
        const std::int64_t part = k < segments - 1 ? 255 : width - 252 * k;
        const std::int32_t w = vars[first + static_cast<std::size_t>(k)].Width;
        if (w <= 0 || (w + 7) / 8 != (part + 7) / 8) return false;
    }
    return true;
}

// The very-long-string records read against the variables.
struct TLongStrings {
    std::vector<TVarRecord> Vars;  // the records that begin a variable or a segment of one
    // Every variable an entry names (ReadStat matches short names regardless of ASCII case).
    std::vector<std::pair<std::size_t, TLongString>> Named;
    // The very long strings, by their first segment: the first entry its variables hold makes
    // one. The segments after its first may share a name with the variable of another entry,
    // which then changes nothing.
    std::map<std::size_t, std::int64_t> Heads;
    std::vector<char> LaterSegment;
};

TLongStrings ReadLongStrings(const std::vector<TVarRecord>& records, const std::vector<std::string>& texts)
{
    TLongStrings l;
    for (const TVarRecord& r : records)
        if (r.Width >= 0) l.Vars.push_back(r);
    // A hostile file may hold as many entries as variables: each is looked up, not compared with
    // every variable.
    std::multimap<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < l.Vars.size(); ++i) byName.emplace(UpperAscii(l.Vars[i].Name), i);
    for (const std::string& text : texts) {
        for (const TLongString& e : LongStringEntries(text)) {
            const auto [first, last] = byName.equal_range(UpperAscii(e.Name));
            for (auto it = first; it != last; ++it) l.Named.emplace_back(it->second, e);
        }
    }
    l.LaterSegment.assign(l.Vars.size(), 0);
    for (const auto& [i, e] : l.Named) {
        if (l.Heads.count(i) != 0 || !HoldsLongString(l.Vars, i, e.Width)) continue;
        l.Heads[i] = e.Width;
        for (std::int64_t k = 1; k < SegmentsOf(e.Width); ++k) l.LaterSegment[i + static_cast<std::size_t>(k)] = 1;
    }
    return l;
}

// Why the very-long-string records do not agree with the variables they name; empty when they
// do. ReadStat gives every variable of the name the width of the entry and merges the variables
// that follow into it. An entry that names no variable is passed by (by ReadStat as by PSPP), as
// is one that gives a string of up to 252 bytes the width its record gives it: both leave the
// variables as they are.
std::string LongStringFault(const TLongStrings& l)
{
    for (const auto& [i, e] : l.Named) {
        const TVarRecord& v = l.Vars[i];
        const auto head = l.Heads.find(i);
        const bool harmless = v.Width > 0 && v.Width <= 252 && e.Width == v.Width;
        if (harmless || l.LaterSegment[i] != 0 || (head != l.Heads.end() && head->second == e.Width)) continue;
        const std::string name = AsUtf8(e.Name);
        const std::string width = std::to_string(e.Width);
        if (v.Width == 0)
            return DamagedIntro() + "its record of very long strings gives the numeric variable " + name +
                   " the width " + width + ", so its variables would be read merged and moved.";
        if (head != l.Heads.end())
            return DamagedIntro() + "its record of very long strings gives " + name + " two widths.";
        return DamagedIntro() + "its record of very long strings gives " + name + " the width " + width +
               ", which the variables that follow it do not hold.";
    }
    return {};
}

// The width of each variable as ReadStat numbers them (0 for a number): a very long string's from
// its entry, every other from its record.
std::vector<std::int32_t> DeclaredWidths(const TLongStrings& l)
{
    std::vector<std::int32_t> widths;
    for (std::size_t i = 0; i < l.Vars.size();) {
        const auto head = l.Heads.find(i);
        widths.push_back(head != l.Heads.end() ? static_cast<std::int32_t>(head->second) : l.Vars[i].Width);
        i += head != l.Heads.end() ? static_cast<std::size_t>(SegmentsOf(head->second)) : 1;
    }
    return widths;
}

// Why the variable records of a complete dictionary cannot be read as the cases' layout; empty
// when they can. caseSize is the header's count of value positions a case; as PSPP takes it, one
// of 0 or less, or too large to be one, gives none (-1 is the usual "unknown"). SPSS 13 wrote a
// wrong count into the header of a file with a very long string: PSPP reads such a file by its
// variable records, and so do we.
std::string VariableRecordFault(const TDictionaryWalk& walk, const TLongStrings& longStrings, std::int32_t caseSize)
{
    const bool sized =
        caseSize > 0 && caseSize <= std::numeric_limits<std::int32_t>::max() / 16 && walk.MajorVersion != 13;
    std::string fault = WidthFault(walk.Variables);
    if (fault.empty() && sized && static_cast<std::size_t>(caseSize) != walk.Variables.size())
        fault = DamagedIntro() + "its header gives each case " + std::to_string(caseSize) +
                " value positions, but its variables take " + std::to_string(walk.Variables.size()) +
                ", so its values would be read out of place.";
    if (fault.empty()) fault = LongStringFault(longStrings);
    return fault;
}

std::string NumberText(double x)
{
    if (std::isnan(x)) return "not a number";
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
    return std::string(buf, end);
}

struct THeaderCheck {
    std::int32_t Result = SPSS_OK;
    std::string Reason;
    std::vector<TPatch> Patches;
    TDictionaryEnd Dictionary = TDictionaryEnd::Unknown;
    // Where the cases begin and how many value positions each takes (complete dictionaries only).
    std::uint64_t DataStart = 0;
    std::uint64_t CaseSlots = 0;
    std::vector<std::int32_t> DeclaredWidths;
    TFileCharset Charset;
    // zlib-compressed cases whose blocks hold no bytes: the file has no case.
    bool NoCaseBytes = false;
};

// Whether the zlib-compressed data from dataStart on hold no bytes: a header that points at
// itself, an index at the end of the file whose blocks all unpack to nothing. PSPP writes a file
// without cases so (one empty block), which ReadStat cannot unpack. An index that says anything
// else is left to ReadStat.
bool ZlibDataIsEmpty(const TRawFile& file, const TFileNumbers& n, std::uint64_t dataStart)
{
    std::uint64_t self = 0, index = 0, indexBytes = 0;
    if (!n.Bits64(dataStart, self) || !n.Bits64(dataStart + 8, index) || !n.Bits64(dataStart + 16, indexBytes))
        return false;
    constexpr std::uint64_t entryBytes = 24;
    // A few entries at the most: an empty block is all a writer has to say of no data.
    constexpr std::uint64_t maxBlocks = 16;
    if (self != dataStart || index < dataStart + 24 || indexBytes < entryBytes || indexBytes % entryBytes != 0 ||
        indexBytes / entryBytes - 1 > maxBlocks || index > file.Size() || file.Size() - index < indexBytes)
        return false;
    const std::uint64_t blocks = indexBytes / entryBytes - 1;
    std::int32_t counted = 0;
    if (!n.Int32(index + 20, counted) || static_cast<std::uint64_t>(counted) != blocks) return false;
    for (std::uint64_t k = 1; k <= blocks; ++k) {
        std::int32_t unpacked = -1;
        if (!n.Int32(index + k * entryBytes + 16, unpacked) || unpacked != 0) return false;
    }
    return true;
}

// The compression codes a file may have: 0 or 1 (bytecode) after "$FL2", 2 (zlib) after "$FL3".
std::string CompressionFault(std::string_view mark, std::int32_t compression)
{
    const bool zlib = mark == "$FL3";
    if (zlib ? compression == 2 : compression == 0 || compression == 1) return {};
    return DamagedIntro() + "its header gives the compression code " + std::to_string(compression) +
           ", where a file that begins with \"" + std::string(mark) + "\" has " + (zlib ? "2" : "0 or 1") + ".";
}

// ReadStat refuses a file whose header gives its creation date and time otherwise than as
// "dd Mmm yy" and "hh:mm:ss" with English months, as SPSS in other languages, other writers and
// files in other character sets give them; PSPP reads such a file. Nothing here uses the stamp:
// one that ReadStat would refuse is read as another.
constexpr std::uint64_t StampOffset = 92;  // the date's 9 bytes, then the time's 8

bool ReadableStamp(const char (&stamp)[17])
{
    const auto digits = [&](std::size_t at) {
        return stamp[at] >= '0' && stamp[at] <= '9' && stamp[at + 1] >= '0' && stamp[at + 1] <= '9';
    };
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string_view month(stamp + 3, 3);
    const bool named = std::any_of(std::begin(months), std::end(months),
                                   [&](const char* m) { return month == m || month == UpperAscii(m); });
    return digits(0) && stamp[2] == ' ' && named && stamp[6] == ' ' && digits(7) && digits(9) && stamp[11] == ':' &&
           digits(12) && stamp[14] == ':' && digits(15);
}

// Patches that make the bytes from the offset on read as the text (of 8 bytes or more): whole
// patches of 8, the last one ending with the text.
void PatchText(std::uint64_t at, std::string_view text, std::vector<TPatch>& patches)
{
    for (std::size_t k = 0; k < text.size(); k += 8) {
        const std::size_t from = std::min(k, text.size() - 8);
        TPatch p;
        p.Offset = at + from;
        std::memcpy(p.Bytes, text.data() + from, sizeof p.Bytes);
        patches.push_back(p);
    }
}

// What the header says before ReadStat reads the file: whether it is a system file at all, whole
// enough to hold its header, with a compression it names rightly and the usual bias; the
// floating-point records to correct; and whether its variable records give its cases a layout.
THeaderCheck CheckHeader(const std::string& path)
{
    THeaderCheck c;
    const TRawFile file(path);
    if (!file.Ok()) {
        c.Result = SPSS_FILE_OERROR;
        c.Reason = "The file could not be opened for reading (" + std::string(std::strerror(file.Error())) + ").";
        return c;
    }
    if (file.Size() == 0) {
        c.Result = SPSS_INVALID_FILE;
        c.Reason = "The file is empty: it holds no SPSS system file.";
        return c;
    }
    char mark[4] = {};
    const std::string_view m(mark, sizeof mark);
    if (!file.Read(0, mark, sizeof mark) || (m != "$FL2" && m != "$FL3")) {
        c.Result = SPSS_INVALID_FILE;
        c.Reason = "The file is not an SPSS system file: it does not begin as one does (with \"$FL2\").";
        return c;
    }
    if (file.Size() < HeaderBytes) {
        c.Result = SPSS_FILE_RERROR;
        c.Reason = "The file ends early, within its header: it was cut short.";
        return c;
    }
    // The layout code 2 or 3 tells the byte order; a file with neither is left to ReadStat.
    std::uint32_t layout = 0;
    file.Read(64, &layout, sizeof layout);
    const bool swap = layout != 2 && layout != 3;
    if (swap && __builtin_bswap32(layout) != 2 && __builtin_bswap32(layout) != 3) return c;
    const TFileNumbers n(file, swap);
    std::int32_t caseSize = 0, compression = 0;
    std::uint64_t biasBits = 0;
    n.Int32(68, caseSize);
    n.Int32(72, compression);
    n.Bits64(84, biasBits);
    c.Reason = CompressionFault(m, compression);
    const auto bias = std::bit_cast<double>(biasBits);
    if (c.Reason.empty() && compression != 0 && !(bias == 100.0))
        c.Reason = DamagedIntro() + "its compression bias is " + NumberText(bias) +
                   " where every SPSS file has 100, so each of its numbers would be read wrong.";
    TDictionaryWalk walk;
    if (c.Reason.empty()) walk = WalkDictionary(file, n);
    if (walk.End == TDictionaryEnd::Complete) {
        const TLongStrings longStrings = ReadLongStrings(walk.Variables, walk.LongStrings);
        c.Reason = VariableRecordFault(walk, longStrings, caseSize);
        c.DeclaredWidths = DeclaredWidths(longStrings);
    }
    if (!c.Reason.empty()) {
        c.Result = SPSS_FILE_DAMAGED;
        return c;
    }
    c.Patches = std::move(walk.Patches);
    char stamp[17] = {};
    if (file.Read(StampOffset, stamp, sizeof stamp) && !ReadableStamp(stamp))
        PatchText(StampOffset, "01 Jan 7000:00:00", c.Patches);
    c.Dictionary = walk.End;
    c.DataStart = walk.DataStart;
    c.CaseSlots = walk.Variables.size();
    c.Charset = std::move(walk.Charset);
    c.NoCaseBytes = m == "$FL3" && walk.End == TDictionaryEnd::Complete && ZlibDataIsEmpty(file, n, walk.DataStart);
    return c;
}

// ReadStat's reading of the file through our hands: the bytes of the patches are read as they
// say, every other byte as the file holds it.
struct TPatchedIo {
    int Fd = -1;
    std::int64_t Pos = 0;
    std::vector<TPatch> Patches;
    ~TPatchedIo()
    {
        if (Fd >= 0) ::close(Fd);
    }
};

int PatchedOpen(const char* path, void* ctx)
{
    auto* io = static_cast<TPatchedIo*>(ctx);
    if (io->Fd >= 0) ::close(io->Fd);
    io->Fd = ::open(path, O_RDONLY | O_CLOEXEC);
    io->Pos = 0;
    return io->Fd;
}

int PatchedClose(void* ctx)
{
    auto* io = static_cast<TPatchedIo*>(ctx);
    const int r = io->Fd >= 0 ? ::close(io->Fd) : 0;
    io->Fd = -1;
    return r;
}

readstat_off_t PatchedSeek(readstat_off_t offset, readstat_io_flags_t whence, void* ctx)
{
    auto* io = static_cast<TPatchedIo*>(ctx);
    std::int64_t base = 0;
    if (whence == READSTAT_SEEK_CUR) {
        base = io->Pos;
    } else if (whence == READSTAT_SEEK_END) {
        struct stat st {};
        if (::fstat(io->Fd, &st) != 0) return -1;
        base = st.st_size;
    }
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0) return -1;
    io->Pos = base + offset;
    return io->Pos;
}

ssize_t PatchedRead(void* buf, size_t nbyte, void* ctx)
{
    auto* io = static_cast<TPatchedIo*>(ctx);
    auto* out = static_cast<unsigned char*>(buf);
    const auto from = static_cast<std::uint64_t>(io->Pos);
    const ssize_t got = ReadAt(io->Fd, out, nbyte, from);
    if (got < 0) return -1;
    const auto to = from + static_cast<std::uint64_t>(got);
    for (const TPatch& p : io->Patches) {
        for (std::uint64_t k = 0; k < sizeof p.Bytes; ++k) {
            const std::uint64_t at = p.Offset + k;
            if (at >= from && at < to) out[at - from] = p.Bytes[k];
        }
    }
    io->Pos += got;
    return got;
}

readstat_error_t PatchedUpdate(long, readstat_progress_handler, void*, void*) { return READSTAT_OK; }

bool UsePatchedIo(readstat_parser_t* parser, TPatchedIo& io)
{
    return readstat_set_open_handler(parser, PatchedOpen) == READSTAT_OK &&
           readstat_set_close_handler(parser, PatchedClose) == READSTAT_OK &&
           readstat_set_seek_handler(parser, PatchedSeek) == READSTAT_OK &&
           readstat_set_read_handler(parser, PatchedRead) == READSTAT_OK &&
           readstat_set_update_handler(parser, PatchedUpdate) == READSTAT_OK &&
           readstat_set_io_ctx(parser, &io) == READSTAT_OK;
}

// ---- Why a parse failed ----------------------------------------------------------------------------

constexpr const char* CutShort = "The file ends early: it was cut short, or not written to its end.";
constexpr const char* DamagedDictionary =
    "The file is damaged: its dictionary (the description of its variables) cannot be read.";
constexpr const char* TooMuchMemory =
    "The file is damaged: it asks for more memory than a reader of SPSS files may take.";

// The result and the reason of a parse that ReadStat (or our check of what it delivered) gave up.
// The header check has made sure that the file begins as a system file.
std::int32_t FailedParseResult(readstat_error_t e, std::string& reason)
{
    switch (e) {
    case READSTAT_ERROR_OPEN:
        reason = "The file could not be opened for reading.";
        return SPSS_FILE_OERROR;
    case READSTAT_ERROR_READ:
    case READSTAT_ERROR_SEEK:
        reason = CutShort;
        return SPSS_FILE_RERROR;
    case READSTAT_ERROR_ROW_COUNT_MISMATCH:
        reason = "The file holds fewer cases than its header says: it was cut short.";
        return SPSS_FILE_RERROR;
    case READSTAT_ERROR_MALLOC: reason = TooMuchMemory; break;
    case READSTAT_ERROR_UNSUPPORTED_COMPRESSION: reason = "The file is compressed in a way no SPSS writer uses."; break;
    case READSTAT_ERROR_UNSUPPORTED_CHARSET:
        reason = "The file names a character set for its texts that cannot be read.";
        break;
    case READSTAT_ERROR_UNSUPPORTED_FILE_FORMAT_VERSION:
        reason = "The file is of a version of the SPSS format that cannot be read.";
        break;
    case READSTAT_ERROR_CONVERT:
    case READSTAT_ERROR_CONVERT_BAD_STRING:
    case READSTAT_ERROR_CONVERT_SHORT_STRING:
    case READSTAT_ERROR_CONVERT_LONG_STRING:
        reason = "The file is damaged: a text in it is not valid in the file's character set.";
        break;
    case READSTAT_ERROR_USER_ABORT:
        reason = "The file is damaged: its cases do not agree with its variables.";
        break;
    default: reason = DamagedDictionary; break;
    }
    return SPSS_FILE_DAMAGED;
}

// ---- Where the cases of a file without a case count end ------------------------------------------
//
// A header may give the case count as -1 (unknown): the cases then run to the end of the file.
// ReadStat reads the whole cases there are and passes over a case the file ends inside without a
// word (of a bytecode-compressed file whose end is no whole 8-byte unit it reads no case of its
// last 64 KiB at all), so a file cut short would be read with cases lost. PSPP reads the whole
// cases and says that the file ends in a partial case: such a file is refused as cut short.

constexpr const char* CutInsideACase =
    "The file ends inside a case: it was cut short, or not written to its end.";

// The file's bytes read forward, 64 KiB at a time.
class TForwardBytes {
public:
    explicit TForwardBytes(const TRawFile& file) : file_(file), buffer_(std::size_t{1} << 16) {}
    // The 8 bytes at the position; false where the file holds fewer.
    bool Eight(std::uint64_t at, unsigned char (&out)[8])
    {
        if (at < start_ || at - start_ + 8 > held_) {
            const std::uint64_t left = file_.Size() - std::min(at, file_.Size());
            held_ = std::min<std::uint64_t>(left, buffer_.size());
            start_ = at;
            if (held_ < 8 || !file_.Read(at, buffer_.data(), held_)) {
                held_ = 0;
                return false;
            }
        }
        std::memcpy(out, buffer_.data() + (at - start_), sizeof out);
        return true;
    }

private:
    const TRawFile& file_;
    std::vector<unsigned char> buffer_;
    std::uint64_t start_ = 0;
    std::uint64_t held_ = 0;
};

// Whether the cases from dataStart on end with a whole case, and how many whole cases there are.
// Bytecode is walked as PSPP reads it: a block of eight codes, then the 8-byte values its codes
// 253 call for; 0 is padding and 252 the end of the data.
bool EndsWithAWholeCase(const TRawFile& file, std::uint64_t dataStart, std::uint64_t slots, bool bytecode,
                        std::int64_t& cases)
{
    const std::uint64_t size = file.Size();
    cases = 0;
    if (slots == 0 || dataStart > size) return false;
    if (!bytecode) {
        cases = static_cast<std::int64_t>((size - dataStart) / (8 * slots));
        return (size - dataStart) % (8 * slots) == 0;
    }
    TForwardBytes data(file);
    std::uint64_t pos = dataStart;
    std::uint64_t slot = 0;
    unsigned char codes[8] = {};
    while (pos < size) {
        if (!data.Eight(pos, codes)) return false;  // the file ends inside a block of codes
        pos += 8;
        for (const unsigned char code : codes) {
            if (code == 0) continue;
            if (code == 252) return slot == 0;
            if (code == 253) {
                if (size - pos < 8) return false;
                pos += 8;
            }
            if (++slot == slots) {
                slot = 0;
                ++cases;
            }
        }
    }
    return slot == 0;
}

// A parse of a file whose header gives no case count: refused when the file ends inside a case,
// or when the cases read are not the whole cases the file holds. zlib-compressed files are left
// to ReadStat, which refuses one that is cut short by the index at its end.
std::int32_t CheckCasesEnd(const std::string& path, const THeaderCheck& header, const TSavContent& f,
                           std::string& reason)
{
    if (f.Compression == READSTAT_COMPRESS_BINARY) return SPSS_OK;
    const TRawFile file(path);
    std::int64_t whole = 0;
    if (!file.Ok() ||
        !EndsWithAWholeCase(file, header.DataStart, header.CaseSlots, f.Compression == READSTAT_COMPRESS_ROWS, whole)) {
        reason = CutInsideACase;
        return SPSS_FILE_RERROR;
    }
    if (whole != f.CaseCount) return FailedParseResult(READSTAT_ERROR_USER_ABORT, reason);
    return SPSS_OK;
}

// ---- The character set of the texts ----------------------------------------------------------

// The character sets to read a file's texts in, one after the other while ReadStat cannot take
// one: the set its encoding record names (SPSS 16 and later and PSPP write one, and PSPP reads by
// it: PSPP gives the code 2 to the sets it has no code for, BIG-5 and EUC-KR among them), the one
// ReadStat takes from its character code (empty here), and the code page of its code by iconv's
// names, for the codes ReadStat has no name for (CP936 is GBK, CP819 ISO-8859-1, IBM277 has no
// other name).
std::vector<std::string> CharsetAttempts(const TFileCharset& charset)
{
    std::vector<std::string> names;
    if (!charset.RecordName.empty()) names.push_back(charset.RecordName);
    names.emplace_back();
    if (charset.Code > 0) {
        names.push_back("CP" + std::to_string(charset.Code));
        names.push_back("IBM" + std::to_string(charset.Code));
    }
    return names;
}

// Whether the character set writes the letters, digits and signs of ASCII as ASCII does: ReadStat
// reads the records of long names and very long strings as ASCII text. An empty name (none
// given) agrees.
bool AgreesWithAscii(const std::string& charset)
{
    if (charset.empty()) return true;
    iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return true;
    std::string text = "AZaz09=\t ";
    char out[64] = {};
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* put = out;
    std::size_t outLeft = sizeof out;
    const bool converted = iconv(cd, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    return converted && std::string_view(out, sizeof out - outLeft) == text;
}

std::string UnreadableCharset(const TFileCharset& charset)
{
    const std::string& record = charset.RecordName;
    return "The file names a character set for its texts that cannot be read (character code " +
           std::to_string(charset.Code) + (record.empty() ? std::string() : ", \"" + record + "\"") + ").";
}

struct TParserFree {
    void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

// The parser with our handlers, reading through the patches when there are any; without a value
// handler where the file holds no case bytes, so that ReadStat does not try to read them. The
// file's texts are read in the character set named, or, without one, in the one ReadStat takes
// from the file's character code.
bool SetUpParser(readstat_parser_t* parser, TPatchedIo& io, bool readCases, const std::string& charset)
{
    if (!io.Patches.empty() && !UsePatchedIo(parser, io)) return false;
    if (!charset.empty() && readstat_set_file_character_encoding(parser, charset.c_str()) != READSTAT_OK) return false;
    // A variable handler must always be installed: ReadStat trips over a value handler alone.
    // Without a row limit ReadStat reads no case of an uncompressed file whose header gives no
    // case count; with one it reads them all and still checks a count the header gives.
    return readstat_set_metadata_handler(parser, OnMetadata) == READSTAT_OK &&
           readstat_set_variable_handler(parser, OnVariable) == READSTAT_OK &&
           (!readCases || readstat_set_value_handler(parser, OnValue) == READSTAT_OK) &&
           readstat_set_value_label_handler(parser, OnValueLabel) == READSTAT_OK &&
           readstat_set_note_handler(parser, OnNote) == READSTAT_OK &&
           readstat_set_fweight_handler(parser, OnWeight) == READSTAT_OK &&
           readstat_set_error_handler(parser, OnParseError) == READSTAT_OK &&
           readstat_set_row_limit(parser, std::numeric_limits<std::int32_t>::max()) == READSTAT_OK;
}

std::int32_t Parse(const std::string& path, std::int64_t maxCases, TSavContent& f, ISavCaseSink* sink,
                   std::string& reason)
{
    if (path.empty()) {
        reason = "No file was named.";
        return SPSS_FILE_OERROR;
    }
    const THeaderCheck header = CheckHeader(path);
    if (header.Result != SPSS_OK) {
        reason = header.Reason;
        return header.Result;
    }
    // The texts are read in the set the encoding record names, else in the one ReadStat takes
    // from the character code, else in the code page of that code: where ReadStat gives up on a
    // set before the first variable, the file is read again in the next. ReadStat keeps the name,
    // not a copy: the names outlive the parse.
    const std::vector<std::string> charsets = CharsetAttempts(header.Charset);
    TParseState st;
    readstat_error_t e = READSTAT_OK;
    for (const std::string& charset : charsets) {
        std::unique_ptr<readstat_parser_t, TParserFree> parser(readstat_parser_init());
        TPatchedIo io;
        io.Patches = header.Patches;
        if (!parser || !SetUpParser(parser.get(), io, !header.NoCaseBytes, charset)) {
            reason = TooMuchMemory;
            return SPSS_NO_MEMORY;
        }
        f = TSavContent{};
        st = TParseState{};
        st.File = &f;
        st.Sink = sink;
        st.MaxCases = std::max<std::int64_t>(maxCases, 0);
        st.DictionaryOnly = maxCases == DictionaryOnly;
        st.DeclaredWidths = header.DeclaredWidths;
        e = readstat_parse_sav(parser.get(), path.c_str(), &st);
        if (e != READSTAT_ERROR_UNSUPPORTED_CHARSET || st.DictionaryDone) break;
    }
    if (e == READSTAT_ERROR_UNSUPPORTED_CHARSET && !st.DictionaryDone) {
        reason = UnreadableCharset(header.Charset);
        return SPSS_FILE_DAMAGED;
    }
    constexpr const char* TooManyCases = "The file holds more cases than can be counted (more than 2147483647).";
    if (st.StoppedAtCases && !st.Broken) {
        f.CaseCount = st.HeaderRows;
        if (f.CaseCount <= std::numeric_limits<std::int32_t>::max()) return SPSS_OK;
        reason = TooManyCases;
        return SPSS_FILE_RERROR;
    }
    if (e != READSTAT_OK || st.Broken) {
        const std::int32_t r = FailedParseResult(st.Broken ? READSTAT_ERROR_USER_ABORT : e, reason);
        // ReadStat calls a dictionary cut short a damaged one, and a count in a damaged dictionary
        // that sends it past the end of the file a file cut short: the walk over the dictionary
        // tells them apart.
        if (header.Dictionary == TDictionaryEnd::CutShort)
            reason = "The file ends early, within its dictionary (the description of its variables): it was cut short.";
        else if (header.Dictionary == TDictionaryEnd::Unknown && (e == READSTAT_ERROR_READ || e == READSTAT_ERROR_SEEK))
            reason = DamagedDictionary;
        else if (e == READSTAT_ERROR_PARSE && !st.Broken && !AgreesWithAscii(header.Charset.RecordName))
            reason = "The file is in the character set " + header.Charset.RecordName +
                     ", in which its dictionary cannot be read: only character sets that agree with ASCII can be.";
        return r;
    }
    if (f.Vars.empty()) {
        reason = "The file is damaged: it defines no variable.";
        return SPSS_FILE_DAMAGED;
    }
    if (!FinishDictionary(st) || !FinishRow(st)) return FailedParseResult(READSTAT_ERROR_USER_ABORT, reason);
    // The case count is what the data held; a header that promised more means a cut file.
    f.CaseCount = st.Row + 1;
    if (st.HeaderRows < 0) {
        if (const std::int32_t r = CheckCasesEnd(path, header, f, reason); r != SPSS_OK) return r;
    }
    if (st.HeaderRows >= 0 && f.CaseCount != st.HeaderRows) {
        reason = "The file holds " + std::to_string(f.CaseCount) + " cases where its header says " +
                 std::to_string(st.HeaderRows) + ": it was cut short or is damaged.";
        return SPSS_FILE_RERROR;
    }
    if (f.CaseCount > std::numeric_limits<std::int32_t>::max()) {
        reason = TooManyCases;
        return SPSS_FILE_RERROR;
    }
    return SPSS_OK;
}

}  // namespace

std::int32_t ParseSavFile(const std::string& path, std::int64_t maxCases, TSavContent& content,
                          ISavCaseSink* sink, std::string* reason)
{
    TSavContent f;
    std::string why;
    std::int32_t r = SPSS_OK;
    try {
        r = Parse(path, maxCases, f, sink, why);
    } catch (const std::bad_alloc&) {
        // Sizes taken from a damaged file; the reader's memory limit makes sure of it.
        r = SPSS_FILE_DAMAGED;
        why = TooMuchMemory;
    }
    if (r == SPSS_OK) content = std::move(f);
    if (reason != nullptr) *reason = r == SPSS_OK ? std::string() : why;
    return r;
}

}  // namespace kv::sav
