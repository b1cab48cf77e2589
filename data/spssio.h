// Our SPSS I/O layer: the calls of the vendor's SPSS I/O library that the data-file component
// makes, implemented over ReadStat.
//
// Every call returns a result code: 0 success, above 0 an error, below 0 a warning. Reading
// parses the whole file once when it is opened and serves its cases from memory; the parse runs
// in a process of its own (a child of the reader program kv_sav_reader, spss_reader.h), so that a
// damaged file that trips ReadStat up ends that process and not ours. At most the first 5000 cases are kept (no caller
// uses more); the case count is the file's. Variables whose names are empty, hold a blank or a
// control character, or repeat an earlier one regardless of case are read under generated names
// (VAR001, ...). A compressed file whose compression bias is not 100 is refused; a damaged
// floating-point record does not change what is read as system-missing. A file whose values would
// be read lost or moved (its dictionary does not agree with itself or its header, or it ends inside
// a case) is refused with the reason. Writing
// collects the dictionary and the cases in memory and writes the whole file when it is closed,
// into a temporary file in the target folder that is renamed over the target on success: a
// failure never leaves a half-written file behind. Appending reads the file and rewrites it in the
// same way, keeping what ReadStat reads of its dictionary (labels, formats, value labels, user-missing
// values, measurement levels, documents, file label, weight); ReadStat reads no alignment and no
// custom attributes, so a rewrite drops those. The system-missing value is the lowest double
// (never NaN), both ways. Texts are UTF-8 both ways: a byte of a text that begins no well-formed
// character is taken as the Latin-1 character of its value, so that every file written can be read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_identity.h"

namespace kv {

namespace sav {
struct TSavContent;
}

// Result codes.
inline constexpr std::int32_t SPSS_OK = 0;
inline constexpr std::int32_t SPSS_FILE_OERROR = 1;
inline constexpr std::int32_t SPSS_FILE_WERROR = 2;
inline constexpr std::int32_t SPSS_FILE_RERROR = 3;
inline constexpr std::int32_t SPSS_INVALID_HANDLE = 5;
inline constexpr std::int32_t SPSS_INVALID_FILE = 6;
inline constexpr std::int32_t SPSS_NO_MEMORY = 7;
inline constexpr std::int32_t SPSS_OPEN_RDMODE = 8;  // open for reading or appending, not writing
inline constexpr std::int32_t SPSS_OPEN_WRMODE = 9;  // open for writing, not reading
inline constexpr std::int32_t SPSS_INVALID_VARNAME = 10;
inline constexpr std::int32_t SPSS_VAR_NOTFOUND = 12;
inline constexpr std::int32_t SPSS_NUME_EXP = 14;  // the variable is not numeric
inline constexpr std::int32_t SPSS_STR_EXP = 15;   // the variable is numeric
inline constexpr std::int32_t SPSS_INVALID_VARTYPE = 17;
inline constexpr std::int32_t SPSS_INVALID_COMPSW = 19;
inline constexpr std::int32_t SPSS_INVALID_PRFOR = 20;
inline constexpr std::int32_t SPSS_INVALID_WRFOR = 21;
inline constexpr std::int32_t SPSS_INVALID_DATE = 22;
inline constexpr std::int32_t SPSS_INVALID_TIME = 23;
inline constexpr std::int32_t SPSS_NO_VARIABLES = 24;
inline constexpr std::int32_t SPSS_DICT_COMMIT = 30;
inline constexpr std::int32_t SPSS_DICT_NOTCOMMIT = 31;
inline constexpr std::int32_t SPSS_EXC_STRVALUE = 47;
inline constexpr std::int32_t SPSS_CANNOT_OPEN_TEMP = 54;
inline constexpr std::int32_t SPSS_FILE_END = -5;  // warning: the end of the cases was reached
// The layer's own results beyond those of the vendor's library.
inline constexpr std::int32_t SPSS_FILE_DAMAGED = 60;  // the parse failed or the reader died
inline constexpr std::int32_t SPSS_TEXT_NUL = 61;      // a text holds a zero byte
inline constexpr std::int32_t SPSS_NO_READER = 62;     // the reader program could not be started

// The number of cases a file opened for reading keeps.
inline constexpr std::int32_t SPSS_KEPT_CASES = 5000;

// The value of a system-missing numeric cell.
double spssSysmisVal();

// ---- Files ----
std::int32_t spssOpenRead(const std::string& fileName, std::int32_t& handle);
// Opens a file for its dictionary and case count only, without reading its cases, so that a
// listing of many large files stays quick: reading a case fails with SPSS_FILE_RERROR. A file
// whose data part is damaged may still open this way; one whose dictionary is damaged does not.
std::int32_t spssOpenReadDictionary(const std::string& fileName, std::int32_t& handle);
// A file read whole, kept by a caller that reads the same file again and again (the window reads
// its data file at every run), with the file's identity at that read.
struct TKeptRead {
    std::shared_ptr<const sav::TSavContent> Content;
    TFileIdentity Identity;
};
// Opens a file for reading as spssOpenRead does, but a file whose identity is still that of the
// kept read is served from it without parsing it again. Any other file is parsed and kept in its
// place when it was settled (file_identity.h) by the clock given (the system's when empty) and
// did not change while it was parsed; the old content is let go of first, whatever the new read
// gives.
std::int32_t spssOpenReadKept(const std::string& fileName, std::int32_t& handle, TKeptRead& kept,
                              const TRealTimeClock& clock);
std::int32_t spssOpenWrite(const std::string& fileName, std::int32_t& handle);
std::int32_t spssOpenAppend(const std::string& fileName, std::int32_t& handle);
std::int32_t spssCloseRead(std::int32_t handle);
std::int32_t spssCloseWrite(std::int32_t handle);
std::int32_t spssCloseAppend(std::int32_t handle);
// Lets go of a file of any mode without writing anything: the error paths' way out.
std::int32_t spssCloseDiscard(std::int32_t handle);
// Number of files open in the layer (for tests of the error paths).
std::int32_t spssOpenFileCount();
// The reader program: kv_sav_reader beside the running executable, or the one named here
// (tests and benchmarks, whose executables sit elsewhere); an empty path restores the default.
void spssSetReaderPath(const std::string& path);
// Why the last open of fileName for reading or appending failed, in a sentence for the user: the
// reader's own reason ("The file is empty: ...", "The file ends early: ..."); empty when that open
// succeeded or another file was opened since.
std::int32_t spssGetOpenFailure(const std::string& fileName, std::string& reason);
// A note naming the variables of a file read that got generated names (their names were empty,
// held a blank or a control character, or repeated an earlier one), for the caller's log; empty
// when none did.
std::int32_t spssGetRenameNote(std::int32_t handle, std::string& note);

std::int32_t spssSetCompression(std::int32_t handle, std::int32_t compSwitch);
std::int32_t spssGetCompression(std::int32_t handle, std::int32_t& compSwitch);

// ---- Dictionary ----
std::int32_t spssGetNumberofVariables(std::int32_t handle, std::int32_t& numVars);
std::int32_t spssGetNumberofCases(std::int32_t handle, std::int32_t& numCases);
// varType: 0 numeric, else the length of the string variable in bytes.
std::int32_t spssGetVarInfo(std::int32_t handle, std::int32_t iVar, std::string& varName,
                            std::int32_t& varType);
std::int32_t spssGetVarLabel(std::int32_t handle, const std::string& varName, std::string& varLabel);
std::int32_t spssGetVarColumnWidth(std::int32_t handle, const std::string& varName,
                                   std::int32_t& columnWidth);
std::int32_t spssGetVarHandle(std::int32_t handle, const std::string& varName, double& varHandle);
std::int32_t spssGetVarPrintFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t& formatType, std::int32_t& decimals,
                                   std::int32_t& width);
