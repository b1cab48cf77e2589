/*
 * Serves the spss calls from a table of open files, each held whole in memory. Opening for reading
 * or appending parses the file in the reader program outside the lock and then registers it under
 * a new handle; later calls take the lock and find the file by that handle. A new file goes
 * through a fixed order: open, define variables, commit the header, set values and commit cases,
 * close. Only the close writes, through ReadStat into a TAtomicFile. The first failed value or
 * case spoils a file being written, and its close then reports that failure.
 */
#include "spssio.h"

#include <readstat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "kv_file.h"
#include "spss_calendar.h"
#include "spss_content.h"
#include "spss_reader.h"
#include "spss_text.h"

namespace kv {

namespace {

using sav::TCell;
using sav::TFormatSpec;
using sav::TMissingRange;
using sav::TValueLabel;
using sav::TVarDef;
using sav::AsUtf8;
using sav::CutBytes;
using sav::FoldName;
using sav::FormatFits;
using sav::FormatString;
using sav::IsValidName;
using sav::MaxStringLength;
using sav::Sysmis;

// Counted in bytes after the repair to UTF-8: a label of 200 Cyrillic letters, two bytes each, is
// cut to 127 of them.
constexpr std::size_t MaxLabelBytes = 255;

// ---- Open files ------------------------------------------------------------------------------

enum class TIoMode { Read, Write, Append };

// The dictionary and cases of an open file; a file read for appending keeps the rest of its
// dictionary too, which its rewrite writes again.
struct TOpenFile : sav::TSavContent {
    // Set at the open and not changed afterwards; most calls check it before they touch anything
    // else.
    TIoMode Mode = TIoMode::Read;
    std::string Path;
    // Once true the dictionary takes no more changes and cases may come. Files read or appended to
    // start out with it true, since their dictionary comes from the file.
    bool Committed = false;
    // Reading: the case the next read takes and the case read last.
    std::int64_t Position = 0;
    // -1 until the first case is read; a value asked for before then is system-missing or an empty
    // text.
    std::int64_t Current = -1;
    // Writing: the case being built, and the first failed value transfer or case commit, after
    // which the file is spoilt and closing it writes nothing.
    std::vector<TCell> Record;
    std::int32_t Failure = SPSS_OK;
};

struct TLayer {
    // Guards all the members below and the files themselves. A TOpenFile pointer is good only
    // while it is held, because a close on another thread frees the file.
    std::mutex Lock;
    std::map<std::int32_t, std::unique_ptr<TOpenFile>> Files;
    // Handles are never reused, so a stale handle can never reach another caller's file.
    std::int32_t NextHandle = 1;
    // The file the layer parsed last, and why that parse failed (empty when it did not).
    std::string LastOpened;
    std::string LastFailure;
};

// The layer's state stands for the library's own: one table of open files per process.
TLayer& Layer()
{
    // A local static is built on first use, and C++ makes that happen once even when several
    // threads arrive together.
    static TLayer layer;
    return layer;
}

// The caller must hold the layer's lock and keep holding it for as long as it uses the pointer.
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
    // The mutex is not recursive: a step that called one of the spss functions that lock would
    // hang.
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    return step(f);
}

std::int32_t Register(TLayer& layer, std::unique_ptr<TOpenFile> file, std::int32_t& handle)
{
    // Stopping at the largest value keeps the increment below from overflowing. The file passed in
    // is then dropped and handle stays untouched.
    if (layer.NextHandle == std::numeric_limits<std::int32_t>::max()) return 4;  // table full
    handle = layer.NextHandle++;
    layer.Files.emplace(handle, std::move(file));
    return SPSS_OK;
}

// The index of a variable by name: the exact name first, then the name regardless of case.
std::int64_t FindVar(const TOpenFile& f, const std::string& name)
{
    // The exact pass comes first because a file that was read may hold names that differ only in
    // case; it also spares the folding in the common case.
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
    // Written as a negation so that a NaN, which fails every comparison, is refused too; the line
    // after refuses fractions such as 2.5.
    if (!(varHandle >= 1 && varHandle <= static_cast<double>(f.Vars.size()))) return -1;
    if (varHandle != std::floor(varHandle)) return -1;
    // Undoes VarHandleOf: handle 3 is index 2.
    return static_cast<std::int64_t>(varHandle) - 1;
}

// True for appending as well: such a file takes new cases, though ForDefinition refuses to change
// its dictionary.
bool Writable(const TOpenFile& f) { return f.Mode != TIoMode::Read; }

// ---- Writing through ReadStat ------------------------------------------------------------------

// Where ReadStat's output goes. Every failed or short write is noted here and the file is then
// given up: ReadStat 1.1.8 keeps the writer's result in an unsigned variable and so never sees
// a failure.
struct TSink {
    TAtomicFile* File = nullptr;
};

// ReadStat calls this for each piece of output. ctx is the TSink on the stack of WriteSav, which
// therefore has to stay in place until the writing ends.
ssize_t SinkWrite(const void* data, size_t len, void* ctx)
{
    const auto* sink = static_cast<const TSink*>(ctx);
    if (!sink->File->Write(std::string_view(static_cast<const char*>(data), len))) return -1;
    return static_cast<ssize_t>(len);
}

// Freeing the writer frees its variables and label sets with it, so the raw pointers WriteSav
// collects must not outlive it.
struct TWriterFree {
    void operator()(readstat_writer_t* w) const { readstat_writer_free(w); }
};

// Only a lack of memory is told apart; anything else, a refusal by ReadStat's validation included,
// counts as a write error.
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
    // ReadStat wants a fixed order: settings, variables with their labels, weight and notes, then
    // the begin call, the rows one after another and the end. Every early return frees the writer
    // through the smart pointer.
    std::unique_ptr<readstat_writer_t, TWriterFree> writer(readstat_writer_init());
    if (!writer) return SPSS_NO_MEMORY;
    readstat_writer_t* w = writer.get();
    TSink sink{&out};
    readstat_error_t e = readstat_set_data_writer(w, SinkWrite);
    if (e == READSTAT_OK)
        e = readstat_writer_set_compression(w, static_cast<readstat_compress_t>(f.Compression));
    if (e != READSTAT_OK) return ReadStatWriteResult(e);

