#include "spssio.h"

#include <readstat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "kv_file.h"
#include "spss_calendar.h"

namespace kv {

namespace {

constexpr double Sysmis = -std::numeric_limits<double>::max();
constexpr std::int32_t MaxStringLength = 32767;
constexpr std::size_t MaxNameBytes = 64;
constexpr std::size_t MaxLabelBytes = 255;

// ---- Formats ---------------------------------------------------------------------------------

struct TFormatSpec {
    std::int32_t Type = 5;
    std::int32_t Width = 8;
    std::int32_t Decimals = 2;
};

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

bool IsStringFormat(std::int32_t type) { return type == 1 || type == 2; }

// Whether a format fits a variable of the given type (0 numeric, else the string length).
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

// "F8.2", "A12", "TIME8": letters, width, optional decimals. False when the text is none of these.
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

// ---- Text ------------------------------------------------------------------------------------

// Decodes one UTF-8 character at s[i]; false for a malformed sequence.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        len = 4;
    } else {
        return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

void AppendUtf8(std::string& s, char32_t cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text cut to at most maxBytes bytes, never inside a character.
std::string CutBytes(const std::string& s, std::size_t maxBytes)
{
    if (s.size() <= maxBytes) return s;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// The text as UTF-8: a byte that begins no well-formed character stands for the Latin-1
// character of its value. Texts of files that declare no encoding come through ReadStat as they
// stand, and a file written with malformed text could not be read back.
std::string AsUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        char32_t cp = 0;
        if (DecodeUtf8(s, i, cp)) {
            out.append(s.substr(start, i - start));
        } else {
            AppendUtf8(out, static_cast<unsigned char>(s[i]));
            ++i;
        }
    }
    return out;
}

std::string AsUtf8(const char* s) { return s != nullptr ? AsUtf8(std::string_view(s)) : std::string(); }

// The text cut to at most maxChars characters.
std::string CutChars(const std::string& s, std::size_t maxChars)
{
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < s.size() && count < maxChars) {
        char32_t cp = 0;
        if (!DecodeUtf8(s, i, cp)) ++i;
        ++count;
    }
    return s.substr(0, i);
}

bool IsNameLetter(char32_t cp)
{
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
           (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

bool IsNameDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }

// The name in upper case (ASCII and Latin-1), for comparisons that ignore case.
std::string FoldName(const std::string& name)
{
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(name, i, cp)) {
            out += name[i++];
            continue;
        }
        if (cp >= 'a' && cp <= 'z') cp -= 0x20;
        else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 0x20;
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsReservedWord(const std::string& folded)
{
    static constexpr std::array<std::string_view, 13> words{
        "ALL", "AND", "BY", "EQ", "GE", "GT", "LE", "LT", "NE", "NOT", "OR", "TO", "WITH"};
    for (std::string_view w : words)
        if (folded == w) return true;
    return false;
}

bool IsValidName(const std::string& name)
{
    if (name.empty() || name.size() > MaxNameBytes) return false;
    std::size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(name, i, cp)) return false;
        const bool ok = first ? (IsNameLetter(cp) || cp == '@')
                              : (IsNameLetter(cp) || IsNameDigit(cp) || cp == '.' || cp == '_' ||
                                 cp == '$' || cp == '#' || cp == '@');
        if (!ok) return false;
        first = false;
    }
    return !IsReservedWord(FoldName(name));
}

// ---- Open files ------------------------------------------------------------------------------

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
    readstat_measure_t Measure = READSTAT_MEASURE_UNKNOWN;
    readstat_alignment_t Alignment = READSTAT_ALIGNMENT_UNKNOWN;
};

struct TValueLabel {
    TCell Value;
    std::string Label;
};

enum class TIoMode { Read, Write, Append };

struct TOpenFile {
    TIoMode Mode = TIoMode::Read;
    std::string Path;
    std::vector<TVarDef> Vars;
    std::vector<std::vector<TCell>> Cases;
    readstat_compress_t Compression = READSTAT_COMPRESS_NONE;
    bool Committed = false;
    // The rest of the dictionary of a file read for appending, which its rewrite keeps.
    std::map<std::string, std::vector<TValueLabel>> ValueLabels;
    std::vector<std::string> Notes;
    std::string FileLabel;
    std::int64_t WeightIndex = -1;
    // Reading: the case the next read takes and the case read last.
    std::int64_t Position = 0;
    std::int64_t Current = -1;
    // Writing: the case being built, and the first failed value transfer or case commit, after
    // which the file is spoilt and closing it writes nothing.
    std::vector<TCell> Record;
    std::int32_t Failure = SPSS_OK;
};

struct TLayer {
    std::mutex Lock;
    std::map<std::int32_t, std::unique_ptr<TOpenFile>> Files;
    // Handles are never reused, so a stale handle can never reach another caller's file.
    std::int32_t NextHandle = 1;
};

