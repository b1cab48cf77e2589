/*
 * Presents one SPSS data file as a component: an open file, a list of variables and the values of
 * one current case, all reached through the spss... calls of a lower layer. Open loads the
 * dictionary into Variables, after which GotoCase and Next move through the cases and copy each
 * one's values into that list. For writing, the order is Open, CreateVariable and the format
 * setters, CommitHeader, then values and Post for each case, then Close. The methods share the
 * layer's handle, the mode, the current case number and the committed flag, and they turn positive
 * result codes into exceptions.
 */
#include "SPSSData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <system_error>

#include "rm_format.h"
#include "spss_text.h"
#include "spssio.h"

namespace kv {

namespace {

constexpr std::uint8_t FormatDate = 20;
constexpr std::uint8_t FormatTime = 21;

// The numeric formats whose values are dates (DATE and the date-time family, TIME excepted).
bool IsDateFormat(std::uint8_t type) { return type == FormatDate || (type >= 22 && type <= 30); }

// The text of a number as the class library's general format gives it: at most 15 significant
// digits, plain notation from 1E-4 up to below 1E15, else mantissa and exponent ("1E20", "1.5E-7").
std::string FormatGeneral(double x, char decimalSeparator)
{
    // NaN and the infinities must leave here: their text has no 'e', and the parsing below relies
    // on finding one. Negative zero also comes out as plain "0".
    if (x == 0 || !std::isfinite(x)) return "0";
    char buf[40];
    // Whole numbers (item responses mostly) are their integer digits.
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
        // The bound of 1e15 keeps the cast within the 64-bit range and the result within 15
        // digits, so no rounding is needed on this path.
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x)).ptr;
        return std::string(buf, end);
    }
    // The shortest digits that give x back; when there are at most 15 of them they are also x
    // rounded to 15 digits (15-digit decimals lie further apart than doubles), else round to 15.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // [-]d[.ddd]e[+-]xx
    // One digit before the point, the point and 14 digits after it put the 'e' at index 16, or 17
    // behind a minus sign. A later 'e' means a sixteenth digit. 0.1 + 0.2 has the shortest form
    // 3.0000000000000004e-01, with 'e' at 18, so it is written again with 14 decimals as
    // 3.00000000000000e-01.
    if (text.find('e') > (text[0] == '-' ? 17u : 16u)) {  // more than 15 digits
        res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
        text = std::string_view(buf, static_cast<std::size_t>(res.ptr - buf));
    }
    const bool negative = text[0] == '-';
    const std::size_t ePos = text.find('e');
    // Collects the digits without sign and point, 17 at most for a double. The zeros that rounding
    // leaves at the end are dropped: 3.00000000000000 shrinks to "3", and with exponent -1 the
    // result is "0.3".
    char digits[20];
    std::size_t nDigits = 0;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (text[i] != '.') digits[nDigits++] = text[i];
    while (nDigits > 1 && digits[nDigits - 1] == '0') --nDigits;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a '+' is stepped over while a '-' is
    // left in the range to be parsed.
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    std::string out;
    out.reserve(24);
    if (negative) out += '-';
    const std::string_view d(digits, nDigits);
    // The exponent is read after rounding, so a carry counts: 999999999999999.9 rounds to
    // 1.00000000000000e+15 and comes out as "1E15", not in plain notation.
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const auto intDigits = static_cast<std::size_t>(exponent) + 1;
            // Whole numbers have already returned, so this case is for values that rounding made
            // whole: 123456789012345.67 becomes the 15 digits 123456789012346 and needs no
            // separator. The zeros fill places whose digits were trimmed above.
            if (nDigits <= intDigits) {
                out += d;
                out.append(intDigits - nDigits, '0');
            } else {
                // For 1234.5 the digits are "12345" and the exponent is 3, so four digits stand
                // before the separator and "5" after it.
                out += d.substr(0, intDigits);
                out += decimalSeparator;
                out += d.substr(intDigits);
            }
        } else {
            out += '0';
            out += decimalSeparator;
            // The exponent counts the first digit's place after the separator, so one zero fewer
            // goes in front: 0.00015 is 1.5e-04, which gives "0", the separator, three zeros and
            // "15".
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += d;
        }
    } else {
        out += d[0];
        if (nDigits > 1) {
            out += decimalSeparator;
            out += d.substr(1);
        }
        // Room enough for a double's exponent, at most a sign and three digits. to_chars writes no
        // plus sign and no leading zeros, hence "1E20" and "1.5E-7".
        char e[8];
        const auto end = std::to_chars(e, e + sizeof e, exponent).ptr;
        out += 'E';
        out.append(e, end);
    }
    return out;
}

