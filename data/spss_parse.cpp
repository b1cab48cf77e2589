// The parse of a system file through ReadStat. It runs in the reader program, apart from the
// window's process: ReadStat has faults that damaged files reach.
#include <fcntl.h>
#include <iconv.h>
#include <readstat.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>

#include "spss_content.h"
#include "spss_names.h"
#include "spss_text.h"
#include "spssio.h"

namespace kv::sav {

namespace {

// The bits of the numbers that SPSS files give special meanings.
constexpr std::uint64_t SysmisBits = 0xFFEFFFFFFFFFFFFFull;   // -DBL_MAX
// What ReadStat is told system-missing is. ReadStat writes its bytes where the compression code of
// system-missing stands, also in a string, whose text then read on as "ÿÿÿÿÿÿïÿ" (PSPP ends the
// string there). A NaN whose first byte in memory is zero ends the string there, and reads as
// system-missing in a number. A number in the file with these bits is no number either.
constexpr std::uint64_t SysmisMarkBits = 0x7FF8000000000000ull;
static_assert(std::endian::native == std::endian::little, "the mark's first byte in memory is its lowest");
constexpr std::uint64_t HighestBits = 0x7FEFFFFFFFFFFFFFull;  // DBL_MAX
constexpr std::uint64_t LowestBits = 0xFFEFFFFFFFFFFFFEull;   // the double above -DBL_MAX

// ---- The texts of a file ----------------------------------------------------------------------
//
// ReadStat hands every text over as the file holds it, and each is converted here on its own: the
// converter starts afresh for it and is flushed at its end. ReadStat's own conversion never
// flushed glibc's converters for windows-1255, windows-1258 and TCVN, which hold a character back
// until then, so each text lost its last character to the next. A byte that begins no character
// of the set reads as "?", as PSPP reads it: PSPP itself writes the values of long strings' value
// labels in UTF-8 whatever the file's set, and a text in a damaged label, note or cell is no
// reason to refuse the whole file.

class TTextDecoder {
public:
    // A decoder for the character set; for an empty name, where the file names a set that cannot be
    // read, one that reads ASCII and notes any other byte, and where it names none at all (neither
    // an integer record nor an encoding record, as in files of old writers), one that reads UTF-8
    // and takes any other byte for the Latin-1 character of its value, as such files always were.
    TTextDecoder(const std::string& charset, bool stated) : unstated_(charset.empty() && !stated)
    {
        if (!charset.empty()) cd_ = iconv_open("UTF-8", charset.c_str());
        if (!Knows()) return;
        std::string printable;
        for (char c = ' '; c < 0x7F; ++c) printable += c;
        printableAsIs_ = Convert(printable) == printable;
    }
    ~TTextDecoder()
    {
        if (Knows()) iconv_close(cd_);
    }
    TTextDecoder(const TTextDecoder&) = delete;
    TTextDecoder& operator=(const TTextDecoder&) = delete;

    bool Knows() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Whether a byte outside ASCII came in a file that names no set to read it in.
    bool MetUnknownBytes() const { return unknownBytes_; }

    // The text, as the file holds it, in UTF-8. A zero byte ends it, as it ends every text that
    // ReadStat hands over and as PSPP reads the texts of the records we read ourselves (a writer
    // that counts the terminator of a label into its length).
    std::string operator()(std::string_view raw)
    {
        raw = raw.substr(0, raw.find('\0'));
        const bool printable = std::all_of(raw.begin(), raw.end(), [](char c) { return c >= ' ' && c < 0x7F; });
        if (printable && (printableAsIs_ || !Knows())) return std::string(raw);
        if (Knows()) return Convert(raw);
        if (unstated_) return AsUtf8(raw);
        std::string out(raw);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) < 0x80) continue;
            c = '?';
            unknownBytes_ = true;
            substituted_ = true;
        }
        return out;
    }
    std::string operator()(const char* raw) { return (*this)(std::string_view(raw != nullptr ? raw : "")); }
    // A name: empty where a byte of it is no character of the set, as such a name is no name (the
    // variable is read under a new one).
    std::string Name(std::string_view raw)
    {
        substituted_ = false;
        std::string name = (*this)(raw);
        return substituted_ ? std::string() : name;
    }
    std::string Name(const char* raw) { return Name(std::string_view(raw != nullptr ? raw : "")); }

    // The text with every byte that does not stand for the ASCII character of its value on its
    // own made 0x80, so that the "=" and tabs that part a record's entries are found: in a set
    // that shifts between ASCII and other characters (ISO-2022-JP writes 女 as "=O" after an
    // escape), or that takes ASCII bytes as later bytes of its characters, those bytes also
    // stand inside other characters.
    std::string Skeleton(std::string_view raw)
    {
        std::string skeleton(raw.size(), '\x80');
        if (!Knows()) {
            for (std::size_t i = 0; i < raw.size(); ++i)
                if (static_cast<unsigned char>(raw[i]) < 0x80) skeleton[i] = raw[i];
            return skeleton;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::size_t i = 0;
        while (i < raw.size()) {
            // The fewest bytes the converter takes from here: one character, or a shift.
            std::size_t took = 0;
            std::size_t made = 0;
            char out[64];
            for (std::size_t n = 1; n <= std::min<std::size_t>(8, raw.size() - i) && took == 0; ++n) {
                char* in = const_cast<char*>(raw.data() + i);
                std::size_t inLeft = n;
                char* put = out;
                std::size_t outLeft = sizeof out;
                const bool whole = iconv(cd_, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1);
                took = n - inLeft;
                made = sizeof out - outLeft;
                if (!whole && took == 0 && errno != EINVAL) break;
            }
            if (took == 0) {
                // A byte that begins no character: the converter starts afresh after it.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                ++i;
                continue;
            }
            // A converter that holds a character back until the next (windows-1255) gives it
            // out before the byte taken.
            if (took == 1 && made >= 1 && out[made - 1] == raw[i]) skeleton[i] = raw[i];
            i += took;
        }
        return skeleton;
    }

private:
    std::string Convert(std::string_view raw)
    {
        std::string out(raw.size() * 8 + 32, '\0');
        char* in = const_cast<char*>(raw.data());
        std::size_t inLeft = raw.size();
        char* put = out.data();
        std::size_t outLeft = out.size();
        const auto grow = [&] {
            const std::size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            put = out.data() + used;
            outLeft = out.size() - used;
        };
        // Writes what the converter holds back; with no input, it starts afresh afterwards.
        const auto flush = [&] {
            while (iconv(cd_, nullptr, nullptr, &put, &outLeft) == static_cast<std::size_t>(-1) && errno == E2BIG)
                grow();
        };
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                grow();
                continue;
            }
            // EILSEQ or EINVAL: a byte that begins no character here, or a character cut off.
            substituted_ = true;
            flush();
            if (outLeft == 0) grow();
            *put++ = '?';
            --outLeft;
            ++in;
            --inLeft;
        }
        flush();
        out.resize(out.size() - outLeft);
        return out;
    }

    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
    bool unstated_ = false;
    bool printableAsIs_ = false;
    bool unknownBytes_ = false;
    bool substituted_ = false;  // the last text had a byte read as "?"
};