    std::vector<readstat_variable_t*> vars;
    vars.reserve(f.Vars.size());
    std::map<std::string, readstat_label_set_t*> labelSets;
    for (const TVarDef& d : f.Vars) {
        const bool isString = d.Type > 0;
        // The width given for a string is its length in bytes; a number takes 0.
        readstat_variable_t* v = readstat_add_variable(
            w, d.Name.c_str(), isString ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
            isString ? static_cast<size_t>(d.Type) : 0);
        if (v == nullptr) return SPSS_NO_MEMORY;
        if (!d.Label.empty()) readstat_variable_set_label(v, d.Label.c_str());
        // The print format is the one handed to ReadStat.
        readstat_variable_set_format(v, FormatString(d.Print).c_str());
        readstat_variable_set_display_width(v, d.ColumnWidth);
        // An unknown measure, like an unknown alignment below, is not passed on, so ReadStat's own
        // default stands.
        if (d.Measure != READSTAT_MEASURE_UNKNOWN)
            readstat_variable_set_measure(v, static_cast<readstat_measure_t>(d.Measure));
        if (d.Alignment != READSTAT_ALIGNMENT_UNKNOWN)
            readstat_variable_set_alignment(v, static_cast<readstat_alignment_t>(d.Alignment));
        // The loop stops at the first refusal, which the check after it returns. A range with
        // equal ends goes out as a single value: 9 to 9 is the value 9, 7 to 9 a range.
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
        // Type is 0 for a number, so numeric variables pass this test along with strings of up to
        // 8 bytes.
        if (labels != f.ValueLabels.end() && d.Type <= 8) {
            // The map hands back a null pointer the first time a set is named. Variables that
            // share a set thus share one ReadStat set, filled once, with the type of the first of
            // them.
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
        // Keeps vars in step with f.Vars: the weight and the rows below pair vars[i] with
        // f.Vars[i] by position.
        vars.push_back(v);
    }
    if (!f.FileLabel.empty()) e = readstat_writer_set_file_label(w, f.FileLabel.c_str());
    // A weight index that is negative, past the last variable or on a string is passed over, and
    // the file is written without a weight.
    if (e == READSTAT_OK && f.WeightIndex >= 0 && static_cast<std::size_t>(f.WeightIndex) < vars.size() &&
        f.Vars[static_cast<std::size_t>(f.WeightIndex)].Type == 0)
        e = readstat_writer_set_fweight_variable(w, vars[static_cast<std::size_t>(f.WeightIndex)]);
    if (e != READSTAT_OK) return ReadStatWriteResult(e);
    for (const std::string& note : f.Notes) readstat_add_note(w, note.c_str());
    // Everything above has to be set by now, as the begin call is where the file takes shape. The
    // number of cases is declared here and must equal the number of rows that follow.
    e = readstat_begin_writing_sav(w, &sink, static_cast<long>(f.Cases.size()));
    // ReadStat checks metadata and variables against the format picked by the begin call, so these
    // checks can only come after it.
    if (e == READSTAT_OK) e = readstat_validate_metadata(w);
    for (std::size_t i = 0; e == READSTAT_OK && i < vars.size(); ++i)
        e = readstat_validate_variable(w, vars[i]);
    for (std::size_t row = 0; row < f.Cases.size(); ++row) {
        // From here on e carries the first failure: each later step is skipped and the loop breaks
        // off.
        if (e == READSTAT_OK) e = readstat_begin_row(w);
        for (std::size_t i = 0; e == READSTAT_OK && i < vars.size(); ++i) {
            // A missing number is held in memory as the Sysmis value, but goes out through
            // ReadStat's own call for missing values.
            if (f.Vars[i].Type > 0)
                e = readstat_insert_string_value(w, vars[i], f.Cases.Text(row, i).c_str());
            else if (f.Cases.Number(row, i) == Sysmis)
                e = readstat_insert_missing_value(w, vars[i]);
            else
                e = readstat_insert_double_value(w, vars[i], f.Cases.Number(row, i));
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
    // Strings, vectors and maps in WriteSav may run out of memory; caught here, that becomes a
    // result code and the output is not committed.
    try {
        r = WriteSav(f, out);
    } catch (const std::bad_alloc&) {
        r = SPSS_NO_MEMORY;
    }
    // The commit comes last and only after a full success, so an unfinished file never takes the
    // target's place.
    if (r == SPSS_OK && !out.Commit()) r = SPSS_FILE_WERROR;
    return r;
}

// Whether the target can be written: a temporary file beside it is made and dropped again.
bool CanCreateBeside(const std::string& target) { return TAtomicFile(target).Ok(); }

// The file is written with the lock held, so other calls wait until the close is done.
std::int32_t CloseIn(std::int32_t handle, TIoMode mode)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    // A close of the wrong kind leaves the file open and its handle valid: spssCloseRead on a file
    // being written gives SPSS_OPEN_WRMODE and changes nothing.
    if (f->Mode != mode) return mode == TIoMode::Read ? SPSS_OPEN_WRMODE : SPSS_OPEN_RDMODE;
    std::int32_t r = SPSS_OK;
    if (mode != TIoMode::Read) {
        // With an uncommitted dictionary or an earlier failure nothing is written; the caller gets
        // the reason, and what it collected is dropped below.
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
    // The caller must hold the lock. f is set even when a later check fails, so it counts only
    // after SPSS_OK.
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
    // The step gets the index as well as the variable, because spssGetVarHandle makes its handle
    // from the position.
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
    // The order of the checks decides the answer: with a wrong handle or a committed dictionary
    // the name is not even looked up.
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
        // The format must suit the variable's type. On refusal the old format stays, and print
        // picks both the error code and the field to set.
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
    // Needs the lock held by the caller, who goes on using f under it.
    f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    std::int32_t r = SPSS_OK;
    const std::int64_t i = VarIndexOf(*f, varHandle);
    // Returned before the failure is noted: a file open for reading cannot be spoilt by a stray
    // write call.
    if (!Writable(*f)) return SPSS_OPEN_RDMODE;
    // The commit is checked first because Record has no cells before it; past this point index
    // fits both Vars and Record.
    if (!f->Committed) r = SPSS_DICT_NOTCOMMIT;
    else if (i < 0) r = SPSS_VAR_NOTFOUND;
    else if (wantString && f->Vars[static_cast<std::size_t>(i)].Type == 0) r = SPSS_STR_EXP;
    else if (!wantString && f->Vars[static_cast<std::size_t>(i)].Type > 0) r = SPSS_NUME_EXP;
    if (r != SPSS_OK) {
        // Only the first failure is kept, so the close reports the cause and not what followed
        // from it.
        if (f->Failure == SPSS_OK) f->Failure = r;
        return r;
    }
    index = static_cast<std::size_t>(i);
    return SPSS_OK;
}

// A value transfer out of the case read last: the file and the variable's index; row is the
// case read last, -1 before the first.
std::int32_t ForValueGet(TLayer& layer, std::int32_t handle, double varHandle, bool wantString,
                         const TOpenFile*& f, std::size_t& index, std::int64_t& row)
{
    // The counterpart of ForValueSet for reading: a failure here is only returned, and the file
    // stays usable.
    f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
    const std::int64_t i = VarIndexOf(*f, varHandle);
    if (i < 0) return SPSS_VAR_NOTFOUND;
    const bool isString = f->Vars[static_cast<std::size_t>(i)].Type > 0;
    if (wantString && !isString) return SPSS_STR_EXP;
    if (!wantString && isString) return SPSS_NUME_EXP;
    index = static_cast<std::size_t>(i);
    // May be -1 and is passed on as it is; the caller must test it before using it as an index.
    row = f->Current;
    return SPSS_OK;
}

}  // namespace

double spssSysmisVal() { return Sysmis; }

// ---- Files ---------------------------------------------------------------------------------------

namespace {

// The result of an open of fileName, noted with its reason (empty for none) for spssGetOpenFailure.
std::int32_t NoteOpen(const std::string& fileName, std::int32_t result, const std::string& reason)
{
    // Takes the lock itself, so it must not be called with the lock held. When files are opened at
    // the same time, the one that finishes last is remembered.
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    layer.LastOpened = fileName;
    layer.LastFailure = reason;
    return result;
}

// An existing file parsed whole into a new entry for the layer; the result code of the parse.
std::int32_t ParseForOpen(const std::string& fileName, TIoMode mode, std::unique_ptr<TOpenFile>& f,
                          bool dictionaryOnly = false)
{
    // No lock is held here, so a long parse does not hold up calls on other files; nobody else can
    // reach the entry until it is registered.
    f = std::make_unique<TOpenFile>();
    f->Mode = mode;
    f->Path = fileName;
    f->Committed = true;
    // Reading keeps the cases a caller can use; appending rewrites the file and needs them all.
    const std::int64_t keep = dictionaryOnly            ? sav::DictionaryOnly
                              : mode == TIoMode::Read ? SPSS_KEPT_CASES
                                                      : std::numeric_limits<std::int32_t>::max();
    std::int32_t r = SPSS_OK;
    sav::TReaderRun run;
    try {
        // Only the TSavContent part of the entry is filled; mode, path and commit state stay as
        // set above.
        r = sav::ParseInReader(fileName, keep, *f, &run);
    } catch (const std::bad_alloc&) {
        r = SPSS_NO_MEMORY;
        run.Failure = "There was not enough memory to take in the file.";
    }
    // A success is noted too, with an empty reason, which clears what an earlier failure left
    // behind.
    return NoteOpen(fileName, r, r == SPSS_OK ? std::string() : run.Failure);
}

// handle is set only when the entry goes into the table.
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

std::int32_t spssOpenReadKept(const std::string& fileName, std::int32_t& handle, TKeptRead& kept,
                              const TRealTimeClock& clock)
{
    TFileIdentity before;
    // The identity has to be taken before the parse: compared with the one taken afterwards, it
    // shows whether the file changed in between.
    const bool known = ReadFileIdentity(fileName, before);
    // Settled decides only whether a fresh parse may be kept, not whether kept content may be
    // used.
    const bool settled = known && IdentitySettledNow(before, clock);
    std::unique_ptr<TOpenFile> f;
    // Content is used again only when the file can be identified now and its identity equals the
    // one the content was kept under.
    if (known && kept.Content != nullptr && kept.Identity == before) {
        try {
            f = std::make_unique<TOpenFile>();
            f->Mode = TIoMode::Read;
            f->Path = fileName;
            f->Committed = true;
            // Copies the content part only. Each handle gets a copy of its own, so its position
            // and its close leave the kept content alone.
            static_cast<sav::TSavContent&>(*f) = *kept.Content;
        } catch (const std::bad_alloc&) {
            return SPSS_NO_MEMORY;
        }
        return RegisterOpen(std::move(f), handle);
    }
    // Let go before the parse, so that old and new content do not fill memory together and a
    // failed parse leaves nothing stale behind.
    kept.Content.reset();
    const std::int32_t r = ParseForOpen(fileName, TIoMode::Read, f);
    if (r != SPSS_OK) return r;
    // What was parsed is the content of that identity only when the file stood still meanwhile.
    TFileIdentity after;
    if (settled && ReadFileIdentity(fileName, after) && after == before) {
        try {
            // The copy comes before the identity: should it run out of memory, the pointer is
            // cleared and the open still succeeds with the content just parsed.
            kept.Content = std::make_shared<const sav::TSavContent>(*f);
            kept.Identity = before;
        } catch (const std::bad_alloc&) {
            kept.Content.reset();  // nothing kept: the next read parses again
        }
    }
    return RegisterOpen(std::move(f), handle);
}

std::int32_t spssOpenReadDictionary(const std::string& fileName, std::int32_t& handle)
{
    std::unique_ptr<TOpenFile> f;
    // The last argument asks for the dictionary alone, in place of a number of cases to keep.
    const std::int32_t r = ParseForOpen(fileName, TIoMode::Read, f, true);
    if (r != SPSS_OK) return r;
    return RegisterOpen(std::move(f), handle);
}

std::int32_t spssOpenWrite(const std::string& fileName, std::int32_t& handle)
{
    // Tried at the open, so that an unwritable folder shows up before the caller has collected a
    // whole file; the target itself is not touched.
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
    // Tested after the parse, whose success has just been noted; this note puts the reason for the
    // refusal in its place.
    if (!CanCreateBeside(fileName))
        return NoteOpen(fileName, SPSS_FILE_OERROR, "The file cannot be written again in its folder.");
    // An appended file never passes through spssCommitHeader, so the case being built gets its
    // cells here.
    f->Record.assign(f->Vars.size(), TCell{});
    return RegisterOpen(std::move(f), handle);
}

// The three closes differ only in the mode they accept; CloseIn refuses a handle opened in another
// one.
std::int32_t spssCloseRead(std::int32_t handle) { return CloseIn(handle, TIoMode::Read); }
std::int32_t spssCloseWrite(std::int32_t handle) { return CloseIn(handle, TIoMode::Write); }
std::int32_t spssCloseAppend(std::int32_t handle) { return CloseIn(handle, TIoMode::Append); }

std::int32_t spssCloseDiscard(std::int32_t handle)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    // Works in each mode and writes nothing: a file being written is simply forgotten and its
    // target stays as it was. A second call on the same handle finds nothing to erase.
    return layer.Files.erase(handle) == 1 ? SPSS_OK : SPSS_INVALID_HANDLE;
}

std::int32_t spssOpenFileCount()
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    return static_cast<std::int32_t>(layer.Files.size());
}

void spssSetReaderPath(const std::string& path) { sav::SetReaderPath(path); }

std::int32_t spssGetOpenFailure(const std::string& fileName, std::string& reason)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    // Names are compared as plain text, so the file must be named just as it was at the open. Any
    // other name gives an empty reason, and the result is SPSS_OK either way.
    reason = layer.LastOpened == fileName ? layer.LastFailure : std::string();
    return SPSS_OK;
}