// The number of characters of a UTF-8 text.
std::size_t CharCount(const std::string& s)
{
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character
    // begun earlier. A two-byte letter such as "é" therefore counts once.
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Puts a name in single quotes for a message and doubles those inside it: it's becomes 'it''s'.
std::string QuotedName(const std::string& name)
{
    std::string out = "'";
    for (const char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Several steps through a file (commits, seeks) raise the layer's text alone, without the prefix
// of CheckDataResult.
void CheckStepResult(std::int32_t result)
{
    // Zero and negative results pass without an exception, so a caller that cares about them has
    // to look at the code itself, as GotoCase does for the end of the file.
    if (result > 0) throw EspssDataError(SpssResultText(result));
}

// A date or time that no calendar day or clock time stands for (a date before 14 October 1582,
// say) converts to 0 as a missing one does; the number itself is read as usual.
TDateTime DateOrZero(double value)
{
    // Without this catch one odd date would abort GetCaseValues halfway through a case. Other
    // exception types still pass through.
    try {
        return SpssDateToDateTime(value);
    } catch (const EspssDataError&) {
        return 0;
    }
}

TDateTime TimeOrZero(double value)
{
    try {
        return SpssTimeToDateTime(value);
    } catch (const EspssDataError&) {
        return 0;
    }
}

bool FileExists(const std::string& name)
{
    std::error_code ec;
    // The overload with an error code does not throw for a file system error; a path that cannot
    // be examined counts as not existing.
    return std::filesystem::exists(name, ec);
}

}  // namespace

// The reason recorded by the last Open comes first, as it is more specific than the exception.
// Failing that, only lack of memory is named; otherwise the result is empty, which WithReason
// takes as nothing to add.
std::string ReadFailureReason(const TSPSSDataFile& file, const std::exception& e)
{
    if (!file.OpenFailure().empty()) return file.OpenFailure();
    return IsOutOfMemory(e) ? OutOfMemoryMessage : std::string();
}

std::string WithReason(const std::string& message, const std::string& reason)
{
    return reason.empty() ? message : message + "\n\n" + reason;
}

// ---- TValueText ------------------------------------------------------------------------------

void TValueText::MakeText() const
{
    // Formats the number held in number_ and clears the pending mark, so that the text is kept for
    // later use. It can be const because just the cached form changes, not the value.
    text_ = FormatGeneral(number_, separator_);
    pending_ = false;
}

std::ostream& operator<<(std::ostream& out, const TValueText& text) { return out << text.Text(); }

// ---- TSPSSVariableList -----------------------------------------------------------------------

void TSPSSVariableList::Add(const TSPSSVariable& variable)
{
    // Variables stay in the order they were added. RefreshVariableHandles relies on that when it
    // matches names to variables by index.
    const std::int64_t n = items_.Size();
    items_.Resize(n + 1);
    items_[n] = variable;
}

std::vector<std::string> TSPSSVariableList::GetVariableNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(items_.Size()));
    for (std::int64_t i = 0; i < items_.Size(); ++i) names.push_back(items_[i].Name);
    return names;
}

// ---- TSPSSDataFile ---------------------------------------------------------------------------