// An entry of the records of long strings' value labels (subtype 21) and missing values (22): the
// variable's name as the file holds it, and its values (with their labels; for missing values the
// labels are empty). Labels give the width of the values.
struct TLongStringValues {
    bool Labels = false;
    std::string Name;
    std::int32_t Width = 0;
    std::vector<std::pair<std::string, std::string>> Values;
};

struct TParseState {
    TSavContent* File = nullptr;
    ISavCaseSink* Sink = nullptr;  // null: the kept cases go into File
    TTextDecoder* Texts = nullptr;
    std::int64_t MaxCases = 0;
    std::int64_t HeaderRows = -1;
    bool Broken = false;
    bool DictionaryDone = false;
    bool DictionaryOnly = false;
    bool StoppedAtCases = false;  // a dictionary-only parse ended where the cases begin
    bool SysmisMarked = false;    // system-missing in a compressed string ends it (SysmisMarkBits)
    // The width each string variable's records declare, by the variable's index (0 for a number):
    // the width of its values, whatever its print format says.
    std::vector<std::int32_t> DeclaredWidths;
    // The write format of each variable, packed as in its record (none: the print format's).
    std::vector<std::int32_t> DeclaredWriteFormats;
    // The names the dictionary walk gives the variables, by index (none: ReadStat's name is the
    // file's).
    std::vector<std::optional<std::string>> WalkNames;
    // The entries of the records of long strings' value labels and missing values.
    std::vector<TLongStringValues> LongStringValues;
    // How many variables ReadStat has handed over: all of them once it reads the cases.
    std::size_t VariablesSeen = 0;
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
    st->File->FileLabel = (*st->Texts)(readstat_get_file_label(metadata));
    return READSTAT_HANDLER_OK;
}

// A text of a variable of the width (a string's value, a missing value): the bytes past the width
// are padding, whatever they hold; a zero byte ends it, and so do the blanks that pad the value.
std::string ValueText(TTextDecoder& texts, std::string_view bytes, std::int32_t width)
{
    if (width > 0 && bytes.size() > static_cast<std::size_t>(width))
        bytes = bytes.substr(0, static_cast<std::size_t>(width));
    bytes = bytes.substr(0, bytes.find('\0'));
    while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
    // A character of the set may stand for more than one of Unicode.
    return width > 0 ? CutChars(texts(bytes), static_cast<std::size_t>(width)) : texts(bytes);
}

std::string ValueText(TTextDecoder& texts, const char* raw, std::int32_t width)
{
    return ValueText(texts, std::string_view(raw != nullptr ? raw : ""), width);
}

// System-missing in a string's value position of compressed cases is damage: ReadStat writes its
// 8 bytes into the string, which read as "????????", where PSPP ends the string there (and warns;
// the code of any other number gives bytes that begin with a zero byte, which ends the string for
// ReadStat as for PSPP). Where the file has a floating-point record, ReadStat is told a
// system-missing of its own (SysmisMarkBits) that ends the string by itself. A file without one
// leaves ReadStat SPSS's value, and then these bytes at the start of a value position are taken
// for the code, as they are no characters of a set of several bytes a character and would be
// "ÿÿÿÿÿÿïÿ" in a set of one: the string ends before them. Its value positions begin every 8
// bytes of each of its segments of 255.
std::size_t BeforeSystemMissing(std::string_view value)
{
    char sysmis[sizeof Sysmis];
    std::memcpy(sysmis, &Sysmis, sizeof sysmis);
    if (value.find(sysmis[6]) == std::string_view::npos) return value.size();
    for (std::size_t segment = 0; segment < value.size(); segment += 255)
        for (std::size_t at = segment; at < segment + 255 && value.size() - at >= sizeof sysmis; at += 8)
            if (std::memcmp(value.data() + at, sysmis, sizeof sysmis) == 0) return at;
    return value.size();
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

// A value as ReadStat gives it: text for strings (of a variable of the width, 0 for any width),
// else the number.
TCell CellOf(TTextDecoder& texts, readstat_value_t value, std::int32_t width)
{
    TCell cell;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING)
        cell.Text = ValueText(texts, readstat_string_value(value), width);
    else
        cell.Number = NumberOf(value);
    return cell;
}

// A value or bound of the missing values of a variable. ReadStat gives the bounds LO and HI
// (LOWEST and HIGHEST, the double above -DBL_MAX and DBL_MAX in the file) as the infinities, which
// are no numbers of ours: a range such as 9 THRU HI keeps its bound.
TCell MissingBound(TTextDecoder& texts, readstat_value_t value, std::int32_t width)
{
    TCell cell = CellOf(texts, value, width);
    if (readstat_value_type(value) == READSTAT_TYPE_DOUBLE && std::isinf(value.v.double_value))
        cell.Number = value.v.double_value > 0 ? std::numeric_limits<double>::max() : std::bit_cast<double>(LowestBits);
    return cell;
}

int OnValueLabel(const char* labelSet, readstat_value_t value, const char* label, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    if (labelSet == nullptr) return READSTAT_HANDLER_OK;
    st->File->ValueLabels[labelSet].push_back(TValueLabel{CellOf(*st->Texts, value, 0), (*st->Texts)(label)});
    return READSTAT_HANDLER_OK;
}

int OnNote(int /*noteIndex*/, const char* note, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->File->Notes.push_back((*st->Texts)(note));
    return READSTAT_HANDLER_OK;
}

int OnWeight(readstat_variable_t* variable, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->File->WeightIndex = readstat_variable_get_index(variable);
    return READSTAT_HANDLER_OK;
}