// The layer's state stands for the library's own: one table of open files per process.
TLayer& Layer()
{
    static TLayer layer;
    return layer;
}

TOpenFile* FindFile(TLayer& layer, std::int32_t handle)
{
    const auto it = layer.Files.find(handle);
    return it == layer.Files.end() ? nullptr : it->second.get();
}

// Runs step(file) under the layer's lock on the open file of a handle.
template <class F>
std::int32_t WithFile(std::int32_t handle, F&& step)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    return step(f);
}

std::int32_t Register(TLayer& layer, std::unique_ptr<TOpenFile> file, std::int32_t& handle)
{
    if (layer.NextHandle == std::numeric_limits<std::int32_t>::max()) return 4;  // table full
    handle = layer.NextHandle++;
    layer.Files.emplace(handle, std::move(file));
    return SPSS_OK;
}

// The index of a variable by name: the exact name first, then the name regardless of case.
std::int64_t FindVar(const TOpenFile& f, const std::string& name)
{
    for (std::size_t i = 0; i < f.Vars.size(); ++i)
        if (f.Vars[i].Name == name) return static_cast<std::int64_t>(i);
    const std::string folded = FoldName(name);
    for (std::size_t i = 0; i < f.Vars.size(); ++i)
        if (FoldName(f.Vars[i].Name) == folded) return static_cast<std::int64_t>(i);
    return -1;
}

// Variable handles are the variable's position plus one, so that 0 is never a handle.
double VarHandleOf(std::size_t index) { return static_cast<double>(index + 1); }

std::int64_t VarIndexOf(const TOpenFile& f, double varHandle)
{
    if (!(varHandle >= 1 && varHandle <= static_cast<double>(f.Vars.size()))) return -1;
    if (varHandle != std::floor(varHandle)) return -1;
    return static_cast<std::int64_t>(varHandle) - 1;
}

bool Writable(const TOpenFile& f) { return f.Mode != TIoMode::Read; }

// ---- Reading through ReadStat ------------------------------------------------------------------

struct TParseState {
    TOpenFile* File = nullptr;
    std::int64_t HeaderRows = -1;
    bool Broken = false;
};

int OnMetadata(readstat_metadata_t* metadata, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    st->HeaderRows = readstat_get_row_count(metadata);
    st->File->Compression = readstat_get_compression(metadata);
    st->File->FileLabel = AsUtf8(readstat_get_file_label(metadata));
    return READSTAT_HANDLER_OK;
}

// A number as ReadStat gives it; system-missing, not a number and the infinities as our
// system-missing value.
double NumberOf(readstat_value_t value)
{
    if (readstat_value_is_system_missing(value)) return Sysmis;
    const double x = readstat_double_value(value);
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
    TOpenFile& f = *st->File;
    if (index < 0 || static_cast<std::size_t>(index) != f.Vars.size()) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    TVarDef v;
    const char* name = readstat_variable_get_name(variable);
    const char* label = readstat_variable_get_label(variable);
    const char* format = readstat_variable_get_format(variable);
    v.Name = AsUtf8(name);
    v.Label = AsUtf8(label);
    TFormatSpec fmt;
    const bool parsed = format != nullptr && ParseFormatString(format, fmt);
    if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING) {
        std::int64_t width = static_cast<std::int64_t>(readstat_variable_get_storage_width(variable));
        if (parsed && fmt.Type == 1) width = fmt.Width;
        if (parsed && fmt.Type == 2) width = fmt.Width / 2;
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
    v.Measure = readstat_variable_get_measure(variable);
    v.Alignment = readstat_variable_get_alignment(variable);
    const int ranges = readstat_variable_get_missing_ranges_count(variable);
    for (int i = 0; i < ranges; ++i)
        v.Missing.push_back(TMissingRange{CellOf(readstat_variable_get_missing_range_lo(variable, i)),
                                          CellOf(readstat_variable_get_missing_range_hi(variable, i))});
    f.Vars.push_back(std::move(v));
    return READSTAT_HANDLER_OK;
}

int OnValue(int obsIndex, readstat_variable_t* variable, readstat_value_t value, void* ctx)
{
    auto* st = static_cast<TParseState*>(ctx);
    TOpenFile& f = *st->File;
    const int index = readstat_variable_get_index(variable);
    if (index < 0 || static_cast<std::size_t>(index) >= f.Vars.size() || obsIndex < 0) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    // Cases arrive in order, each variable by variable.
    const auto row = static_cast<std::size_t>(obsIndex);
    if (row == f.Cases.size()) {
        f.Cases.emplace_back(f.Vars.size());
    } else if (row + 1 != f.Cases.size()) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    TCell& cell = f.Cases[row][static_cast<std::size_t>(index)];
    const TVarDef& def = f.Vars[static_cast<std::size_t>(index)];
    const bool stringValue = readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING;
    if ((def.Type > 0) != stringValue) {
        st->Broken = true;
        return READSTAT_HANDLER_ABORT;
    }
    if (stringValue)
        cell.Text = CutChars(AsUtf8(readstat_string_value(value)), static_cast<std::size_t>(def.Type));
    else
        cell.Number = NumberOf(value);
    return READSTAT_HANDLER_OK;
}