TSPSSDataFile::~TSPSSDataFile()
{
    // Both 0 and -1 stand for no open file. Close also calls OnCloseData, so a handler can still
    // run while the object is being destroyed.
    if (handle_ > 0) {
        try {
            Close();
        } catch (...) {
            // A destructor has no one to tell; the layer has let go of the file either way.
        }
    }
}

void TSPSSDataFile::CheckDataResult(std::int32_t result) { CheckSpssResult(result); }

void TSPSSDataFile::CheckFileModeResult(std::int32_t result)
{
    if (result > 0) throw EspssBadFileMode("SPSS File Mode Error: " + SpssResultText(result));
}

// Lets go of the file without an exception and without calling OnCloseData, which makes it usable
// while another exception is on its way. With no file open it just resets the state.
void TSPSSDataFile::Abandon() noexcept
{
    if (handle_ > 0) spssCloseDiscard(handle_);
    handle_ = -1;
    active_ = false;
}

void TSPSSDataFile::Open()
{
    // A file still held from a failed run of another operation is let go first, so that it does
    // not stay open in the layer for good.
    Abandon();
    handle_ = 0;
    openFailure_.clear();
    if (FileName.empty())
        throw EspssFileExistError(
            "SPSS Data Error:  You are trying to open a SPSS data file, but no data file name was specified.");

    std::int32_t result = 0;
    // A kept read is used for full reads alone. Any other kind of open drops what was kept before,
    // so a later full read starts from an empty one.
    const bool keep = Mode == fmOpenRead && !DictionaryOnly && KeepLastRead;
    if (!keep) kept_ = TKeptRead{};
    switch (Mode) {
    case fmOpenWrite: result = spssOpenWrite(FileName, handle_); break;
    case fmOpenRead:
        result = DictionaryOnly ? spssOpenReadDictionary(FileName, handle_)
                 : keep         ? spssOpenReadKept(FileName, handle_, kept_, SettleClock)
                                : spssOpenRead(FileName, handle_);
        break;
    case fmOpenAppend: result = spssOpenAppend(FileName, handle_); break;
    }
    // The check comes after the attempt to open and takes precedence over its result, so a missing
    // file gets this message whatever the layer reported. If the layer did open something, it is
    // released before the exception.
    if (Mode == fmOpenRead && !FileExists(FileName)) {
        if (result == 0) Abandon();
        openFailure_ = "The file " + QuotedName(FileName) + ", to be opened for reading, does not exist.";
        throw EspssFileExistError(openFailure_);
    }
    // The layer's own account of the failure is preferred, and the text of the result code stands
    // in when there is none. This has to happen before the next check throws, since
    // ReadFailureReason reads openFailure_ afterwards.
    if (result > 0 && Mode != fmOpenWrite) {
        CheckDataResult(spssGetOpenFailure(FileName, openFailure_));
        if (openFailure_.empty()) openFailure_ = SpssResultText(result) + ".";
    }
    CheckFileModeResult(result);

    active_ = true;
    Variables.Clear();
    renameNote_.clear();
    // -1 means before the first case, so the first Next lands on case 0 and the first Post to a
    // new file reports case 0.
    currentCase_ = -1;
    eof_ = false;
    try {
        if (Mode == fmOpenWrite) {
            // Compression travels in opposite directions: a new file takes it from the property,
            // while an existing file's setting replaces the property below. Existing files also
            // count as committed, which bars new variables and format changes.
            SetCompression(Compressed);
            committed_ = false;
        } else {
            ReadDictionary(handle_);
            CheckDataResult(spssGetRenameNote(handle_, renameNote_));
            Compressed = GetCompression();
            committed_ = true;
            if (Mode == fmOpenAppend) currentCase_ = RecordCount();
        }
    } catch (...) {
        // The layer holds the file: let it go rather than leave it open behind a failed Open.
        Abandon();
        throw;
    }
    // Called outside the try block, when the dictionary is loaded. An exception from the handler
    // leaves the file open.
    if (OnOpenData) OnOpenData(*this);
}