// A format of a variable of the type (0 a number, else the string's width), where one was read: a
// format of another width is no format of a string, and PSPP takes A of its width; a number's
// format of a string gives F8.2.
TFormatSpec VariableFormat(bool read, const TFormatSpec& fmt, std::int32_t type)
{
    if (type > 0) return read && FormatFits(fmt, type) ? fmt : TFormatSpec{1, type, 0};
    return read && !IsStringFormat(fmt.Type) ? fmt : TFormatSpec{};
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
    const auto k = static_cast<std::size_t>(index);
    const bool walkName = k < st->WalkNames.size() && st->WalkNames[k].has_value();
    v.Name = walkName ? *st->WalkNames[k] : st->Texts->Name(readstat_variable_get_name(variable));
    v.Label = (*st->Texts)(readstat_variable_get_label(variable));
    ++st->VariablesSeen;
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
    }
    v.Print = VariableFormat(parsed, fmt, v.Type);
    v.Write = v.Print;
    if (k < st->DeclaredWriteFormats.size()) {
        const std::int32_t packed = st->DeclaredWriteFormats[k];
        const TFormatSpec write{(packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF};
        v.Write = VariableFormat(IsKnownFormat(write.Type), write, v.Type);
    }
    const int display = readstat_variable_get_display_width(variable);
    v.ColumnWidth = display > 0 ? display : 0;
    v.LabelSet = valLabels != nullptr ? valLabels : "";
    const readstat_measure_t measure = readstat_variable_get_measure(variable);
    const readstat_alignment_t alignment = readstat_variable_get_alignment(variable);
    v.Measure = measure >= READSTAT_MEASURE_UNKNOWN && measure <= READSTAT_MEASURE_SCALE ? measure : 0;
    v.Alignment = alignment >= READSTAT_ALIGNMENT_UNKNOWN && alignment <= READSTAT_ALIGNMENT_RIGHT ? alignment : 0;
    const int ranges = readstat_variable_get_missing_ranges_count(variable);
    for (int i = 0; i < ranges && i < 32; ++i) {
        const readstat_value_t low = readstat_variable_get_missing_range_lo(variable, i);
        const readstat_value_t high = readstat_variable_get_missing_range_hi(variable, i);
        v.Missing.push_back(TMissingRange{MissingBound(*st->Texts, low, v.Type), MissingBound(*st->Texts, high, v.Type)});
    }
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
        } while (taken.count(FoldName(name)) != 0);
        taken.insert(FoldName(name));
        seen.insert(FoldName(name));
        f.Renamed.push_back(TRenamed{static_cast<std::int32_t>(i), v.Name});
        v.Name = name;
    }
}

// The entries given to the variables they name, as PSPP gives them: by name, the case of letters
// aside, to a string variable, labels only where their width is the variable's. Before the names
// are made unique, as PSPP looks names up before it renames.
void GiveLongStringValues(TParseState& st)
{
    TSavContent& f = *st.File;
    TTextDecoder& texts = *st.Texts;
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < f.Vars.size(); ++i) byName.emplace(FoldName(f.Vars[i].Name), i);
    for (const TLongStringValues& e : st.LongStringValues) {
        const std::string name = texts.Name(e.Name);
        const auto found = byName.find(FoldName(name));
        if (name.empty() || found == byName.end()) continue;
        TVarDef& v = f.Vars[found->second];
        if (v.Type == 0 || (e.Labels && e.Width != v.Type)) continue;
        if (!e.Labels) {
            v.Missing.clear();
            for (const auto& [value, label] : e.Values) {
                TCell cell;
                cell.Text = ValueText(texts, value, v.Type);
                v.Missing.push_back(TMissingRange{cell, cell});
            }
            continue;
        }
        for (std::size_t k = f.ValueLabels.size(); v.LabelSet.empty(); ++k) {
            const std::string set = "long labels" + std::to_string(k);
            if (f.ValueLabels.count(set) == 0) v.LabelSet = set;
        }
        // As PSPP reads them: a value of another width than the variable's is no value of it, and
        // a value labelled again keeps its first label.
        std::vector<TValueLabel>& set = f.ValueLabels[v.LabelSet];
        for (const auto& [value, label] : e.Values) {
            if (value.size() != static_cast<std::size_t>(v.Type)) continue;
            TValueLabel l;
            l.Value.Text = ValueText(texts, value, v.Type);
            const auto same = [&](const TValueLabel& x) { return x.Value.Text == l.Value.Text; };
            if (std::any_of(set.begin(), set.end(), same)) continue;
            l.Label = texts(label);
            set.push_back(std::move(l));
        }
    }
}

// The variables are all known (the first value has come, or the file has none): their names are
// made unique and the dictionary goes to the sink.
bool FinishDictionary(TParseState& st)
{
    if (st.DictionaryDone) return true;
    st.DictionaryDone = true;
    GiveLongStringValues(st);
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
    if (stringValue) {
        const char* text = readstat_string_value(value);
        std::string_view raw(text != nullptr ? text : "");
        if (f.Compression != READSTAT_COMPRESS_NONE && !st->SysmisMarked)
            raw = raw.substr(0, BeforeSystemMissing(raw));
        cell.Text = ValueText(*st->Texts, raw, f.Vars[i].Type);
    } else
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

// Reads by position through a window of the file's bytes. A dictionary is read a few bytes at a
// time, by the walk and by ReadStat, and a call of the system for each cost more than the parse
// itself: a dictionary of a million records took 14 seconds so.
class TReadWindow {
public:
    // Up to n bytes at the offset, fewer only where the file ends: the count read, or -1.
    ssize_t Read(int fd, void* into, std::size_t n, std::uint64_t at)
    {
        if (n >= Capacity) return ReadAt(fd, into, n, at);
        if (at < start_ || at - start_ > filled_ || filled_ - (at - start_) < n) {
            const ssize_t got = ReadAt(fd, bytes_.data(), Capacity, at);
            if (got < 0) {
                filled_ = 0;
                return -1;
            }
            start_ = at;
            filled_ = static_cast<std::size_t>(got);
        }
        const std::size_t have = std::min(n, static_cast<std::size_t>(start_ + filled_ - at));
        std::memcpy(into, bytes_.data() + (at - start_), have);
        return static_cast<ssize_t>(have);
    }

private:
    static constexpr std::size_t Capacity = std::size_t{1} << 16;
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(Capacity);
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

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
        return at <= size_ && size_ - at >= n && window_.Read(fd_, into, n, at) == static_cast<ssize_t>(n);
    }

private:
    mutable TReadWindow window_;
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
        v = Swapped64(v);
        return true;
    }
    // A 64-bit value of bytes read from the file.
    std::uint64_t Swapped64(std::uint64_t v) const { return swap_ ? __builtin_bswap64(v) : v; }
    // A 64-bit value as the file holds it in that byte order.
    std::string Bytes64(std::uint64_t v) const
    {
        if (swap_) v = __builtin_bswap64(v);
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // 32-bit values, one after the other, as the file holds them.
    std::string Bytes32(std::initializer_list<std::int32_t> values) const
    {
        std::string out;
        for (const std::int32_t v : values) {
            auto u = static_cast<std::uint32_t>(v);
            if (swap_) u = __builtin_bswap32(u);
            out.append(reinterpret_cast<const char*>(&u), sizeof u);
        }
        return out;
    }

private:
    const TRawFile& file_;
    bool swap_;
};