void OnParseError(const char* /*message*/, void* /*ctx*/) {}

std::int32_t ReadStatReadResult(readstat_error_t e)
{
    switch (e) {
    case READSTAT_OK: return SPSS_OK;
    case READSTAT_ERROR_OPEN: return SPSS_FILE_OERROR;
    case READSTAT_ERROR_READ:
    case READSTAT_ERROR_SEEK:
    case READSTAT_ERROR_ROW_COUNT_MISMATCH: return SPSS_FILE_RERROR;
    case READSTAT_ERROR_MALLOC: return SPSS_NO_MEMORY;
    default: return SPSS_INVALID_FILE;
    }
}

// Whether the file begins as system files do ("$FL2", or "$FL3" when zlib-compressed).
bool HasSystemFileMark(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char mark[4] = {};
    if (!in.read(mark, sizeof mark)) return false;
    const std::string_view m(mark, sizeof mark);
    return m == "$FL2" || m == "$FL3";
}

struct TParserFree {
    void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

// Parses a whole file into f.
std::int32_t ParseFile(const std::string& path, TOpenFile& f)
{
    if (path.empty()) return SPSS_FILE_OERROR;
    std::unique_ptr<readstat_parser_t, TParserFree> parser(readstat_parser_init());
    if (!parser) return SPSS_NO_MEMORY;
    TParseState st;
    st.File = &f;
    // A variable handler must always be installed: ReadStat trips over a value handler alone.
    if (readstat_set_metadata_handler(parser.get(), OnMetadata) != READSTAT_OK ||
        readstat_set_variable_handler(parser.get(), OnVariable) != READSTAT_OK ||
        readstat_set_value_handler(parser.get(), OnValue) != READSTAT_OK ||
        readstat_set_value_label_handler(parser.get(), OnValueLabel) != READSTAT_OK ||
        readstat_set_note_handler(parser.get(), OnNote) != READSTAT_OK ||
        readstat_set_fweight_handler(parser.get(), OnWeight) != READSTAT_OK ||
        readstat_set_error_handler(parser.get(), OnParseError) != READSTAT_OK)
        return SPSS_NO_MEMORY;
    // Without a row limit ReadStat reads no case of an uncompressed file whose header gives no
    // case count; with one it reads them all and still checks a count the header gives.
    if (readstat_set_row_limit(parser.get(), std::numeric_limits<std::int32_t>::max()) != READSTAT_OK)
        return SPSS_NO_MEMORY;
    readstat_error_t e = READSTAT_OK;
    try {
        e = readstat_parse_sav(parser.get(), path.c_str(), &st);
    } catch (const std::bad_alloc&) {
        return SPSS_NO_MEMORY;
    }
    if (e == READSTAT_ERROR_USER_ABORT || st.Broken) return SPSS_INVALID_FILE;
    // A file too short for ReadStat's first read is no system file either when it lacks the mark.
    if (e == READSTAT_ERROR_READ && !HasSystemFileMark(path)) return SPSS_INVALID_FILE;
    if (e != READSTAT_OK) return ReadStatReadResult(e);
    if (f.Vars.empty()) return SPSS_INVALID_FILE;
    // The case count is what the data held; a header that promised more means a cut file.
    if (st.HeaderRows >= 0 && static_cast<std::int64_t>(f.Cases.size()) != st.HeaderRows)
        return SPSS_FILE_RERROR;
    if (f.Cases.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return SPSS_FILE_RERROR;
    return SPSS_OK;
}

// ---- Writing through ReadStat ------------------------------------------------------------------

struct TSink {
    TAtomicFile* File = nullptr;
};

ssize_t SinkWrite(const void* data, size_t len, void* ctx)
{
    const auto* sink = static_cast<const TSink*>(ctx);
    if (!sink->File->Write(std::string_view(static_cast<const char*>(data), len))) return -1;
    return static_cast<ssize_t>(len);
}

struct TWriterFree {
    void operator()(readstat_writer_t* w) const { readstat_writer_free(w); }
};

std::int32_t ReadStatWriteResult(readstat_error_t e)
{
    if (e == READSTAT_OK) return SPSS_OK;
    if (e == READSTAT_ERROR_MALLOC) return SPSS_NO_MEMORY;
    return SPSS_FILE_WERROR;
}

// Writes the whole file into out. Every ReadStat result is checked: ReadStat goes on writing into
// freed state after a failed step.
std::int32_t WriteSav(const TOpenFile& f, TAtomicFile& out)
{
    std::unique_ptr<readstat_writer_t, TWriterFree> writer(readstat_writer_init());
    if (!writer) return SPSS_NO_MEMORY;
    readstat_writer_t* w = writer.get();
    TSink sink{&out};
    readstat_error_t e = readstat_set_data_writer(w, SinkWrite);
    if (e == READSTAT_OK) e = readstat_writer_set_compression(w, f.Compression);
    if (e != READSTAT_OK) return ReadStatWriteResult(e);

    std::vector<readstat_variable_t*> vars;
    vars.reserve(f.Vars.size());
    std::map<std::string, readstat_label_set_t*> labelSets;
    for (const TVarDef& d : f.Vars) {
        const bool isString = d.Type > 0;
        readstat_variable_t* v = readstat_add_variable(
            w, d.Name.c_str(), isString ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
            isString ? static_cast<size_t>(d.Type) : 0);
        if (v == nullptr) return SPSS_NO_MEMORY;
        if (!d.Label.empty()) readstat_variable_set_label(v, d.Label.c_str());
        readstat_variable_set_format(v, FormatString(d.Print).c_str());
        readstat_variable_set_display_width(v, d.ColumnWidth);
        if (d.Measure != READSTAT_MEASURE_UNKNOWN) readstat_variable_set_measure(v, d.Measure);
        if (d.Alignment != READSTAT_ALIGNMENT_UNKNOWN) readstat_variable_set_alignment(v, d.Alignment);
        for (std::size_t i = 0; e == READSTAT_OK && i < d.Missing.size(); ++i) {
            const TMissingRange& m = d.Missing[i];
            if (isString)
                e = m.Low.Text == m.High.Text
                        ? readstat_variable_add_missing_string_value(v, m.Low.Text.c_str())
                        : readstat_variable_add_missing_string_range(v, m.Low.Text.c_str(), m.High.Text.c_str());
            else
                e = m.Low.Number == m.High.Number
                        ? readstat_variable_add_missing_double_value(v, m.Low.Number)
                        : readstat_variable_add_missing_double_range(v, m.Low.Number, m.High.Number);
        }
        if (e != READSTAT_OK) return ReadStatWriteResult(e);
        // ReadStat writes the value labels of strings longer than 8 bytes with the wrong width,
        // which readers reject: those are left out.
        const auto labels = f.ValueLabels.find(d.LabelSet);
        if (labels != f.ValueLabels.end() && d.Type <= 8) {
            readstat_label_set_t*& set = labelSets[d.LabelSet];
            if (set == nullptr) {
                set = readstat_add_label_set(w, isString ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
                                             d.LabelSet.c_str());
                if (set == nullptr) return SPSS_NO_MEMORY;
                for (const TValueLabel& l : labels->second) {
                    if (isString) readstat_label_string_value(set, l.Value.Text.c_str(), l.Label.c_str());
                    else readstat_label_double_value(set, l.Value.Number, l.Label.c_str());
                }
            }
            readstat_variable_set_label_set(v, set);
        }
        vars.push_back(v);
    }
    if (!f.FileLabel.empty()) e = readstat_writer_set_file_label(w, f.FileLabel.c_str());
    if (e == READSTAT_OK && f.WeightIndex >= 0 && static_cast<std::size_t>(f.WeightIndex) < vars.size() &&
        f.Vars[static_cast<std::size_t>(f.WeightIndex)].Type == 0)
        e = readstat_writer_set_fweight_variable(w, vars[static_cast<std::size_t>(f.WeightIndex)]);
    if (e != READSTAT_OK) return ReadStatWriteResult(e);
    for (const std::string& note : f.Notes) readstat_add_note(w, note.c_str());
    e = readstat_begin_writing_sav(w, &sink, static_cast<long>(f.Cases.size()));
    if (e == READSTAT_OK) e = readstat_validate_metadata(w);
    for (std::size_t i = 0; e == READSTAT_OK && i < vars.size(); ++i)
        e = readstat_validate_variable(w, vars[i]);
    for (const std::vector<TCell>& row : f.Cases) {
        if (e == READSTAT_OK) e = readstat_begin_row(w);
        for (std::size_t i = 0; e == READSTAT_OK && i < vars.size(); ++i) {
            const TCell& cell = row[i];
            if (f.Vars[i].Type > 0)
                e = readstat_insert_string_value(w, vars[i], cell.Text.c_str());
            else if (cell.Number == Sysmis)
                e = readstat_insert_missing_value(w, vars[i]);
            else
                e = readstat_insert_double_value(w, vars[i], cell.Number);
        }
        if (e == READSTAT_OK) e = readstat_end_row(w);
        if (e != READSTAT_OK) break;
    }
    if (e == READSTAT_OK) e = readstat_end_writing(w);
    return ReadStatWriteResult(e);
}

// Writes the collected file whole: on any failure the target stays as it was.
std::int32_t Flush(const TOpenFile& f)
{
    TAtomicFile out(f.Path);
    if (!out.Ok()) return SPSS_CANNOT_OPEN_TEMP;
    std::int32_t r = SPSS_OK;
    try {
        r = WriteSav(f, out);
    } catch (const std::bad_alloc&) {
        r = SPSS_NO_MEMORY;
    }
    if (r == SPSS_OK && !out.Commit()) r = SPSS_FILE_WERROR;
    return r;
}

// Whether the target can be written: a temporary file beside it is made and dropped again.
bool CanCreateBeside(const std::string& target) { return TAtomicFile(target).Ok(); }

std::int32_t CloseIn(std::int32_t handle, TIoMode mode)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    if (f->Mode != mode) return mode == TIoMode::Read ? SPSS_OPEN_WRMODE : SPSS_OPEN_RDMODE;
    std::int32_t r = SPSS_OK;
    if (mode != TIoMode::Read) {
        if (!f->Committed) r = SPSS_DICT_NOTCOMMIT;
        else if (f->Failure != SPSS_OK) r = f->Failure;
        else r = Flush(*f);
    }
    // The handle is gone whatever the outcome: a failed write leaves nothing to come back to.
    layer.Files.erase(handle);
    return r;
}

// Looks up a file for a dictionary change: open for writing, dictionary not yet committed.
std::int32_t ForDefinition(TLayer& layer, std::int32_t handle, TOpenFile*& f)
{
    f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    if (f->Mode != TIoMode::Write) return SPSS_OPEN_RDMODE;
    if (f->Committed) return SPSS_DICT_COMMIT;
    return SPSS_OK;
}

// Runs step(variable, index) under the layer's lock on a variable of an open file, found by
// name; the result is the lookup's failure or the step's own.
template <class F>
std::int32_t WithVariable(std::int32_t handle, const std::string& varName, F&& step)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        const std::int64_t i = FindVar(*f, varName);
        if (i < 0) return SPSS_VAR_NOTFOUND;
        return step(f->Vars[static_cast<std::size_t>(i)], static_cast<std::size_t>(i));
    });
}