void TSPSSDataFile::OpenInMode(TFileMode mode)
{
    Mode = mode;
    Open();
}

void TSPSSDataFile::Close()
{
    // The mode picks the closing call, so Mode must still be what it was at Open. If that call
    // reports an error, the exception comes before handle_ and active_ are reset.
    std::int32_t result = 0;
    switch (Mode) {
    case fmOpenWrite: result = spssCloseWrite(handle_); break;
    case fmOpenRead: result = spssCloseRead(handle_); break;
    case fmOpenAppend: result = spssCloseAppend(handle_); break;
    }
    CheckFileModeResult(result);
    handle_ = -1;
    active_ = false;
    if (OnCloseData) OnCloseData(*this);
}

std::int32_t TSPSSDataFile::RecordCount()
{
    // The number of cases is asked for in read mode alone; the other modes get -1, not an error.
    if (Mode != fmOpenRead) return -1;
    std::int32_t count = 0;
    CheckDataResult(spssGetNumberofCases(handle_, count));
    return count;
}

void TSPSSDataFile::ReadDictionary(std::int32_t fileHandle)
{
    std::int32_t count = 0;
    CheckDataResult(spssGetNumberofVariables(fileHandle, count));
    for (std::int32_t i = 0; i < count; ++i) {
        TSPSSVariable v;
        std::int32_t type = 0;
        // The name has to be fetched first, because the calls that follow find the variable by it.
        // Entries are appended, so the list must be empty beforehand, as Open sees to. A type of 0
        // means numeric, anything else a string.
        CheckDataResult(spssGetVarInfo(fileHandle, i, v.Name, type));
        CheckDataResult(spssGetVarLabel(fileHandle, v.Name, v.VarLabel));
        CheckDataResult(spssGetVarColumnWidth(fileHandle, v.Name, v.ColumnWidth));
        CheckDataResult(spssGetVarHandle(fileHandle, v.Name, v.VarHandle));
        GetVarPrintFormat(v.Name, v.PrintFormat.FormatType, v.PrintFormat.Width,
                          v.PrintFormat.Decimals, fileHandle);
        GetVarWriteFormat(v.Name, v.WriteFormat.FormatType, v.WriteFormat.Width,
                          v.WriteFormat.Decimals, fileHandle);
        v.IsString = type != 0;
        v.VarType = type;
        Variables.Add(v);
    }
}

void TSPSSDataFile::GotoCase(std::int32_t caseNumber)
{
    const std::int32_t count = RecordCount();
    // A file without cases has nothing to seek: it is at its end at once.
    if (Mode == fmOpenRead && count == 0) {
        eof_ = true;
        ClearCaseValues();
        return;
    }
    // Case numbers start at 0, and one past the end is drawn back to the last case: with 5000
    // cases, 6000 becomes 4999.
    if (caseNumber > count - 1) caseNumber = count - 1;
    currentCase_ = caseNumber;
    const std::int32_t seek = spssSeekNextCase(handle_, caseNumber);
    CheckStepResult(seek);
    eof_ = seek == SPSS_FILE_END;
    CheckStepResult(spssReadCaseRecord(handle_));
    GetCaseValues();
}

void TSPSSDataFile::Next()
{
    const std::int32_t count = RecordCount();
    if (Mode == fmOpenRead && count == 0) {
        eof_ = true;
        ClearCaseValues();
        return;
    }
    // The end shows on the call after the last case, not on reaching it. With 3 cases, the first
    // three calls from a fresh Open read cases 0, 1 and 2; the fourth sets eof_ and reads case 2
    // again. A loop should therefore test for the end after Next and before using the values.
    if (currentCase_ >= count - 1) {
        eof_ = true;
    } else {
        eof_ = false;
        ++currentCase_;
    }
    CheckStepResult(spssSeekNextCase(handle_, currentCase_));
    CheckDataResult(spssReadCaseRecord(handle_));
    GetCaseValues();
}

