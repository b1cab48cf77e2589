// The parse of a system file through ReadStat. It runs in the reader program, apart from the
// window's process: ReadStat has faults that damaged files reach.
#include <readstat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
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

// Names that are empty or repeat an earlier one regardless of case get VAR001, VAR002, ...: the
// first of these that no variable of the file has. A name that is its own stays as it is.
void MakeNamesUnique(TSavContent& f)
{
    std::set<std::string> taken;
    for (const TVarDef& v : f.Vars) taken.insert(FoldName(v.Name));
    std::set<std::string> seen;
    int next = 1;
    for (std::size_t i = 0; i < f.Vars.size(); ++i) {
        TVarDef& v = f.Vars[i];
        if (!v.Name.empty() && seen.insert(FoldName(v.Name)).second) continue;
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

// Whether the file begins as system files do ("$FL2", or "$FL3" when zlib-compressed).
bool HasSystemFileMark(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char mark[4] = {};
    if (!in.read(mark, sizeof mark)) return false;
    const std::string_view m(mark, sizeof mark);
    return m == "$FL2" || m == "$FL3";
}

// The result of a parse that failed. Only a file that begins as a system file is one that is
// damaged; one cut short cannot be read to its end.
std::int32_t FailedParseResult(readstat_error_t e, const std::string& path)
{
    if (e == READSTAT_ERROR_OPEN) return SPSS_FILE_OERROR;
    if (!HasSystemFileMark(path)) return SPSS_INVALID_FILE;
    if (e == READSTAT_ERROR_READ || e == READSTAT_ERROR_SEEK || e == READSTAT_ERROR_ROW_COUNT_MISMATCH)
        return SPSS_FILE_RERROR;
    return SPSS_FILE_DAMAGED;
}

struct TParserFree {
    void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

std::int32_t Parse(const std::string& path, std::int64_t maxCases, TSavContent& f, ISavCaseSink* sink)
{
    if (path.empty()) return SPSS_FILE_OERROR;
    std::unique_ptr<readstat_parser_t, TParserFree> parser(readstat_parser_init());
    if (!parser) return SPSS_NO_MEMORY;
    TParseState st;
    st.File = &f;
    st.Sink = sink;
    st.MaxCases = std::max<std::int64_t>(maxCases, 0);
    st.DictionaryOnly = maxCases == DictionaryOnly;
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
    const readstat_error_t e = readstat_parse_sav(parser.get(), path.c_str(), &st);
    if (st.StoppedAtCases && !st.Broken) {
        f.CaseCount = st.HeaderRows;
        return f.CaseCount > std::numeric_limits<std::int32_t>::max() ? SPSS_FILE_RERROR : SPSS_OK;
    }
    if (e != READSTAT_OK || st.Broken) return FailedParseResult(st.Broken ? READSTAT_ERROR_USER_ABORT : e, path);
    if (f.Vars.empty() || !FinishDictionary(st) || !FinishRow(st)) return SPSS_FILE_DAMAGED;
    // The case count is what the data held; a header that promised more means a cut file.
    f.CaseCount = st.Row + 1;
    if (st.HeaderRows >= 0 && f.CaseCount != st.HeaderRows) return SPSS_FILE_RERROR;
    if (f.CaseCount > std::numeric_limits<std::int32_t>::max()) return SPSS_FILE_RERROR;
    return SPSS_OK;
}

}  // namespace

std::int32_t ParseSavFile(const std::string& path, std::int64_t maxCases, TSavContent& content,
                          ISavCaseSink* sink)
{
    TSavContent f;
    std::int32_t r = SPSS_OK;
    try {
        r = Parse(path, maxCases, f, sink);
    } catch (const std::bad_alloc&) {
        // Sizes taken from a damaged file; the reader's memory limit makes sure of it.
        r = SPSS_FILE_DAMAGED;
    }
    if (r == SPSS_OK) content = std::move(f);
    return r;
}

}  // namespace kv::sav