// The same for a dictionary change (see ForDefinition): step(variable) may change it.
template <class F>
std::int32_t WithDefinedVariable(std::int32_t handle, const std::string& varName, F&& step)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    if (const std::int32_t r = ForDefinition(layer, handle, f); r != SPSS_OK) return r;
    const std::int64_t i = FindVar(*f, varName);
    if (i < 0) return SPSS_VAR_NOTFOUND;
    return step(f->Vars[static_cast<std::size_t>(i)]);
}

std::int32_t SetFormat(std::int32_t handle, const std::string& varName, std::int32_t formatType,
                       std::int32_t decimals, std::int32_t width, bool print)
{
    return WithDefinedVariable(handle, varName, [&](TVarDef& v) {
        const TFormatSpec format{formatType, width, decimals};
        if (!FormatFits(format, v.Type)) return print ? SPSS_INVALID_PRFOR : SPSS_INVALID_WRFOR;
        (print ? v.Print : v.Write) = format;
        return SPSS_OK;
    });
}

std::int32_t GetFormat(std::int32_t handle, const std::string& varName, std::int32_t& formatType,
                       std::int32_t& decimals, std::int32_t& width, bool print)
{
    return WithVariable(handle, varName, [&](const TVarDef& v, std::size_t) {
        const TFormatSpec& format = print ? v.Print : v.Write;
        formatType = format.Type;
        decimals = format.Decimals;
        width = format.Width;
        return SPSS_OK;
    });
}