std::int32_t spssGetRenameNote(std::int32_t handle, std::string& note)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        note.clear();
        // The empty note marks the first turn, which writes the heading; later ones write a comma.
        // With nothing renamed the note stays empty.
        for (const sav::TRenamed& x : f->Renamed) {
            note += note.empty() ? "Variables read under new names because their names were empty, invalid or "
                                   "repeated: "
                                 : ", ";
            // A control character of a damaged name (a tab, say) would break the log's line.
            std::string shown = x.FileName;
            // Compared as unsigned, so the bytes of UTF-8 characters, 0x80 and above, are left as
            // they are.
            std::replace_if(
                shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; }, '?');
            // Index counts from 0 and is shown from 1: index 2 with an empty name in the file
            // reads "no. 3 (no name) as", then the name it has now.
            note += "no. " + std::to_string(x.Index + 1) + " (" + (shown.empty() ? "no name" : shown) + ") as " +
                    f->Vars[static_cast<std::size_t>(x.Index)].Name;
        }
        if (!note.empty()) note += ".";
        return SPSS_OK;
    });
}

std::int32_t spssSetCompression(std::int32_t handle, std::int32_t compSwitch)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    TOpenFile* f = nullptr;
    if (const std::int32_t r = ForDefinition(layer, handle, f); r != SPSS_OK) return r;
    // Checked after the file's state, so a bad switch on a committed file reports the commit.
    if (compSwitch != 0 && compSwitch != 1) return SPSS_INVALID_COMPSW;
    f->Compression = compSwitch == 1 ? READSTAT_COMPRESS_ROWS : READSTAT_COMPRESS_NONE;
    return SPSS_OK;
}