std::vector<double> TSPSSDataFile::ReadNumericColumns(const std::vector<std::int32_t>& variables,
                                                      std::int32_t caseCount)
{
    // The result holds one block of caseCount values per requested variable, in the order
    // requested. String variables are not asked of the layer, and their blocks stay 0.
    std::vector<double> handles;
    for (const std::int32_t v : variables)
        if (!Variables[v].IsString) handles.push_back(Variables[v].VarHandle);
    std::vector<double> numeric;
    CheckDataResult(spssGetNumericColumns(handle_, handles, caseCount, numeric));
    if (handles.size() == variables.size()) return numeric;
    const auto n = static_cast<std::size_t>(caseCount);
    // Spreads the dense numeric blocks over the requested positions. For a number, a string and a
    // number with 2 cases, the layer gives a0 a1 b0 b1 and the result is a0 a1 0 0 b0 b1; taken
    // counts the numeric blocks used so far.
    std::vector<double> values(variables.size() * n, 0.0);
    std::size_t taken = 0;
    for (std::size_t j = 0; j < variables.size(); ++j) {
        if (Variables[variables[j]].IsString) continue;
        std::copy_n(numeric.begin() + static_cast<std::ptrdiff_t>(taken * n), n,
                    values.begin() + static_cast<std::ptrdiff_t>(j * n));
        ++taken;
    }
    return values;
}

void TSPSSDataFile::GetCaseValues()
{
    for (std::int32_t i = 0; i < Variables.Count(); ++i) {
        TSPSSVariable& v = Variables[i];
        if (v.IsString) {
            std::string text;
            CheckDataResult(spssGetValueChar(handle_, v.VarHandle, text, 255));
            v.ValueString = std::move(text);
            // The fields that do not apply are reset, so that nothing from the previous case is
            // left in them.
            v.ValueNumeric = 0;
            v.DateValue = 0;
            v.TimeValue = 0;
        } else {
            CheckDataResult(spssGetValueNumeric(handle_, v.VarHandle, v.ValueNumeric));
            v.ValueString.SetNumber(v.ValueNumeric, DecimalSeparator);
            // A missing date or time has no calendar value; converting it would fail the read.
            const bool missing = v.ValueNumeric == spssSysmisVal();
            v.TimeValue = v.PrintFormat.FormatType == FormatTime && !missing
                              ? TimeOrZero(v.ValueNumeric)
                              : 0;
            v.DateValue = v.PrintFormat.FormatType == FormatDate && !missing
                              ? DateOrZero(v.ValueNumeric)
                              : 0;
        }
    }
}

void TSPSSDataFile::PutCaseValues()
{
    for (std::int32_t i = 0; i < Variables.Count(); ++i) {
        TSPSSVariable& v = Variables[i];
        if (v.IsString) {
            CheckDataResult(spssSetValueChar(handle_, v.VarHandle, v.ValueString));
            continue;
        }
        // For date and time formats the number is derived from DateValue or TimeValue, so a value
        // put straight into ValueNumeric is overwritten. One matching format, print or write, is
        // enough, and time wins if both kinds occur.
        if (IsDateFormat(v.PrintFormat.FormatType) || IsDateFormat(v.WriteFormat.FormatType))
            v.ValueNumeric = DateTimeToSpssDate(v.DateValue);
        if (v.PrintFormat.FormatType == FormatTime || v.WriteFormat.FormatType == FormatTime)
            v.ValueNumeric = DateTimeToSpssTime(v.TimeValue);
        // The program's missing marker goes into the file as system-missing, so that other
        // programs do not read it as data. Only the marker itself: numbers below it are data.
        const double value =
            v.ValueNumeric == static_cast<double>(MissingValue) ? spssSysmisVal() : v.ValueNumeric;
        CheckDataResult(spssSetValueNumeric(handle_, v.VarHandle, value));
    }
}