// A value transfer into the case being built; a failure spoils the file.
std::int32_t ForValueSet(TLayer& layer, std::int32_t handle, double varHandle, bool wantString,
                         TOpenFile*& f, std::size_t& index)
{
    f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    std::int32_t r = SPSS_OK;
    const std::int64_t i = VarIndexOf(*f, varHandle);
    if (!Writable(*f)) return SPSS_OPEN_RDMODE;
    if (!f->Committed) r = SPSS_DICT_NOTCOMMIT;
    else if (i < 0) r = SPSS_VAR_NOTFOUND;
    else if (wantString && f->Vars[static_cast<std::size_t>(i)].Type == 0) r = SPSS_STR_EXP;
    else if (!wantString && f->Vars[static_cast<std::size_t>(i)].Type > 0) r = SPSS_NUME_EXP;
    if (r != SPSS_OK) {
        if (f->Failure == SPSS_OK) f->Failure = r;
        return r;
    }
    index = static_cast<std::size_t>(i);
    return SPSS_OK;
}

// A value transfer out of the case read last.
std::int32_t ForValueGet(TLayer& layer, std::int32_t handle, double varHandle, bool wantString,
                         const TCell*& cell)
{
    const TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
    const std::int64_t i = VarIndexOf(*f, varHandle);
    if (i < 0) return SPSS_VAR_NOTFOUND;
    const bool isString = f->Vars[static_cast<std::size_t>(i)].Type > 0;
    if (wantString && !isString) return SPSS_STR_EXP;
    if (!wantString && isString) return SPSS_NUME_EXP;
    cell = nullptr;
    if (f->Current >= 0)
        cell = &f->Cases[static_cast<std::size_t>(f->Current)][static_cast<std::size_t>(i)];
    return SPSS_OK;
}

}  // namespace