std::int32_t spssGetCompression(std::int32_t handle, std::int32_t& compSwitch)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        // Every kind of compression other than none is reported as 1.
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
        // While a new file is being written there is no count to give. A file open for appending
        // counts its cases in memory, those added since the open included.
        if (f->Mode == TIoMode::Write) return SPSS_OPEN_WRMODE;
        // A file read keeps its first cases only, but counts them all.
        numCases = static_cast<std::int32_t>(f->Mode == TIoMode::Read ? f->CaseCount
                                                                       : static_cast<std::int64_t>(f->Cases.size()));
        return SPSS_OK;
    });
}

std::int32_t spssGetVarInfo(std::int32_t handle, std::int32_t iVar, std::string& varName,
                            std::int32_t& varType)
{
    return WithFile(handle, [&](const TOpenFile* f) -> std::int32_t {
        // Counts from 0, unlike the variable handles, which start at 1.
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
        // The handle holds for as long as the file is open: variables are only added at the end
        // here, so no position shifts.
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
    // 0 makes a number; a positive type makes a string of that many bytes.
    if (varType < 0 || varType > MaxStringLength) return SPSS_INVALID_VARTYPE;
    // A name SPSS readers would rename, or one taken already in any case, is refused.
    if (!IsValidName(varName) || FindVar(*f, varName) >= 0) return SPSS_INVALID_VARNAME;
    TVarDef v;
    v.Name = varName;
    v.Type = varType;
    // A string starts with print and write formats of its own width and no decimals; a number
    // keeps the defaults of TVarDef.
    if (varType > 0) v.Print = v.Write = TFormatSpec{1, varType, 0};
    f->Vars.push_back(std::move(v));
    return SPSS_OK;
}

std::int32_t spssSetVarLabel(std::int32_t handle, const std::string& varName, const std::string& varLabel)
{
    // A zero byte would end the label in the file without a word.
    if (varLabel.find('\0') != std::string::npos) return SPSS_TEXT_NUL;
    return WithDefinedVariable(handle, varName, [&](TVarDef& v) {
        // Repair comes before the cut: a repaired byte takes two bytes, so the other order could
        // exceed the limit.
        v.Label = CutBytes(AsUtf8(varLabel), MaxLabelBytes);
        return SPSS_OK;
    });
}

std::int32_t spssSetVarColumnWidth(std::int32_t handle, const std::string& varName,
                                   std::int32_t columnWidth)
{
    return WithDefinedVariable(handle, varName, [&](TVarDef& v) {
        // Zero and negative widths are all stored as 0.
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
    // The refusal leaves the file open for definitions, so the caller can add a variable and
    // commit again.
    if (f->Vars.empty()) return SPSS_NO_VARIABLES;
    f->Committed = true;
    // One cell for each variable, made only now that their number is final; ForValueSet relies on
    // it.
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
    // The length is judged on the repaired text, since that is what is stored: the two bytes E9 E9
    // become four and no longer fit a string of 3.
    std::string text = AsUtf8(value);
    // A zero byte would end the value in the file without a word.
    std::int32_t refused = SPSS_OK;
    if (value.find('\0') != std::string::npos) refused = SPSS_TEXT_NUL;
    else if (text.size() > static_cast<std::size_t>(f->Vars[i].Type)) refused = SPSS_EXC_STRVALUE;
    // ForValueSet has passed by now, so these two refusals have to spoil the file themselves.
    if (refused != SPSS_OK) {
        if (f->Failure == SPSS_OK) f->Failure = refused;
        return refused;
    }
    f->Record[i].Text = std::move(text);
    return SPSS_OK;
}

std::int32_t spssCommitCaseRecord(std::int32_t handle)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (!Writable(*f)) return SPSS_OPEN_RDMODE;
        std::int32_t r = SPSS_OK;
        // A file already spoilt takes no more cases and gives its first failure again; a full
        // table of cases, 2147483647 of them, counts as a write error.
        if (!f->Committed) r = SPSS_DICT_NOTCOMMIT;
        else if (f->Failure != SPSS_OK) r = f->Failure;
        else if (f->Cases.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            r = SPSS_FILE_WERROR;
        if (r == SPSS_OK) {
            try {
                f->Cases.Add(f->Record, f->Vars);
            } catch (const std::bad_alloc&) {
                r = SPSS_NO_MEMORY;
            }
        }
        // A case that could not be added would leave a gap in the data, so the whole file is given
        // up, even if later cases would fit.
        if (r != SPSS_OK && f->Failure == SPSS_OK) f->Failure = r;
        return r;
    });
}

std::int32_t spssSeekNextCase(std::int32_t handle, std::int32_t caseNumber)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
        if (caseNumber < 0) return SPSS_FILE_RERROR;
        // Case numbers count from 0. With 10 cases of which 4 are kept, 3 is found, 7 gives
        // SPSS_FILE_RERROR and leaves the position alone, and 10 gives SPSS_FILE_END and moves to
        // the end.
        if (caseNumber >= f->CaseCount) {
            f->Position = f->CaseCount;
            return SPSS_FILE_END;
        }
        // A case beyond those kept cannot be served.
        if (static_cast<std::size_t>(caseNumber) >= f->Cases.size()) return SPSS_FILE_RERROR;
        // Moves only the case to be read next; values still come from the one read last until
        // spssReadCaseRecord is called.
        f->Position = caseNumber;
        return SPSS_OK;
    });
}