// Post runs this after each case, so values do not carry over: a plain number that is not set
// again goes out as 0, not as missing.
void TSPSSDataFile::ClearCaseValues()
{
    for (std::int32_t i = 0; i < Variables.Count(); ++i) {
        TSPSSVariable& v = Variables[i];
        v.ValueString.clear();
        v.ValueNumeric = 0;
        v.DateValue = 0;
        v.TimeValue = 0;
    }
}

void TSPSSDataFile::CreateVariable(const std::string& name, const std::string& label, bool isString,
                                   std::int32_t length)
{
    if (Mode != fmOpenWrite)
        throw EspssBadFileMode("You cannot create variables, because the file is not opened in write mode.");
    if (committed_)
        throw EspssDataError(
            "The variable definitions have already been committed. You cannot create new variables.");
    // The limit counts characters, not bytes: "größe123" has 8 characters in 10 bytes and is
    // accepted.
    if (CharCount(name) > 8)
        throw EspssDataError("The specified variable name " + QuotedName(name) +
                             " is too long. Variable Names cannot exceed 8 characters");
    TSPSSVariable v;
    v.Name = name;
    v.VarLabel = label;
    v.IsString = isString;
    // The length matters for strings alone; WriteVariableDefinitions passes 0 for a numeric
    // variable. Nothing reaches the layer here: the entry waits in the list until CommitHeader, so
    // its formats can still be changed.
    v.VarType = length;
    v.ColumnWidth = 0;
    if (isString) {
        v.PrintFormat = {1, length, 0};
    } else {
        v.PrintFormat = {5, 8, 2};
    }
    v.WriteFormat = v.PrintFormat;
    Variables.Add(v);
}

// A variable created and not yet committed, by its name (regardless of case, as the layer finds
// names); null when there is none.
TSPSSVariable* TSPSSDataFile::FindCreatedVariable(const std::string& name)
{
    if (Mode != fmOpenWrite || !active_) return nullptr;
    // An exact match is sought through the whole list first, so that of two names differing just
    // in case the one asked for is found.
    for (std::int32_t i = 0; i < Variables.Count(); ++i)
        if (Variables[i].Name == name) return &Variables[i];
    const std::string folded = sav::FoldName(name);
    for (std::int32_t i = 0; i < Variables.Count(); ++i)
        if (sav::FoldName(Variables[i].Name) == folded) return &Variables[i];
    return nullptr;
}

void TSPSSDataFile::WriteVariableDefinitions()
{
    for (std::int32_t i = 0; i < Variables.Count(); ++i) {
        TSPSSVariable& v = Variables[i];
        if (!v.IsString) {
            // The name is what creates the variable in the layer, with 0 for numeric or the
            // string's length, so it must precede the label, width and format calls that refer to
            // it.
            CheckDataResult(spssSetVarName(handle_, v.Name, 0));
        } else {
            CheckDataResult(spssSetVarName(handle_, v.Name, v.VarType));
            // A string's format may not be wider than the string: length 10 with a format width of
            // 20 is cut to 10. The list entry itself is changed too.
            if (v.PrintFormat.Width > v.VarType) v.PrintFormat.Width = v.VarType;
            if (v.WriteFormat.Width > v.VarType) v.WriteFormat.Width = v.VarType;
        }
        CheckDataResult(spssSetVarLabel(handle_, v.Name, v.VarLabel));
        CheckDataResult(spssSetVarColumnWidth(handle_, v.Name, v.ColumnWidth));
        CheckDataResult(spssSetVarPrintFormat(handle_, v.Name, v.PrintFormat.FormatType,
                                              v.PrintFormat.Decimals, v.PrintFormat.Width));
        CheckDataResult(spssSetVarWriteFormat(handle_, v.Name, v.WriteFormat.FormatType,
                                              v.WriteFormat.Decimals, v.WriteFormat.Width));
    }
}