double spssSysmisVal() { return Sysmis; }

// ---- Files ---------------------------------------------------------------------------------------

namespace {

// An existing file parsed whole into a new entry for the layer; the result code of the parse.
std::int32_t ParseForOpen(const std::string& fileName, TIoMode mode, std::unique_ptr<TOpenFile>& f)
{
    f = std::make_unique<TOpenFile>();
    f->Mode = mode;
    f->Path = fileName;
    f->Committed = true;
    try {
        return ParseFile(fileName, *f);
    } catch (const std::bad_alloc&) {
        return SPSS_NO_MEMORY;
    }
}

std::int32_t RegisterOpen(std::unique_ptr<TOpenFile> f, std::int32_t& handle)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    return Register(layer, std::move(f), handle);
}

}  // namespace

std::int32_t spssOpenRead(const std::string& fileName, std::int32_t& handle)
{
    std::unique_ptr<TOpenFile> f;
    const std::int32_t r = ParseForOpen(fileName, TIoMode::Read, f);
    if (r != SPSS_OK) return r;
    return RegisterOpen(std::move(f), handle);
}

std::int32_t spssOpenWrite(const std::string& fileName, std::int32_t& handle)
{
    if (fileName.empty() || !CanCreateBeside(fileName)) return SPSS_FILE_OERROR;
    auto f = std::make_unique<TOpenFile>();
    f->Mode = TIoMode::Write;
    f->Path = fileName;
    return RegisterOpen(std::move(f), handle);
}

std::int32_t spssOpenAppend(const std::string& fileName, std::int32_t& handle)
{
    std::unique_ptr<TOpenFile> f;
    const std::int32_t r = ParseForOpen(fileName, TIoMode::Append, f);
    if (r != SPSS_OK) return r;
    if (!CanCreateBeside(fileName)) return SPSS_FILE_OERROR;
    f->Record.assign(f->Vars.size(), TCell{});
    return RegisterOpen(std::move(f), handle);
}

std::int32_t spssCloseRead(std::int32_t handle) { return CloseIn(handle, TIoMode::Read); }
std::int32_t spssCloseWrite(std::int32_t handle) { return CloseIn(handle, TIoMode::Write); }
std::int32_t spssCloseAppend(std::int32_t handle) { return CloseIn(handle, TIoMode::Append); }

std::int32_t spssCloseDiscard(std::int32_t handle)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    return layer.Files.erase(handle) == 1 ? SPSS_OK : SPSS_INVALID_HANDLE;
}

std::int32_t spssOpenFileCount()
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    return static_cast<std::int32_t>(layer.Files.size());
}

std::int32_t spssSetCompression(std::int32_t handle, std::int32_t compSwitch)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    if (const std::int32_t r = ForDefinition(layer, handle, f); r != SPSS_OK) return r;
    if (compSwitch != 0 && compSwitch != 1) return SPSS_INVALID_COMPSW;
    f->Compression = compSwitch == 1 ? READSTAT_COMPRESS_ROWS : READSTAT_COMPRESS_NONE;
    return SPSS_OK;
}

std::int32_t spssGetCompression(std::int32_t handle, std::int32_t& compSwitch)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        compSwitch = f->Compression == READSTAT_COMPRESS_NONE ? 0 : 1;
        return SPSS_OK;
    });
}

// ---- Dictionary ----------------------------------------------------------------------------------

std::int32_t spssGetNumberofVariables(std::int32_t handle, std::int32_t& numVars)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        numVars = static_cast<std::int32_t>(f->Vars.size());
        return SPSS_OK;
    });
}

std::int32_t spssGetNumberofCases(std::int32_t handle, std::int32_t& numCases)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        if (f->Mode == TIoMode::Write) return SPSS_OPEN_WRMODE;
        numCases = static_cast<std::int32_t>(f->Cases.size());
        return SPSS_OK;
    });
}

std::int32_t spssGetVarInfo(std::int32_t handle, std::int32_t iVar, std::string& varName,
                            std::int32_t& varType)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        if (iVar < 0 || static_cast<std::size_t>(iVar) >= f->Vars.size()) return SPSS_VAR_NOTFOUND;
        varName = f->Vars[static_cast<std::size_t>(iVar)].Name;
        varType = f->Vars[static_cast<std::size_t>(iVar)].Type;
        return SPSS_OK;
    });
}