std::int32_t spssGetVarWriteFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t& formatType, std::int32_t& decimals,
                                   std::int32_t& width);

// Names: a letter or "@" first, then letters, digits and . _ $ # @; at most 64 bytes; not one of
// the reserved words ALL AND BY EQ GE GT LE LT NE NOT OR TO WITH; unique regardless of case.
// Letters are those of ASCII and of Latin-1. Labels and string values must hold no zero byte.
std::int32_t spssSetVarName(std::int32_t handle, const std::string& varName, std::int32_t varType);
std::int32_t spssSetVarLabel(std::int32_t handle, const std::string& varName, const std::string& varLabel);
std::int32_t spssSetVarColumnWidth(std::int32_t handle, const std::string& varName,
                                   std::int32_t columnWidth);
std::int32_t spssSetVarPrintFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t formatType, std::int32_t decimals, std::int32_t width);
std::int32_t spssSetVarWriteFormat(std::int32_t handle, const std::string& varName,
                                   std::int32_t formatType, std::int32_t decimals, std::int32_t width);
std::int32_t spssCommitHeader(std::int32_t handle);

// ---- Cases ----
std::int32_t spssSetValueNumeric(std::int32_t handle, double varHandle, double value);
std::int32_t spssSetValueChar(std::int32_t handle, double varHandle, const std::string& value);
std::int32_t spssCommitCaseRecord(std::int32_t handle);
std::int32_t spssSeekNextCase(std::int32_t handle, std::int32_t caseNumber);
std::int32_t spssReadCaseRecord(std::int32_t handle);
std::int32_t spssGetValueNumeric(std::int32_t handle, double varHandle, double& value);
// The value is cut to bufferSize - 1 bytes (never inside a character).
std::int32_t spssGetValueChar(std::int32_t handle, double varHandle, std::string& value,
                              std::int32_t bufferSize);

// The values of numeric variables in the first caseCount cases at once, variable after variable:
// values[j * caseCount + c] is case c (from 0) of the variable of varHandles[j]. Whole columns
// without a call per case and value; the case read last stays as it was. A string variable gives
// SPSS_NUME_EXP, more cases than are kept SPSS_FILE_RERROR.
std::int32_t spssGetNumericColumns(std::int32_t handle, const std::vector<double>& varHandles,
                                   std::int32_t caseCount, std::vector<double>& values);

// ---- Dates and times ----
std::int32_t spssConvertDate(std::int32_t day, std::int32_t month, std::int32_t year, double& spssDate);
std::int32_t spssConvertTime(std::int32_t day, std::int32_t hour, std::int32_t minute, double second,
                             double& spssTime);
std::int32_t spssConvertSPSSDate(std::int32_t& day, std::int32_t& month, std::int32_t& year,
                                 double spssDate);
std::int32_t spssConvertSPSSTime(std::int32_t& day, std::int32_t& hour, std::int32_t& minute,
                                 double& second, double spssTime);

}  // namespace kv