void TSPSSDataFile::RefreshVariableHandles()
{
    // PutCaseValues addresses variables by handle, and those created here have none until the
    // layer has taken the header. Without this step the first Post would use unset handles.
    nameList_ = Variables.GetVariableNames();
    for (std::size_t i = 0; i < nameList_.size(); ++i) {
        double vh = 0;
        CheckDataResult(spssGetVarHandle(handle_, nameList_[i], vh));
        Variables[static_cast<std::int64_t>(i)].VarHandle = vh;
    }
}

void TSPSSDataFile::CommitHeader()
{
    // The definitions must be in the layer before the header is committed, and the handles are
    // fetched after it. If the commit fails, committed_ stays false.
    WriteVariableDefinitions();
    CheckStepResult(spssCommitHeader(handle_));
    committed_ = true;
    RefreshVariableHandles();
}

void TSPSSDataFile::Post()
{
    // The values go to the layer before the record is committed, and are cleared before the event.
    // The handler thus gets the case number but finds the values already empty.
    PutCaseValues();
    ++currentCase_;
    CheckStepResult(spssCommitCaseRecord(handle_));
    ClearCaseValues();
    if (OnCommitCase) OnCommitCase(*this, currentCase_);
}

bool TSPSSDataFile::GetCompression()
{
    std::int32_t compSwitch = 0;
    CheckFileModeResult(spssGetCompression(handle_, compSwitch));
    return compSwitch != 0;
}

void TSPSSDataFile::SetCompression(bool compressed)
{
    CheckFileModeResult(spssSetCompression(handle_, compressed ? 1 : 0));
}

void TSPSSDataFile::SetPrintFormat(const std::string& name, std::uint8_t formatType,
                                   std::int32_t width, std::int32_t decimals)
{
    if (committed_)
        throw EspssDataError(
            "The print format of a variable cannot be set after the Variable Definitions have been committed.");
    // A variable still waiting in the list just has its entry changed, and CommitHeader passes the
    // format on. Other names go straight to the layer, whose result decides whether an exception
    // follows.
    if (TSPSSVariable* v = FindCreatedVariable(name)) {
        v->PrintFormat = {formatType, width, decimals};
        return;
    }
    CheckDataResult(spssSetVarPrintFormat(handle_, name, formatType, decimals, width));
}

void TSPSSDataFile::SetWriteFormat(const std::string& name, std::uint8_t formatType,
                                   std::int32_t width, std::int32_t decimals)
{
    if (committed_)
        throw EspssDataError(
            "The write format of a variable cannot be set after the Variable Definitions have been committed.");
    if (TSPSSVariable* v = FindCreatedVariable(name)) {
        v->WriteFormat = {formatType, width, decimals};
        return;
    }
    CheckDataResult(spssSetVarWriteFormat(handle_, name, formatType, decimals, width));
}

void TSPSSDataFile::GetVarPrintFormat(const std::string& name, std::uint8_t& formatType,
                                      std::int32_t& width, std::int32_t& decimals,
                                      std::int32_t fileHandle)
{
    std::int32_t type = 0;
    // The layer takes decimals before width, the reverse of this method's own order. Both are
    // plain integers, so the compiler would not notice a swap. The type goes through a local
    // because the layer fills 32 bits and the field holds 8.
    CheckDataResult(spssGetVarPrintFormat(fileHandle, name, type, decimals, width));
    formatType = static_cast<std::uint8_t>(type);
}

void TSPSSDataFile::GetVarWriteFormat(const std::string& name, std::uint8_t& formatType,
                                      std::int32_t& width, std::int32_t& decimals,
                                      std::int32_t fileHandle)
{
    std::int32_t type = 0;
    CheckDataResult(spssGetVarWriteFormat(fileHandle, name, type, decimals, width));
    formatType = static_cast<std::uint8_t>(type);
}

}  // namespace kv