std::int32_t spssGetVarLabel(std::int32_t handle, const std::string& varName, std::string& varLabel)
{
    return WithVariable(handle, varName, [&](const TVarDef& v, std::size_t) {
        varLabel = v.Label;
        return SPSS_OK;
    });
}

std::int32_t spssGetVarColumnWidth(std::int32_t handle, const std::string& varName,
                                   std::int32_t& columnWidth)
{
    return WithVariable(handle, varName, [&](const TVarDef& v, std::size_t) {
        columnWidth = v.ColumnWidth;
        return SPSS_OK;
    });
}

std::int32_t spssGetVarHandle(std::int32_t handle, const std::string& varName, double& varHandle)
{
    return WithVariable(handle, varName, [&](const TVarDef&, std::size_t i) {
        varHandle = VarHandleOf(i);
        return SPSS_OK;
    });
}

std::int32_t spssGetVarPrintFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t& formatType, std::int32_t& decimals,
                                   std::int32_t& width)
{
    return GetFormat(handle, varName, formatType, decimals, width, true);
}

std::int32_t spssGetVarWriteFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t& formatType, std::int32_t& decimals,
                                   std::int32_t& width)
{
    return GetFormat(handle, varName, formatType, decimals, width, false);
}

std::int32_t spssSetVarName(std::int32_t handle, const std::string& varName, std::int32_t varType)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    if (const std::int32_t r = ForDefinition(layer, handle, f); r != SPSS_OK) return r;
    if (varType < 0 || varType > MaxStringLength) return SPSS_INVALID_VARTYPE;
    // A name SPSS readers would rename, or one taken already in any case, is refused.
    if (!IsValidName(varName) || FindVar(*f, varName) >= 0) return SPSS_INVALID_VARNAME;
    TVarDef v;
    v.Name = varName;
    v.Type = varType;
    if (varType > 0) v.Print = v.Write = TFormatSpec{1, varType, 0};
    f->Vars.push_back(std::move(v));
    return SPSS_OK;
}

std::int32_t spssSetVarLabel(std::int32_t handle, const std::string& varName, const std::string& varLabel)
{
    return WithDefinedVariable(handle, varName, [&](TVarDef& v) {
        v.Label = CutBytes(AsUtf8(varLabel), MaxLabelBytes);
        return SPSS_OK;
    });
}

std::int32_t spssSetVarColumnWidth(std::int32_t handle, const std::string& varName,
                                   std::int32_t columnWidth)
{
    return WithDefinedVariable(handle, varName, [&](TVarDef& v) {
        v.ColumnWidth = columnWidth > 0 ? columnWidth : 0;
        return SPSS_OK;
    });
}

std::int32_t spssSetVarPrintFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t formatType, std::int32_t decimals, std::int32_t width)
{
    return SetFormat(handle, varName, formatType, decimals, width, true);
}

std::int32_t spssSetVarWriteFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t formatType, std::int32_t decimals, std::int32_t width)
{
    return SetFormat(handle, varName, formatType, decimals, width, false);
}

std::int32_t spssCommitHeader(std::int32_t handle)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    if (const std::int32_t r = ForDefinition(layer, handle, f); r != SPSS_OK) return r;
    if (f->Vars.empty()) return SPSS_NO_VARIABLES;
    f->Committed = true;
    f->Record.assign(f->Vars.size(), TCell{});
    return SPSS_OK;
}

// ---- Cases ---------------------------------------------------------------------------------------

std::int32_t spssSetValueNumeric(std::int32_t handle, double varHandle, double value)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    std::size_t i = 0;
    if (const std::int32_t r = ForValueSet(layer, handle, varHandle, false, f, i); r != SPSS_OK)
        return r;
    // Not a number and the infinities have no place in a file: they are stored as missing.
    f->Record[i].Number = std::isfinite(value) ? value : Sysmis;
    return SPSS_OK;
}

std::int32_t spssSetValueChar(std::int32_t handle, double varHandle, const std::string& value)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    std::size_t i = 0;
    if (const std::int32_t r = ForValueSet(layer, handle, varHandle, true, f, i); r != SPSS_OK)
        return r;
    std::string text = AsUtf8(value);
    if (text.size() > static_cast<std::size_t>(f->Vars[i].Type)) {
        if (f->Failure == SPSS_OK) f->Failure = SPSS_EXC_STRVALUE;
        return SPSS_EXC_STRVALUE;
    }
    f->Record[i].Text = std::move(text);
    return SPSS_OK;
}

std::int32_t spssCommitCaseRecord(std::int32_t handle)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (!Writable(*f)) return SPSS_OPEN_RDMODE;
        std::int32_t r = SPSS_OK;
        if (!f->Committed) r = SPSS_DICT_NOTCOMMIT;
        else if (f->Failure != SPSS_OK) r = f->Failure;
        else if (f->Cases.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            r = SPSS_FILE_WERROR;
        if (r == SPSS_OK) {
            try {
                f->Cases.push_back(f->Record);
            } catch (const std::bad_alloc&) {
                r = SPSS_NO_MEMORY;
            }
        }
        if (r != SPSS_OK && f->Failure == SPSS_OK) f->Failure = r;
        return r;
    });
}