// How a walk over the dictionary ended: at its end record, at the end of the file (a file cut
// short), or at something it could not follow.
enum class TDictionaryEnd { Complete, CutShort, Unknown };

// What the file says of the character set of its texts: the character code of its integer
// record and the name its encoding record gives (SPSS 16 and later, and PSPP, write one), where
// that can name a set (CharsetRecordName), else empty.
struct TFileCharset {
    std::int32_t Code = 0;
    std::string RecordName;
    bool Stated = false;  // the file has an integer record or an encoding record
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

// ---- The character set of the texts ----------------------------------------------------------

// The sets of the character codes whose code pages iconv knows by another name than CP<code> (or
// by none): as ReadStat named them, and as PSPP takes 4 and 10000.
constexpr std::pair<std::int32_t, const char*> CodeSets[] = {
    {1, "EBCDIC-US"},     {2, "WINDOWS-1252"},  {3, "WINDOWS-1252"}, {4, "MS_KANJI"},     {708, "ASMO-708"},
    {932, "SHIFT-JIS"},   {950, "BIG-5"},       {1200, "UTF-16LE"},  {1201, "UTF-16BE"},  {10000, "MACINTOSH"},
    {10007, "MACCYRILLIC"}, {12000, "UTF-32LE"}, {12001, "UTF-32BE"}, {20127, "US-ASCII"}, {20866, "KOI8-R"},
    {20932, "EUC-JP"},    {21866, "KOI8-U"},    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {50229, "ISO-2022-CN"}, {51932, "EUC-JP"},  {51936, "GBK"},       {51949, "EUC-KR"},  {54936, "GB18030"},
    {65000, "UTF-7"},     {65001, "UTF-8"},
};

bool IconvKnows(const std::string& charset)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// The character set a file's texts are in: the one its encoding record names (SPSS 16 and later
// and PSPP write one, and PSPP reads by it: PSPP gives the code 2 to the sets it has no code for,
// BIG-5 and EUC-KR among them), else the one of its character code (CP936 is GBK, CP819
// ISO-8859-1, IBM277 has no other name). Empty where neither names a set iconv knows.
std::string TextCharset(const TFileCharset& charset)
{
    std::vector<std::string> names;
    if (!charset.RecordName.empty()) names.push_back(charset.RecordName);
    for (const auto& [code, name] : CodeSets)
        if (code == charset.Code) names.emplace_back(name);
    if (charset.Code > 0) {
        names.push_back("CP" + std::to_string(charset.Code));
        names.push_back("IBM" + std::to_string(charset.Code));
    }
    for (const std::string& name : names)
        if (IconvKnows(name)) return name;
    return {};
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

std::string CharsetDisagreesWithAscii(const std::string& charset)
{
    return "The file is in the character set " + charset +
           ", in which its dictionary cannot be read: only character sets that agree with ASCII can be.";
}

// What a walk over the dictionary found: the patches that make every floating-point record hold
// the usual values and every empty extension record read as nothing, the variable records, the
// texts of the records that name variables (long names, very long strings, the value labels and
// missing values of long strings), the version of the program that wrote the file, its character
// set and where the cases begin.
struct TDictionaryWalk {
    TDictionaryEnd End = TDictionaryEnd::Unknown;
    std::vector<TPatch> Patches;
    std::vector<TVarRecord> Variables;
    std::vector<TRecordText> LongNames;
    std::vector<TRecordText> LongStrings;
    std::vector<TRecordText> LongValueLabels;
    std::vector<TRecordText> LongMissingValues;
    std::int32_t MajorVersion = 0;
    // Whether every floating-point record tells ReadStat system-missing by the mark; a file
    // without one leaves ReadStat its own value.
    bool SysmisMarked = false;
    int FloatRecords = 0;
    TFileCharset Charset;
    bool CharsetRecordSeen = false;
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
std::int32_t PatchStringFormats(const TFileNumbers& n, std::uint64_t at, const unsigned char* bytes,
                                std::vector<TPatch>& patches)
{
    std::int32_t formats[2] = {n.Int32Of(bytes), n.Int32Of(bytes + 4)};
    bool patched = false;
    for (std::int32_t& f : formats) {
        if (((f >> 16) & 0xFF) != 1) continue;
        f = (5 << 16) | (8 << 8) | 2;
        patched = true;
    }
    if (patched) patches.push_back(TPatch{at, n.Bytes32({formats[0], formats[1]})});
    return formats[1];
}

// The records are walked as ReadStat walks them; where the walk meets something it cannot follow
// it stops, and ReadStat will say what is wrong. Every record takes at least 8 bytes, so the size
// of the file bounds the walk: a dictionary of millions of records (241 strings of 32767 bytes
// take a million) is a valid one.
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
    for (;;) {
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
            v.WriteFormat = v.Width == 0 ? PatchStringFormats(n, pos + 16, record + 16, walk.Patches)
                                         : n.Int32Of(record + 20);
            v.Name = RecordName(record + 24);
            v.NameAt = pos + 24;
            v.NameField.assign(reinterpret_cast<const char*>(record + 24), 8);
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
            if (subtype == 4) {
                walk.SysmisMarked = (walk.SysmisMarked || walk.FloatRecords == 0) && width == 8 && count == 3;
                ++walk.FloatRecords;
            }
            if (subtype == 4 && width == 8 && count == 3) {
                const std::uint64_t usual[3] = {SysmisMarkBits, HighestBits, LowestBits};
                for (std::uint64_t k = 0; k < 3; ++k) {
                    std::uint64_t bits = 0;
                    if (!got(n.Bits64(pos + 8 * k, bits))) return stop();
                    // Some writers give -DBL_MAX as the lowest value: ReadStat reads that alike.
                    if (bits == usual[k] || (k == 2 && bits == SysmisBits)) continue;
                    walk.Patches.push_back(TPatch{pos + 8 * k, n.Bytes64(usual[k])});
                }
            }
            if (subtype == 3 && width == 4 && count == 8) {
                unsigned char info[32];
                if (!got(file.Read(pos, info, sizeof info))) return stop();
                walk.MajorVersion = n.Int32Of(info);
                walk.Charset.Code = n.Int32Of(info + 28);
                walk.Charset.Stated = true;
            }
            // A name of a character set is short; a longer text is no name iconv knows. PSPP reads
            // by the first record of the name.
            if (subtype == 20 && !walk.CharsetRecordSeen) {
                walk.CharsetRecordSeen = true;
                walk.Charset.Stated = true;
                std::string name(width == 1 && count <= 64 ? bytes : 0, '\0');
                if (!got(file.Read(pos, name.data(), name.size()))) return stop();
                walk.Charset.RecordName = CharsetRecordName(std::move(name));
            }
            std::vector<TRecordText>* texts = subtype == 13   ? &walk.LongNames
                                              : subtype == 14 ? &walk.LongStrings
                                              : subtype == 21 ? &walk.LongValueLabels
                                              : subtype == 22 ? &walk.LongMissingValues
                                                              : nullptr;
            if (texts != nullptr && bytes <= size - std::min(pos, size)) {
                std::string text(bytes, '\0');
                if (!got(file.Read(pos, text.data(), text.size()))) return stop();
                texts->push_back(TRecordText{pos, std::move(text), width});
            }
            // ReadStat refuses an extension record without data (PSPP reads past it): it reads
            // its 16 bytes as two empty document records.
            if (bytes == 0) walk.Patches.push_back(TPatch{pos - 16, n.Bytes32({6, 0, 6, 0})});
            if (!skip(bytes)) return stop();
        } else {
            if (type != 999 || !skip(8)) return stop();
            walk.End = TDictionaryEnd::Complete;
            walk.DataStart = pos;
            return walk;
        }
    }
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
std::string WidthFault(TTextDecoder& texts, const std::vector<TVarRecord>& records)
{
    std::size_t string = 0;  // the last string variable's record
    std::int32_t owed = 0;   // the continuation records it still needs
    auto lacking = [&] {
        return DamagedIntro() + "its string variable " + texts(records[string].Name) + " (width " +
               std::to_string(records[string].Width) + ") lacks continuation records that its width needs.";
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int32_t w = records[i].Width;
        const std::string number = "its variable record no. " + std::to_string(i + 1);
        if (w == -1 && owed > 0) {
            --owed;
        } else if (w == -1 && i > 0 && records[i - 1].Width == 0) {
            return DamagedIntro() + number + " continues a string, but follows the numeric variable " +
                   texts(records[i - 1].Name) + ".";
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

// An entry of a very-long-string record: the name of a variable and the width it gives it.
struct TLongString {
    std::string Name;
    std::int64_t Width = 0;
};

// The entries of a very-long-string record: NAME=WIDTH, separated by tabs and zero bytes, parted
// where its skeleton (TTextDecoder::Skeleton) has them. An entry ReadStat could not take ends the
// list (ReadStat refuses the record).
std::vector<TLongString> LongStringEntries(const std::string& text, const std::string& skeleton)
{
    std::vector<TLongString> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        if (skeleton[i] == '\t' || skeleton[i] == '\0') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(skeleton.find('\t', i), text.size());
        const std::size_t nul = std::min(skeleton.find('\0', i), end);
        const std::size_t eq = std::min(skeleton.find('=', i), nul);
        TLongString e;
        e.Name = text.substr(i, eq - i);
        const std::string digits = eq == nul ? std::string() : text.substr(eq + 1, nul - eq - 1);
        i = end;
        // Bytes without "=" name nothing (the shift back to ASCII that ends a record in
        // ISO-2022-CN): ReadStat is handed them as zero bytes (HandOverNames).
        if (eq == nul) continue;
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
        if (w <= 0 || (std::int64_t{w} + 7) / 8 != (part + 7) / 8) return false;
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

TLongStrings ReadLongStrings(TTextDecoder& texts, const std::vector<TVarRecord>& records,
                             const std::vector<TRecordText>& longStringRecords)
{
    TLongStrings l;
    for (const TVarRecord& r : records)
        if (r.Width >= 0) l.Vars.push_back(r);
    // A hostile file may hold as many entries as variables: each is looked up, not compared with
    // every variable.
    std::multimap<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < l.Vars.size(); ++i) byName.emplace(NameKey(texts, l.Vars[i].Name), i);
    for (const TRecordText& record : longStringRecords) {
        for (const TLongString& e : LongStringEntries(record.Text, texts.Skeleton(record.Text))) {
            const auto [first, last] = byName.equal_range(NameKey(texts, e.Name));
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
std::string LongStringFault(TTextDecoder& texts, const TLongStrings& l)
{
    for (const auto& [i, e] : l.Named) {
        const TVarRecord& v = l.Vars[i];
        const auto head = l.Heads.find(i);
        const bool harmless = v.Width > 0 && v.Width <= 252 && e.Width == v.Width;
        if (harmless || l.LaterSegment[i] != 0 || (head != l.Heads.end() && head->second == e.Width)) continue;
        const std::string name = texts(e.Name);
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

// The record that begins each variable as ReadStat numbers them (an index into the records that
// are no continuation): a very long string is one variable of several segments.
std::vector<std::size_t> HeadRecords(const TLongStrings& l)
{
    std::vector<std::size_t> heads;
    for (std::size_t i = 0; i < l.Vars.size();) {
        heads.push_back(i);
        const auto head = l.Heads.find(i);
        i += head != l.Heads.end() ? static_cast<std::size_t>(SegmentsOf(head->second)) : 1;
    }
    return heads;
}

// The write format of each variable as ReadStat numbers them, as its first record packs it
// (ReadStat reports the print format alone).
std::vector<std::int32_t> DeclaredWriteFormats(const TLongStrings& l, const std::vector<std::size_t>& heads)
{
    std::vector<std::int32_t> formats;
    for (const std::size_t i : heads) formats.push_back(l.Vars[i].WriteFormat);
    return formats;
}

// The width of each variable as ReadStat numbers them (0 for a number): a very long string's from
// its entry, every other from its record.
std::vector<std::int32_t> DeclaredWidths(const TLongStrings& l, const std::vector<std::size_t>& heads)
{
    std::vector<std::int32_t> widths;
    for (const std::size_t i : heads) {
        const auto head = l.Heads.find(i);
        widths.push_back(head != l.Heads.end() ? static_cast<std::int32_t>(head->second) : l.Vars[i].Width);
    }
    return widths;
}

// ---- Names --------------------------------------------------------------------------------------
//
// The names are read and handed to ReadStat in spss_names.cpp: the decoder reads them for it.

class TNameTexts final : public INameTexts {
public:
    explicit TNameTexts(TTextDecoder& texts) : texts_(texts) {}
    std::string Name(std::string_view raw) override { return texts_.Name(raw); }
    std::string Skeleton(std::string_view raw) override { return texts_.Skeleton(raw); }

private:
    TTextDecoder& texts_;
};

// Why the variable records of a complete dictionary cannot be read as the cases' layout; empty
// when they can. caseSize is the header's count of value positions a case; as PSPP takes it, one
// of 0 or less, or too large to be one, gives none (-1 is the usual "unknown"). SPSS 13 wrote a
// wrong count into the header of a file with a very long string: it counted the string by its
// first 255 bytes, so fewer positions than the variables take (316 for 320). We read such a file
// by its variable records, as PSPP does. PSPP excuses every file that claims SPSS 13 so, also one
// that lost a variable record and would be read with its values moved (its header then counts
// more positions than the variables take): we excuse only the miscount SPSS 13 made.
std::string VariableRecordFault(TTextDecoder& texts, const TDictionaryWalk& walk, const TLongStrings& longStrings,
                                std::int32_t caseSize)
{
    const bool spss13Miscount = walk.MajorVersion == 13 && !longStrings.Heads.empty() && caseSize > 0 &&
                                static_cast<std::size_t>(caseSize) < walk.Variables.size();
    const bool sized = caseSize > 0 && caseSize <= std::numeric_limits<std::int32_t>::max() / 16 && !spss13Miscount;
    std::string fault = WidthFault(texts, walk.Variables);
    if (fault.empty() && sized && static_cast<std::size_t>(caseSize) != walk.Variables.size())
        fault = DamagedIntro() + "its header gives each case " + std::to_string(caseSize) +
                " value positions, but its variables take " + std::to_string(walk.Variables.size()) +
                ", so its values would be read out of place.";
    if (fault.empty()) fault = LongStringFault(texts, longStrings);
    return fault;
}

// ---- The value labels and missing values of long strings ------------------------------------
//
// The records of the value labels (subtype 21) and missing values (22) of strings longer than 8
// bytes name each variable by its name: its long name where it has one. ReadStat compares that
// name byte for byte with the one it knows the variable by, and refuses the whole file where it
// finds none, where PSPP looks the name up the case of letters aside and passes an entry for an
// unknown variable by with a warning (PSPP names straßenname STRASSEN in a Latin-1 file, and its
// records then name no variable). The parse reads these records itself and hands them to
// ReadStat as records of a subtype it passes over.

constexpr std::int32_t PassedOverSubtype = 0x4B56;

// The entries of a record of the text; false where the text does not follow the layout of its
// subtype (ReadStat refused such a record, and with it the file). The missing values of a variable
// are written in two layouts: SPSS gives one length before all of them, PSPP a length before
// each. With one value the two are the same bytes.
bool ReadLongStringValues(const TFileNumbers& n, const std::string& text, bool labels, bool lengthEach,
                          std::vector<TLongStringValues>& entries)
{
    std::size_t i = 0;
    const auto int32 = [&](std::int32_t& v) {
        if (text.size() - i < 4) return false;
        v = n.Int32Of(reinterpret_cast<const unsigned char*>(text.data() + i));
        i += 4;
        return true;
    };
    const auto bytes = [&](std::string& into) {
        std::int32_t length = 0;
        if (!int32(length) || length < 0 || static_cast<std::size_t>(length) > text.size() - i) return false;
        into = text.substr(i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
        return true;
    };
    while (i < text.size()) {
        TLongStringValues e;
        e.Labels = labels;
        if (!bytes(e.Name)) return false;
        if (labels) {
            std::int32_t count = 0;
            if (!int32(e.Width) || !int32(count) || count < 0) return false;
            // Each label takes 8 bytes at the least: the text bounds the loop.
            for (std::int32_t k = 0; k < count; ++k) {
                std::string value, label;
                if (!bytes(value) || !bytes(label)) return false;
                e.Values.emplace_back(std::move(value), std::move(label));
            }
        } else {
            if (i == text.size()) return false;
            const auto count = static_cast<unsigned char>(text[i++]);
            if (count < 1 || count > 3) return false;
            if (lengthEach) {
                for (unsigned k = 0; k < count; ++k) {
                    std::string value;
                    if (!bytes(value)) return false;
                    e.Values.emplace_back(std::move(value), std::string());
                }
            } else {
                std::int32_t length = 0;
                if (!int32(length) || length < 0 || static_cast<std::uint64_t>(length) * count > text.size() - i)
                    return false;
                for (unsigned k = 0; k < count; ++k) {
                    e.Values.emplace_back(text.substr(i, static_cast<std::size_t>(length)), std::string());
                    i += static_cast<std::size_t>(length);
                }
            }
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// Why the records cannot be read (empty when they can), their entries, and the patches that hand
// them to ReadStat as records it passes over. Only the first record of each subtype counts, as PSPP
// reads them: a later one is passed over whatever it holds.
std::string ReadLongStringRecords(const TFileNumbers& n, const TDictionaryWalk& walk,
                                  std::vector<TLongStringValues>& entries, std::vector<TPatch>& patches)
{
    for (const bool labels : {true, false}) {
        const std::vector<TRecordText>& records = labels ? walk.LongValueLabels : walk.LongMissingValues;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const TRecordText& record = records[k];
            // An empty record is read as two document records already.
            if (record.Text.empty()) continue;
            patches.push_back(TPatch{record.At - 12, n.Bytes32({PassedOverSubtype})});
            if (k > 0) continue;
            std::vector<TLongStringValues> read;
            bool readable = record.Unit == 1 && ReadLongStringValues(n, record.Text, labels, false, read);
            if (!readable && !labels && record.Unit == 1) {
                read.clear();
                readable = ReadLongStringValues(n, record.Text, false, true, read);
            }
            if (!readable)
                return DamagedIntro() + "its record of the " + (labels ? "value labels" : "missing values") +
                       " of long strings cannot be read.";
            entries.insert(entries.end(), read.begin(), read.end());
        }
    }
    return {};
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
    std::vector<std::int32_t> DeclaredWriteFormats;
    // The names the walk gives the variables (spss_names.h), and whether one of the names it read
    // held a byte outside ASCII where the file names no set.
    std::vector<std::optional<std::string>> WalkNames;
    bool WalkMetUnknownBytes = false;
    std::vector<TLongStringValues> LongStringValues;
    TFileCharset Charset;
    // The set the texts are read in; empty where the file names none that can be read.
    std::string TextCharset;
    // Whether the dictionary was walked (files of a byte order the walk cannot tell are left to
    // ReadStat).
    bool Walked = false;
    // zlib-compressed cases whose blocks hold no bytes: the file has no case.
    bool NoCaseBytes = false;
    // ReadStat is told system-missing by its mark (SysmisMarkBits).
    bool SysmisMarked = false;
};

// Whether the bytes are one zlib stream that unpacks to nothing.
bool UnpacksToNothing(std::string& block)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    unsigned char out[1];
    z.next_in = reinterpret_cast<Bytef*>(block.data());
    z.avail_in = static_cast<uInt>(block.size());
    z.next_out = out;
    z.avail_out = sizeof out;
    const bool nothing = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == 0 && z.avail_in == 0;
    inflateEnd(&z);
    return nothing;
}

// What the index of the zlib-compressed cases from dataStart on says: that the blocks hold
// nothing (a header that points at itself, an index at the end of the file whose blocks run from
// the header to the index, one after the other, each an empty stream: PSPP writes a file without
// cases so, which ReadStat cannot unpack), or why a block cannot be read as it says (ReadStat
// takes a block said to unpack to nothing for one it has no memory for, so blocks that all
// unpack to nothing must also lie where PSPP looks for them). An index that says anything else is
// left to ReadStat.
struct TZlibIndex {
    bool Empty = false;
    std::string Fault;
};

TZlibIndex ReadZlibIndex(const TRawFile& file, const TFileNumbers& n, std::uint64_t dataStart)
{
    TZlibIndex z;
    std::uint64_t self = 0, index = 0, indexBytes = 0;
    if (!n.Bits64(dataStart, self) || !n.Bits64(dataStart + 8, index) || !n.Bits64(dataStart + 16, indexBytes))
        return z;
    constexpr std::uint64_t entryBytes = 24;
    // An empty stream takes 8 bytes, and no writer needs more than a few to say nothing.
    constexpr std::int32_t emptyBlockBytes = 64;
    // The index is read whole; one of more blocks than 4 TB of cases fill is left to ReadStat.
    constexpr std::uint64_t maxBlocks = std::uint64_t{1} << 20;
    if (self != dataStart || index < dataStart + 24 || indexBytes < entryBytes || indexBytes % entryBytes != 0 ||
        indexBytes / entryBytes - 1 > maxBlocks || index > file.Size() || file.Size() - index < indexBytes)
        return z;
    const std::uint64_t blocks = indexBytes / entryBytes - 1;
    std::int32_t counted = 0;
    if (!n.Int32(index + 20, counted) || static_cast<std::uint64_t>(counted) != blocks) return z;
    std::string entries(static_cast<std::size_t>(blocks * entryBytes), '\0');
    if (!file.Read(index + entryBytes, entries.data(), entries.size())) return z;
    std::uint64_t next = dataStart + 24;
    bool empty = true;
    std::string gap;  // where the blocks do not follow one another up to the index
    for (std::uint64_t k = 0; k < blocks; ++k) {
        const auto* entry = reinterpret_cast<const unsigned char*>(entries.data() + k * entryBytes);
        const std::int32_t unpacked = n.Int32Of(entry + 16), packed = n.Int32Of(entry + 20);
        std::uint64_t at = 0;
        std::memcpy(&at, entry + 8, sizeof at);
        at = n.Swapped64(at);
        empty = empty && unpacked == 0;
        if (gap.empty() && at != next)
            gap = "block " + std::to_string(k + 1) + " begins at byte " + std::to_string(at) +
                  ", where the one before it ends at byte " + std::to_string(next) + ".";
        next = at + static_cast<std::uint64_t>(std::max(packed, 0));
        if (unpacked != 0) continue;
        std::string block(static_cast<std::size_t>(std::clamp(packed, 0, emptyBlockBytes)), '\0');
        if (packed >= 0 && packed <= emptyBlockBytes && file.Read(at, block.data(), block.size()) &&
            UnpacksToNothing(block))
            continue;
        z.Fault = DamagedIntro() + "the index of its compressed cases says that block " + std::to_string(k + 1) +
                  " unpacks to nothing, but that block holds " + std::to_string(packed) + " bytes.";
        return z;
    }
    if (gap.empty() && next != index)
        gap = "the index begins at byte " + std::to_string(index) + ", where its blocks end at byte " +
              std::to_string(next) + ".";
    z.Empty = empty && gap.empty();
    if (empty && !gap.empty()) z.Fault = DamagedIntro() + "its compressed cases are not where their index says: " + gap;
    return z;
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
    c.Walked = c.Reason.empty();
    c.TextCharset = TextCharset(walk.Charset);
    if (c.Reason.empty() && !AgreesWithAscii(c.TextCharset)) c.Reason = CharsetDisagreesWithAscii(c.TextCharset);
    if (c.Reason.empty() && walk.End == TDictionaryEnd::Complete) {
        TTextDecoder texts(c.TextCharset, walk.Charset.Stated);
        const TLongStrings longStrings = ReadLongStrings(texts, walk.Variables, walk.LongStrings);
        c.Reason = VariableRecordFault(texts, walk, longStrings, caseSize);
        const std::vector<std::size_t> heads = HeadRecords(longStrings);
        c.DeclaredWidths = DeclaredWidths(longStrings, heads);
        c.DeclaredWriteFormats = DeclaredWriteFormats(longStrings, heads);
        TNameTexts nameTexts(texts);
        TNamesHandedOver names = HandOverNames(nameTexts, walk.Variables, walk.LongNames, walk.LongStrings, heads,
                                               n.Bytes32({PassedOverSubtype}));
        c.WalkNames.assign(names.Names.begin(), names.Names.end());
        walk.Patches.insert(walk.Patches.end(), names.Patches.begin(), names.Patches.end());
        if (c.Reason.empty() && names.StandInsRanOut)
            c.Reason = "The file cannot be read: more of its variable names of " +
                       std::to_string(*names.StandInsRanOut) + (*names.StandInsRanOut == 1 ? " byte" : " bytes") +
                       " must be read under other names of that length than there are such names.";
        if (c.Reason.empty()) c.Reason = ReadLongStringRecords(n, walk, c.LongStringValues, walk.Patches);
        c.WalkMetUnknownBytes = texts.MetUnknownBytes();
    }
    if (!c.Reason.empty()) {
        c.Result = SPSS_FILE_DAMAGED;
        return c;
    }
    c.Patches = std::move(walk.Patches);
    char stamp[17] = {};
    if (file.Read(StampOffset, stamp, sizeof stamp) && !ReadableStamp(stamp))
        c.Patches.push_back(TPatch{StampOffset, "01 Jan 7000:00:00"});
    c.Dictionary = walk.End;
    c.DataStart = walk.DataStart;
    c.CaseSlots = walk.Variables.size();
    c.Charset = std::move(walk.Charset);
    c.SysmisMarked = walk.SysmisMarked;
    if (m == "$FL3" && walk.End == TDictionaryEnd::Complete) {
        const TZlibIndex z = ReadZlibIndex(file, n, walk.DataStart);
        c.NoCaseBytes = z.Empty;
        if (!z.Fault.empty()) {
            c.Result = SPSS_FILE_DAMAGED;
            c.Reason = z.Fault;
        }
    }
    return c;
}

// ReadStat's reading of the file through our hands: the bytes of the patches are read as they
// say, every other byte as the file holds it. A dictionary may need a patch for each of its
// variables, and ReadStat reads each record on its own: the patches are kept in the order of
// their offsets, and a read looks at those that reach into it.
struct TPatchedIo {
    int Fd = -1;
    std::int64_t Pos = 0;
    std::vector<TPatch> Patches;  // in the order of their offsets
    std::size_t LongestPatch = 0;
    TReadWindow Window;
    ~TPatchedIo()
    {
        if (Fd >= 0) ::close(Fd);
    }
    void Use(std::vector<TPatch> patches)
    {
        Patches = std::move(patches);
        std::stable_sort(Patches.begin(), Patches.end(),
                         [](const TPatch& a, const TPatch& b) { return a.Offset < b.Offset; });
        for (const TPatch& p : Patches) LongestPatch = std::max(LongestPatch, p.Bytes.size());
    }
};

int PatchedOpen(const char* path, void* ctx)
{
    auto* io = static_cast<TPatchedIo*>(ctx);
    if (io->Fd >= 0) ::close(io->Fd);
    io->Fd = ::open(path, O_RDONLY | O_CLOEXEC);
    io->Pos = 0;
    io->Window = TReadWindow();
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
    const ssize_t got = io->Window.Read(io->Fd, out, nbyte, from);
    if (got < 0) return -1;
    const auto to = from + static_cast<std::uint64_t>(got);
    const std::uint64_t earliest = from - std::min<std::uint64_t>(from, io->LongestPatch);
    auto p = std::lower_bound(io->Patches.begin(), io->Patches.end(), earliest,
                              [](const TPatch& patch, std::uint64_t at) { return patch.Offset < at; });
    for (; p != io->Patches.end() && p->Offset < to; ++p) {
        for (std::uint64_t k = 0; k < p->Bytes.size(); ++k) {
            const std::uint64_t at = p->Offset + k;
            if (at >= from && at < to) out[at - from] = static_cast<unsigned char>(p->Bytes[k]);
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
constexpr const char* ZlibDamaged =
    "The file is damaged: its compressed cases cannot be unpacked (their zlib blocks or the index of these are "
    "damaged).";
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

struct TParserFree {
    void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

// The parser with our handlers, reading through our hands (the patches, a window of the file's
// bytes); without a value
// handler where the file holds no case bytes, so that ReadStat does not try to read them. ReadStat
// converts no text: it hands each over as the file holds it. It is given a name for the file's
// set all the same, or it would refuse a character code it has no name for; not "UTF-8", for
// which it drops the zero bytes of a string instead of ending the string at the first, as PSPP
// reads it (and it wrote before its buffer when a long string began with zero bytes).
bool SetUpParser(readstat_parser_t* parser, TPatchedIo& io, bool readCases)
{
    if (!UsePatchedIo(parser, io)) return false;
    if (readstat_set_file_character_encoding(parser, "raw bytes") != READSTAT_OK ||
        readstat_set_handler_character_encoding(parser, nullptr) != READSTAT_OK)
        return false;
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
    TTextDecoder texts(header.TextCharset, header.Charset.Stated);
    std::unique_ptr<readstat_parser_t, TParserFree> parser(readstat_parser_init());
    TPatchedIo io;
    io.Use(header.Patches);
    if (!parser || !SetUpParser(parser.get(), io, !header.NoCaseBytes)) {
        reason = TooMuchMemory;
        return SPSS_NO_MEMORY;
    }
    TParseState st;
    st.File = &f;
    st.Sink = sink;
    st.Texts = &texts;
    st.MaxCases = std::max<std::int64_t>(maxCases, 0);
    st.DictionaryOnly = maxCases == DictionaryOnly;
    st.DeclaredWidths = header.DeclaredWidths;
    st.DeclaredWriteFormats = header.DeclaredWriteFormats;
    st.WalkNames = header.WalkNames;
    st.LongStringValues = header.LongStringValues;
    st.SysmisMarked = header.SysmisMarked;
    const readstat_error_t e = readstat_parse_sav(parser.get(), path.c_str(), &st);
    constexpr const char* TooManyCases = "The file holds more cases than can be counted (more than 2147483647).";
    // What ReadStat read of a dictionary our walk could not follow is not to be trusted (a
    // continuation record with missing values, say, which ReadStat passes over): PSPP refuses such
    // files. Nor is a text in a file that names no set, unless it is ASCII.
    const bool readWell = (e == READSTAT_OK || st.StoppedAtCases) && !st.Broken;
    if (readWell && header.Walked && header.Dictionary != TDictionaryEnd::Complete) {
        reason = DamagedDictionary;
        return SPSS_FILE_DAMAGED;
    }
    if (readWell && (texts.MetUnknownBytes() || header.WalkMetUnknownBytes)) {
        reason = UnreadableCharset(header.Charset);
        return SPSS_FILE_DAMAGED;
    }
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
        // ReadStat fails on damage in the zlib data, in their index or their blocks, once it has
        // handed over every variable.
        else if (f.Compression == READSTAT_COMPRESS_BINARY && !st.Broken && r == SPSS_FILE_DAMAGED &&
                 e != READSTAT_ERROR_MALLOC && !st.DeclaredWidths.empty() &&
                 st.VariablesSeen == st.DeclaredWidths.size())
            reason = ZlibDamaged;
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
