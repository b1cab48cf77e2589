// The SPSS data-file component: one open .sav file at a time, its dictionary as a list of
// variable records and the values of the current case. Reading goes case by case; writing
// defines all variables, commits the dictionary, then posts case after case.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "SPSSDataUtils.h"
#include "spssio.h"
#include "kv_core.h"

namespace kv {

enum TFileMode : std::int32_t { fmOpenWrite = 0, fmOpenRead = 1, fmOpenAppend = 2 };

// An SPSS format: FormatType 1 = A (string), 5 = F (numeric), 20 = DATE, 21 = TIME, 22 to 30 the
// further date and date-time formats. F8.2 is {5, 8, 2}; A10 is {1, 10, 0}.
struct TSPSSFormat {
    std::uint8_t FormatType = 0;
    std::int32_t Width = 0;
    std::int32_t Decimals = 0;
};

// The text of a variable's current value: a string variable's value, or the text of a numeric
// value read. A numeric value's text is made when it is first asked for: a pass over one column of
// a wide file reads every value of every case, and formatting them all cost more than the reading.
class TValueText {
public:
    TValueText() = default;
    TValueText(std::string text) : text_(std::move(text)) {}
    TValueText& operator=(std::string text)
    {
        text_ = std::move(text);
        pending_ = false;
        return *this;
    }
    TValueText& operator=(const char* text) { return *this = std::string(text); }
    // The number as text in the general format, with the decimal separator given now.
    void SetNumber(double value, char decimalSeparator)
    {
        number_ = value;
        separator_ = decimalSeparator;
        pending_ = true;
    }
    const std::string& Text() const
    {
        if (pending_) MakeText();
        return text_;
    }
    operator const std::string&() const { return Text(); }
    bool empty() const { return Text().empty(); }
    std::size_t size() const { return Text().size(); }
    void clear() { *this = std::string(); }
    friend bool operator==(const TValueText& a, std::string_view b) { return std::string_view(a.Text()) == b; }
    friend std::ostream& operator<<(std::ostream& out, const TValueText& text);

private:
    void MakeText() const;
    mutable std::string text_;
    mutable bool pending_ = false;
    double number_ = 0;
    char separator_ = '.';
};

struct TSPSSVariable {
    std::string Name;
    std::string VarLabel;
    bool IsString = false;
    std::int32_t VarType = 0;      // 0 numeric, else the string length
    std::int32_t ColumnWidth = 0;  // display column width
    TSPSSFormat PrintFormat;
    TSPSSFormat WriteFormat;
    TValueText ValueString;  // a string variable's value, or the text of a numeric value read
    double ValueNumeric = 0;
    TDateTime DateValue = 0;  // the value converted when the variable has a DATE format
    TDateTime TimeValue = 0;  // the value converted when the variable has a TIME format
    double VarHandle = 0;     // the I/O layer's handle of the variable
};

using TVarList = CheckedVector<TSPSSVariable>;

class TSPSSVariableList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.Size()); }
    void Add(const TSPSSVariable& variable);
    void Clear() { items_.Resize(0); }
    std::vector<std::string> GetVariableNames() const;
    // Variables by index 0 .. Count-1; a bad index is a run error.
    TSPSSVariable& operator[](std::int64_t index) { return items_[index]; }
    const TSPSSVariable& operator[](std::int64_t index) const { return items_[index]; }

private:
    TVarList items_;
};

class TSPSSDataFile;
using TCommitCaseEvent = std::function<void(TSPSSDataFile& sender, std::int32_t caseNumber)>;
using TCloseDataEvent = std::function<void(TSPSSDataFile& sender)>;
using TOpenDataEvent = std::function<void(TSPSSDataFile& sender)>;
using TCommitVarDefsEvent = std::function<void(TSPSSDataFile& sender)>;

class TSPSSDataFile {
public:
    TSPSSDataFile() = default;
    ~TSPSSDataFile();
    TSPSSDataFile(const TSPSSDataFile&) = delete;
    TSPSSDataFile& operator=(const TSPSSDataFile&) = delete;