std::int32_t spssSeekNextCase(std::int32_t handle, std::int32_t caseNumber)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
        if (caseNumber < 0) return SPSS_FILE_RERROR;
        if (static_cast<std::size_t>(caseNumber) >= f->Cases.size()) {
            f->Position = static_cast<std::int64_t>(f->Cases.size());
            return SPSS_FILE_END;
        }
        f->Position = caseNumber;
        return SPSS_OK;
    });
}

std::int32_t spssReadCaseRecord(std::int32_t handle)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
        if (f->Position >= static_cast<std::int64_t>(f->Cases.size())) return SPSS_FILE_END;
        f->Current = f->Position++;
        return SPSS_OK;
    });
}

std::int32_t spssGetValueNumeric(std::int32_t handle, double varHandle, double& value)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    const TCell* cell = nullptr;
    if (const std::int32_t r = ForValueGet(layer, handle, varHandle, false, cell); r != SPSS_OK)
        return r;
    value = cell != nullptr ? cell->Number : Sysmis;
    return SPSS_OK;
}

std::int32_t spssGetValueChar(std::int32_t handle, double varHandle, std::string& value,
                              std::int32_t bufferSize)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    const TCell* cell = nullptr;
    if (const std::int32_t r = ForValueGet(layer, handle, varHandle, true, cell); r != SPSS_OK)
        return r;
    const std::size_t room = bufferSize > 1 ? static_cast<std::size_t>(bufferSize) - 1 : 0;
    value = cell != nullptr ? CutBytes(cell->Text, room) : std::string();
    return SPSS_OK;
}

// ---- Dates and times -----------------------------------------------------------------------------

namespace {

constexpr double SecondsPerDay = 86400.0;
// The dates a value may stand for: 14 October 1582 to 31 December 9999.
constexpr std::int64_t LastSpssDay = spsscal::DaysFromCivil(9999, 12, 31) - spsscal::SpssEpochDays;

}  // namespace

std::int32_t spssConvertDate(std::int32_t day, std::int32_t month, std::int32_t year, double& spssDate)
{
    if (year < 1582 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > spsscal::DaysInMonth(year, month))
        return SPSS_INVALID_DATE;
    const std::int64_t days = spsscal::DaysFromCivil(year, month, day) - spsscal::SpssEpochDays;
    if (days < 0) return SPSS_INVALID_DATE;
    spssDate = static_cast<double>(days) * SecondsPerDay;
    return SPSS_OK;
}

std::int32_t spssConvertTime(std::int32_t day, std::int32_t hour, std::int32_t minute, double second,
                             double& spssTime)
{
    if (day < 0 || hour < 0 || minute < 0 || !(second >= 0) || !std::isfinite(second))
        return SPSS_INVALID_TIME;
    spssTime = static_cast<double>(day) * SecondsPerDay + static_cast<double>(hour) * 3600.0 +
               static_cast<double>(minute) * 60.0 + second;
    return SPSS_OK;
}

std::int32_t spssConvertSPSSDate(std::int32_t& day, std::int32_t& month, std::int32_t& year,
                                 double spssDate)
{
    if (!std::isfinite(spssDate) || spssDate < 0) return SPSS_INVALID_DATE;
    const double days = std::floor(spssDate / SecondsPerDay);
    if (days > static_cast<double>(LastSpssDay)) return SPSS_INVALID_DATE;
    const spsscal::TCivilDate d =
        spsscal::CivilFromDays(static_cast<std::int64_t>(days) + spsscal::SpssEpochDays);
    day = static_cast<std::int32_t>(d.Day);
    month = static_cast<std::int32_t>(d.Month);
    year = static_cast<std::int32_t>(d.Year);
    return SPSS_OK;
}

std::int32_t spssConvertSPSSTime(std::int32_t& day, std::int32_t& hour, std::int32_t& minute,
                                 double& second, double spssTime)
{
    if (!std::isfinite(spssTime)) return SPSS_INVALID_TIME;
    const double days = std::floor(spssTime / SecondsPerDay);
    if (std::fabs(days) > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return SPSS_INVALID_TIME;
    double rest = spssTime - days * SecondsPerDay;
    if (rest < 0) rest = 0;  // rounding at the edge of a day
    if (rest >= SecondsPerDay) rest = std::nextafter(SecondsPerDay, 0.0);
    const double hours = std::floor(rest / 3600.0);
    rest -= hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    rest -= minutes * 60.0;
    day = static_cast<std::int32_t>(days);
    hour = static_cast<std::int32_t>(hours);
    minute = static_cast<std::int32_t>(minutes);
    second = rest;
    return SPSS_OK;
}

}  // namespace kv