std::int32_t spssReadCaseRecord(std::int32_t handle)
{
    return WithFile(handle, [&](TOpenFile* f) -> std::int32_t {
        if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
        // The true end is tested before the kept cases, so SPSS_FILE_END means that the file is
        // through and SPSS_FILE_RERROR that more cases exist than were kept.
        if (f->Position >= f->CaseCount) return SPSS_FILE_END;
        if (f->Position >= static_cast<std::int64_t>(f->Cases.size())) return SPSS_FILE_RERROR;
        // The case at the old position becomes the current one, and the position moves on.
        f->Current = f->Position++;
        return SPSS_OK;
    });
}

std::int32_t spssGetValueNumeric(std::int32_t handle, double varHandle, double& value)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    const TOpenFile* f = nullptr;
    std::size_t i = 0;
    std::int64_t row = -1;
    if (const std::int32_t r = ForValueGet(layer, handle, varHandle, false, f, i, row); r != SPSS_OK)
        return r;
    // Before the first case is read, row is -1 and the value is system-missing.
    value = row >= 0 ? f->Cases.Number(static_cast<std::size_t>(row), i) : Sysmis;
    return SPSS_OK;
}

std::int32_t spssGetValueChar(std::int32_t handle, double varHandle, std::string& value,
                              std::int32_t bufferSize)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    const TOpenFile* f = nullptr;
    std::size_t i = 0;
    std::int64_t row = -1;
    if (const std::int32_t r = ForValueGet(layer, handle, varHandle, true, f, i, row); r != SPSS_OK)
        return r;
    // The size includes room for a closing zero: 9 leaves 8 bytes of text, and 1 or less leaves
    // none. The cut does not split a character.
    const std::size_t room = bufferSize > 1 ? static_cast<std::size_t>(bufferSize) - 1 : 0;
    value = row >= 0 ? CutBytes(f->Cases.Text(static_cast<std::size_t>(row), i), room) : std::string();
    return SPSS_OK;
}