    // Set by the caller before Open; nothing is opened by setting them.
    std::string FileName;
    TFileMode Mode = fmOpenWrite;
    // Reading opens the dictionary and the case count only (a quick look at a large file); no
    // case can be read then.
    bool DictionaryOnly = false;
    // Reading keeps the content of the file read whole, so that reading the same unchanged file
    // again parses nothing; a file changed since, or another file, is parsed again. The content
    // is let go of when another file is read or the component opens a file otherwise.
    bool KeepLastRead = false;
    // The real-time clock by which a file just read counts as settled enough to keep
    // (file_identity.h); the system's when empty. Tests set it to say whether the file has settled.
    TRealTimeClock SettleClock;
    // Lets go of the content kept from the last read: the data set it served is gone.
    void ReleaseLastRead() { kept_ = TKeptRead{}; }
    // Write compressed data; after opening for reading or appending, whether the file is.
    bool Compressed = true;
    TSPSSVariableList Variables;

    TCommitCaseEvent OnCommitCase;
    TOpenDataEvent OnOpenData;
    TCloseDataEvent OnCloseData;
    TCommitVarDefsEvent OnCommitVarDefs;  // no operation fires it

    bool Committed() const { return committed_; }
    std::int32_t Handle() const { return handle_; }
    const std::vector<std::string>& NameList() const { return nameList_; }
    std::int32_t CurrentCase() const { return currentCase_; }
    bool Eof() const { return eof_; }
    bool Active() const { return active_; }
    // After opening a file to read or append: a note on the variables that are read under new
    // names because their names in the file were empty, invalid or repeated, for the caller's log; empty
    // when there were none.
    const std::string& RenameNote() const { return renameNote_; }
    // After an Open to read or append that failed: why the file was refused, in a sentence for the
    // user (the reader's own reason: not an SPSS system file, empty, ends early, damaged, ...);
    // empty after an Open that succeeded.
    const std::string& OpenFailure() const { return openFailure_; }

    void Open();
    void OpenInMode(TFileMode mode);
    void Close();
    // Lets go of the open file without writing it, and without raising: for error paths.
    void Abandon() noexcept;
    std::int32_t RecordCount();
    void GotoCase(std::int32_t caseNumber);
    void Next();
    // The numeric values of the given variables (indices into Variables) in the first caseCount
    // cases of a file open for reading, variable after variable: values[j * caseCount + c] is
    // case c (from 0) of variables[j]. System-missing stays the layer's lowest double; a string
    // variable reads 0, as its ValueNumeric does. The current case does not move.
    std::vector<double> ReadNumericColumns(const std::vector<std::int32_t>& variables, std::int32_t caseCount);
    void CreateVariable(const std::string& name, const std::string& label, bool isString,
                        std::int32_t length);
    void CommitHeader();
    void Post();
    bool GetCompression();
    void SetCompression(bool compressed);
    // Before the commit these set the format of a created variable, which the commit sends to
    // the layer; on a variable the component did not create they go to the layer at once.
    void SetPrintFormat(const std::string& name, std::uint8_t formatType, std::int32_t width,
                        std::int32_t decimals);
    void SetWriteFormat(const std::string& name, std::uint8_t formatType, std::int32_t width,
                        std::int32_t decimals);
    void GetVarPrintFormat(const std::string& name, std::uint8_t& formatType, std::int32_t& width,
                           std::int32_t& decimals, std::int32_t fileHandle);
    void GetVarWriteFormat(const std::string& name, std::uint8_t& formatType, std::int32_t& width,
                           std::int32_t& decimals, std::int32_t fileHandle);

private:
    void ReadDictionary(std::int32_t fileHandle);
    void WriteVariableDefinitions();
    void RefreshVariableHandles();
    void GetCaseValues();
    void PutCaseValues();
    void ClearCaseValues();
    TSPSSVariable* FindCreatedVariable(const std::string& name);
    static void CheckDataResult(std::int32_t result);
    static void CheckFileModeResult(std::int32_t result);

    bool committed_ = false;
    std::int32_t handle_ = -1;
    std::vector<std::string> nameList_;
    std::int32_t currentCase_ = -1;
    bool eof_ = false;
    bool active_ = false;
    std::string renameNote_;
    std::string openFailure_;
    TKeptRead kept_;
};

// Why reading a file through the component failed, for a line of its own under a message: the
// reader's reason when the open was refused, a plain sentence when memory ran out; else empty.
std::string ReadFailureReason(const TSPSSDataFile& file, const std::exception& e);
// The message with the reason below it, after an empty line (the message alone without one).
std::string WithReason(const std::string& message, const std::string& reason);

}  // namespace kv