std::int32_t spssGetNumericColumns(std::int32_t handle, const std::vector<double>& varHandles,
                                   std::int32_t caseCount, std::vector<double>& values)
{
    TLayer& layer = Layer();
    std::lock_guard guard(layer.Lock);
    const TOpenFile* f = FindFile(layer, handle);
    if (f == nullptr) return SPSS_INVALID_HANDLE;
    if (f->Mode != TIoMode::Read) return SPSS_OPEN_WRMODE;
    // Only kept cases can be copied, so the limit is their number and not the file's full count.
    if (caseCount < 0 || static_cast<std::size_t>(caseCount) > f->Cases.size()) return SPSS_FILE_RERROR;
    std::vector<std::size_t> columns;
    // All handles are checked before values is touched, so a failure leaves it as it was. A handle
    // given twice yields its column twice.
    for (const double varHandle : varHandles) {
        const std::int64_t i = VarIndexOf(*f, varHandle);
        if (i < 0) return SPSS_VAR_NOTFOUND;
        if (f->Vars[static_cast<std::size_t>(i)].Type > 0) return SPSS_NUME_EXP;
        columns.push_back(static_cast<std::size_t>(i));
    }
    const auto n = static_cast<std::size_t>(caseCount);
    values.resize(columns.size() * n);
    for (std::size_t j = 0; j < columns.size(); ++j) {
        // Columns lie one after another, value (row, j) at j * n + row: with 3 cases the second
        // variable fills places 3 to 5. Neither the position nor the current case moves.
        const std::vector<double>& column = f->Cases.Numbers(columns[j]);
        std::copy(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(n),
                  values.begin() + static_cast<std::ptrdiff_t>(j * n));
    }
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
    // The month is checked before DaysInMonth is asked, which thus sees only 1 to 12.
    if (year < 1582 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > spsscal::DaysInMonth(year, month))
        return SPSS_INVALID_DATE;
    const std::int64_t days = spsscal::DaysFromCivil(year, month, day) - spsscal::SpssEpochDays;
    // Day 0 is 14 October 1582; earlier days of that year pass the test above and are refused
    // here, 1 October as day -13.
    if (days < 0) return SPSS_INVALID_DATE;
    spssDate = static_cast<double>(days) * SecondsPerDay;
    return SPSS_OK;
}

std::int32_t spssConvertTime(std::int32_t day, std::int32_t hour, std::int32_t minute, double second,
                             double& spssTime)
{
    // Hours and minutes have no upper limit, so 25 hours are taken as 90000 seconds. The negated
    // comparison refuses a NaN.
    if (day < 0 || hour < 0 || minute < 0 || !(second >= 0) || !std::isfinite(second))
        return SPSS_INVALID_TIME;
    // Each part becomes a double before it is multiplied, so large days do not overflow: day 1,
    // 2:03:04 gives 86400 + 7200 + 180 + 4 = 93784.
    spssTime = static_cast<double>(day) * SecondsPerDay + static_cast<double>(hour) * 3600.0 +
               static_cast<double>(minute) * 60.0 + second;
    return SPSS_OK;
}

std::int32_t spssConvertSPSSDate(std::int32_t& day, std::int32_t& month, std::int32_t& year,
                                 double spssDate)
{
    if (!std::isfinite(spssDate) || spssDate < 0) return SPSS_INVALID_DATE;
    // The time of day is dropped: 90000 seconds fall on day 1, 15 October 1582.
    const double days = std::floor(spssDate / SecondsPerDay);
    // Compared as a double before the conversion below, which would be undefined for a value too
    // large for the integer.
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
    // Rounding down keeps the time of day positive for negative values: -1 second is day -1,
    // 23:59:59.
    const double days = std::floor(spssTime / SecondsPerDay);
    // The day has to fit the 32-bit result it is converted to at the end.
    if (std::fabs(days) > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return SPSS_INVALID_TIME;
    double rest = spssTime - days * SecondsPerDay;
    if (rest < 0) rest = 0;  // rounding at the edge of a day
    // A tiny negative value such as -1e-20 falls on day -1, and adding 86400 rounds to a full day.
    // The largest double below that keeps the hour at 23 instead of 24.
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
