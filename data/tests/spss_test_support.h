// Helpers of the SPSS file tests: a scratch folder, opening files through the component, running
// PSPP (the independent reader and writer of .sav files) and reading its CSV output.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../numeric/tests/file_test_support.h"
#include "SPSSData.h"
#include "file_identity.h"
#include "spssio.h"

namespace kv::spsstest {

namespace fs = std::filesystem;

// System-missing as the layer hands it out.
inline constexpr double Lowest = -std::numeric_limits<double>::max();

// Opens a file for reading, as every reader of the program does.
inline void OpenToRead(TSPSSDataFile& f, const std::string& path)
{
    f.FileName = path;
    f.Mode = fmOpenRead;
    f.Open();
}

// Opens a new file for writing.
inline void OpenToWrite(TSPSSDataFile& f, const std::string& path)
{
    f.FileName = path;
    f.OpenInMode(fmOpenWrite);
}

// The text of the exception of class E that f raises, or what else happened.
template <class E, class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception: ") + e.what();
    }
    return "no exception";
}

// The refusals of files that cannot be read.
inline constexpr const char* NotASavText = "SPSS File Mode Error: File is not a valid SPSS data file";
inline constexpr const char* ReadErrorText = "SPSS File Mode Error: Error reading file";
inline constexpr const char* DamagedText = "SPSS File Mode Error: The file is damaged or unreadable";

// A fresh folder that is removed with everything in it at the end of the test, and whole-file
// reading: the helpers of the file tests serve here too.
using TempDir = filetest::TempFolder;
using filetest::ReadBytes;

// ---- Sanitizer reports of the reader program ----
//
// The sanitizer build gives the reader program UndefinedBehaviorSanitizer, which goes on after a
// report: its reports go into files of a folder of this process (one per reader process), so that
// a read after which one appeared is a fault, whatever the reader answered.

inline const TempDir& ReaderReportFolder()
{
    static const TempDir folder;
    return folder;
}

// Sends the reports of the readers started from now on into the folder; before the layer starts
// its reader service.
inline void SendReaderReportsToFolder()
{
    const char* const given = std::getenv("UBSAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    options += (options.empty() ? "" : ":") + std::string("log_path=") + ReaderReportFolder().File("reader");
    ::setenv("UBSAN_OPTIONS", options.c_str(), 1);
}

// The reports that came since the last call, taken out of the folder.
inline std::string TakeReaderReports()
{
    std::string reports;
    for (const std::string& name : ReaderReportFolder().Entries()) {
        const std::string path = ReaderReportFolder().File(name);
        reports += ReadBytes(path);
        std::error_code ec;
        fs::remove(path, ec);
    }
    return reports;
}

// A report that came with the read of a file fails the test that read it.
inline std::string CheckReaderReports(const std::string& path)
{
    std::string reports = TakeReaderReports();
    if (!reports.empty() && ::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        ADD_FAILURE() << "the reader reported, reading " << path << ":\n" << reports;
    return reports;
}

// What the component made of a file read the way the loader reads it (the dictionary, then the
// cases one after the other up to those the layer keeps), or its refusal.
struct TComponentRead {
    bool Refused = false;
    std::string Message;  // the text of the refusal
    std::vector<std::string> Names;
    std::vector<int> FormatTypes;  // print formats
    std::vector<bool> IsString;
    std::vector<std::int32_t> Widths;  // VarType: 0 numeric, else the string length
    std::int32_t Count = 0;  // RecordCount
    std::vector<std::vector<double>> Numbers;
    std::vector<std::vector<std::string>> Texts;  // ValueString
    std::vector<std::vector<double>> Dates;       // DateValue
    std::string RenameNote;
    std::string ReaderReports;  // the sanitizer's, where the reader reported
    friend bool operator==(const TComponentRead&, const TComponentRead&) = default;
};

// Only the component's own exceptions may come out of a damaged file; any other fails the test.
// A fresh component reads the file unless one is given.
inline TComponentRead ReadThroughComponent(const std::string& path, TSPSSDataFile* component = nullptr)
{
    TComponentRead r;
    TSPSSDataFile fresh;
    TSPSSDataFile& f = component != nullptr ? *component : fresh;
    auto refused = [&](const std::exception& e) {
        r.Refused = true;
        r.Message = e.what();
        f.Abandon();
    };
    try {
        OpenToRead(f, path);
        r.RenameNote = f.RenameNote();
        for (std::int32_t i = 0; i < f.Variables.Count(); ++i) {
            r.Names.push_back(f.Variables[i].Name);
            r.FormatTypes.push_back(f.Variables[i].PrintFormat.FormatType);
            r.IsString.push_back(f.Variables[i].IsString);
            r.Widths.push_back(f.Variables[i].VarType);
        }
        r.Count = f.RecordCount();
        for (std::int32_t c = 0; c < std::min(r.Count, SPSS_KEPT_CASES); ++c) {
            if (c == 0) f.GotoCase(0);
            else f.Next();
            std::vector<double> numbers, dates;
            std::vector<std::string> texts;
            for (std::int32_t i = 0; i < f.Variables.Count(); ++i) {
                numbers.push_back(f.Variables[i].ValueNumeric);
                texts.push_back(f.Variables[i].ValueString);
                dates.push_back(f.Variables[i].DateValue);
            }
            r.Numbers.push_back(numbers);
            r.Texts.push_back(texts);
            r.Dates.push_back(dates);
        }
        f.Close();
    } catch (const EspssDataError& e) {
        refused(e);
    } catch (const EspssBadFileMode& e) {
        refused(e);
    } catch (const EspssFileExistError& e) {
        refused(e);
    }
    r.ReaderReports = CheckReaderReports(path);
    return r;
}

// Clocks for the settle rule of a component that keeps its last read (file_identity.h): a test
// says whether the file it reads has settled, instead of waiting until it has.
//
// A clock years ahead of every file a test writes: every file read has settled.
inline TRealTimeClock SettledClock()
{
    return [] { return timespec{4102444800, 0}; };  // 2100-01-01
}

// A clock standing the given time after the change time that the file at path has now; with no
// time given, the file was changed just now.
inline TRealTimeClock ClockAfterChangeOf(const std::string& path, std::chrono::nanoseconds after = {})
{
    TFileIdentity identity;
    EXPECT_TRUE(ReadFileIdentity(path, identity)) << path;
    constexpr std::int64_t second = 1000000000;
    const std::int64_t at = identity.ChangedNanoseconds + after.count();
    const timespec now{static_cast<std::time_t>(identity.ChangedSeconds + at / second), static_cast<long>(at % second)};
    return [now] { return now; };
}

// Waits until the file system stamps changes later than the change time of the file at path, so
// that a change made next tells itself apart from the version read, as every change after a read
// of a settled file does. A file stamped within the same tick of the file system's clock keeps
// its times. One tick of that clock at most (a second on whole-second file systems).
inline void AwaitLaterChangeTime(const std::string& path)
{
    TFileIdentity file;
    ASSERT_TRUE(ReadFileIdentity(path, file)) << path;
    const std::string probe = path + ".tick";
    const auto later = [&file](const TFileIdentity& p) {
        return p.ChangedSeconds > file.ChangedSeconds ||
               (p.ChangedSeconds == file.ChangedSeconds && p.ChangedNanoseconds > file.ChangedNanoseconds);
    };
    std::ofstream(probe, std::ios::binary).put('t');
    TFileIdentity stamped;
    // Bounded by the count of tries, so that a broken file system fails the test instead of
    // hanging it: three seconds of 1 ms pauses at the least.
    for (int i = 0; i < 3000; ++i) {
        // Setting the times to the present stamps the change time afresh.
        ASSERT_EQ(::utimensat(AT_FDCWD, probe.c_str(), nullptr, 0), 0) << probe;
        ASSERT_TRUE(ReadFileIdentity(probe, stamped)) << probe;
        if (later(stamped)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::error_code ec;
    fs::remove(probe, ec);
    ASSERT_TRUE(later(stamped)) << path;
}


// Writes a 32-bit value into the bytes at the offset, where they hold it.
inline void PutInt32(std::string& b, std::size_t at, std::int32_t v)
{
    if (at <= b.size() && b.size() - at >= 4) std::memcpy(b.data() + at, &v, 4);
}

// The offset of the first extension record (type 7) of the subtype and the size of its units in
// a file PSPP wrote, found by its head after the file header (records need not start at a
// multiple of 4); npos where there is none.
inline std::size_t ExtensionRecordAt(const std::string& bytes, std::int32_t subtype, std::int32_t unitSize)
{
    const std::int32_t head[3] = {7, subtype, unitSize};
    return bytes.find(std::string(reinterpret_cast<const char*>(head), sizeof head), 176);
}

// The bytes with the integer record's major version (the version of the program that wrote the
// file) and the header's count of value positions a case set as given.
inline std::string WithVersionAndCaseSize(std::string bytes, std::int32_t major, std::int32_t caseSize)
{
    const std::size_t record = ExtensionRecordAt(bytes, 3, 4);
    EXPECT_NE(record, std::string::npos);
    PutInt32(bytes, record + 16, major);
    PutInt32(bytes, 68, caseSize);
    return bytes;
}

// The bytes with the integer record's character code set and the encoding record (the name of
// the character set) given that name, or taken out for an empty one. Only for files whose cases
// are not zlib-compressed: the record's bytes move the data.
inline std::string WithCharset(std::string bytes, std::int32_t code, const std::string& recordName)
{
    const std::size_t record = ExtensionRecordAt(bytes, 3, 4);
    EXPECT_NE(record, std::string::npos);
    PutInt32(bytes, record + 16 + 28, code);
    const std::size_t encoding = ExtensionRecordAt(bytes, 20, 1);
    EXPECT_NE(encoding, std::string::npos);
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data() + encoding + 12, sizeof length);
    std::string replaced;
    if (!recordName.empty()) {
        const std::int32_t head[4] = {7, 20, 1, static_cast<std::int32_t>(recordName.size())};
        replaced = std::string(reinterpret_cast<const char*>(head), sizeof head) + recordName;
    }
    bytes.replace(encoding, 16 + static_cast<std::size_t>(length), replaced);
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // A new file rather than a truncated one: ext4 flushes a truncated file to the disc when it
    // is closed, which made the sweeps over damaged files wait on the disc.
    std::error_code ec;
    fs::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The number of files the process holds open.
inline std::size_t OpenDescriptorCount()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

struct TCommandResult {
    int ExitCode = -1;
    std::string Err;
};

// Runs a shell command with its standard error caught in a file of the folder. PSPP runs in the
// C locale, whose tables, messages and numbers the tests read, whatever the user's locale.
inline TCommandResult Run(const TempDir& dir, const std::string& command)
{
    const std::string errFile = dir.File("stderr.txt");
    const std::string line = "export LC_ALL=C.UTF-8 LANGUAGE=; " + command + " >/dev/null 2>'" + errFile + "'";
    const int status = std::system(line.c_str());
    TCommandResult r;
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = ReadBytes(errFile);
    std::error_code ec;
    fs::remove(errFile, ec);
    return r;
}

inline bool HavePspp()
{
    return std::system("command -v pspp >/dev/null 2>&1 && command -v pspp-convert >/dev/null 2>&1") == 0;
}

// The tests that compare with PSPP run for real: without it they fail rather than pass unseen.
#define KV_REQUIRE_PSPP() \
    ASSERT_TRUE(::kv::spsstest::HavePspp()) << "pspp and pspp-convert must be on the PATH (Debian package pspp)"

// Splits CSV text into rows of fields ("" quoting, CR LF or LF line ends).
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// Runs a PSPP syntax in the folder; the CSV output (tables) comes back, errors fail the test.
inline std::string RunPsppSyntax(const TempDir& dir, const std::string& syntax)
{
    const std::string sps = dir.File("job.sps");
    const std::string out = dir.File("job.csv");
    WriteBytes(sps, syntax);
    const TCommandResult r = Run(dir, "cd '" + dir.Path().string() + "' && pspp -o '" + out + "' '" + sps + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("error"), std::string::npos) << r.Err;
    return ReadBytes(out);
}

// A file PSPP writes with its texts in a character set other than UTF-8, as PSPP and SPSS on
// such systems write it: a name, a variable label, a value label and the values of the string
// variable txt outside ASCII.
struct TCharsetFile {
    std::string Encoding;   // as PSPP's SET LOCALE names it
    std::string Path;
    std::string Item;       // the name of the first variable
    std::string ItemLabel;  // its label
    std::string Texts[2];   // txt of the two cases
};

// A file PSPP writes with names in a character set other than UTF-8, and the names.
struct TNamesFile {
    std::string Encoding;  // as PSPP's SET LOCALE names it
    std::string Path;
    std::vector<std::string> Names;
};

// Valid files that ReadStat alone does not read, written in one run of PSPP:
// - texts in GBK, CP949 and ISO-8859-1, whose character codes ReadStat has no name for, and in
//   Big5, to which PSPP gives the code 2 (bytecode-compressed, so that records can be changed in
//   place);
// - a very long string between numbers (SPSS 13 wrote a wrong case size into the header of such a
//   file); the same cases without a case, zlib-compressed and uncompressed; a file in EBCDIC
//   (IBM037), which ReadStat cannot read;
// - names of two-byte characters whose second bytes ReadStat's parser of long names does not take:
//   Big5 (年齡 is A6 7E C4 D6), Shift_JIS (本 is 96 7B, 能 94 5C) and CP932 (ー is 81 5B); and
//   names in Big5 whose short names (their first 8 bytes) differ only where a byte is a letter of
//   ASCII in the other case (乙 is A4 41, 兀 A4 61);
// - texts in the sets whose converters hold a character back until they are flushed:
//   windows-1255, windows-1258 and TCVN (each as the files of other sets above, but txt is A24);
// - windows-1253 with value labels of a long string, whose values PSPP writes in UTF-8 (Έ is CE 88,
//   and 0x88 is no character of windows-1253);
// - ASCII texts (item (F1.0) labelled, txt (A32), code (A3) with the missing value 'abc', other
//   (F1.0) with a system-missing value), bytecode- and zlib-compressed;
// - GBK with a byte of each of its texts marked by '#': a string cell ("cell#"), the label of
//   item ("label#"), a document ("note#") and the file label ("file#");
// - texts in Mac Roman (character code 10000);
// - s (A10) holding "ääää" (8 bytes of UTF-8) and n (F1.0), uncompressed;
// - a b c d e (F2.0), two cases, uncompressed;
// - names whose characters ISO-2022-JP writes with "=" (女性 場所 書名 年齢), and straßenname in
//   Latin-1, whose short name PSPP writes as STRASSEN and its key in the long-name record as
//   STRASSENN;
// - n (F1.0) and s (A24) holding "a", 15 blanks and "b" (its second value position blank),
//   bytecode- and zlib-compressed;
// - V1 to V155 (F1.0), uncompressed, whose names can be made one byte each;
// and whatever further syntax is given, in the same run.
struct TPsppCornerFiles {
    std::vector<TCharsetFile> Charsets;
    std::string LongString;  // i1..i4, long (A300), i5: two cases
    std::string ZlibEmpty;
    std::string UncompressedEmpty;
    std::string Ebcdic;
    std::vector<TNamesFile> Names;
    std::vector<TCharsetFile> HeldBack;
    std::string LongStringLabels;
    std::string Ascii;
    std::string AsciiZlib;
    std::string Marked;
    TCharsetFile MacRoman;
    std::string Umlauts;
    std::string FiveNumbers;
    std::string Eszett;
    std::string BlankInside;
    std::string BlankInsideZlib;
    std::string ManyNames;
};

inline TPsppCornerFiles WritePsppCornerFiles(const TempDir& dir, const std::string& more = {})
{
    TPsppCornerFiles f;
    f.Charsets = {
        {"GBK", dir.File("gbk.sav"), "项目一", "性别标签", {"中文", "汉字测试"}},
        {"CP949", dir.File("cp949.sav"), "항목일", "성별", {"한국어", "글자"}},
        {"ISO-8859-1", dir.File("latin1.sav"), "Größe", "Étiquette d'été", {"Ärger", "ça va"}},
        {"BIG5", dir.File("big5.sav"), "項目", "標籤", {"漢字", "臺灣"}},
    };
    std::string syntax;
    for (const TCharsetFile& c : f.Charsets) {
        syntax += "SET LOCALE='" + c.Encoding + "'.\nDATA LIST LIST /" + c.Item +
                  " i2 i3 i4 (F1.0) txt (A12) i5 (F1.0).\nBEGIN DATA\n1 0 1 1 '" + c.Texts[0] + "' 0\n0 1 1 0 '" +
                  c.Texts[1] + "' 1\nEND DATA.\nVARIABLE LABELS " + c.Item + " \"" + c.ItemLabel +
                  "\".\nVALUE LABELS i2 0 '" + c.Texts[0] + "' 1 '" + c.Texts[1] + "'.\nSAVE OUTFILE='" + c.Path +
                  "' /COMPRESSED.\n";
    }
    f.LongString = dir.File("long.sav");
    f.ZlibEmpty = dir.File("empty_zlib.sav");
    f.UncompressedEmpty = dir.File("empty.sav");
    f.Ebcdic = dir.File("ebcdic.sav");
    syntax += "SET LOCALE='IBM037'.\nDATA LIST LIST /item (F1.0).\nBEGIN DATA\n1\nEND DATA.\nSAVE OUTFILE='" + f.Ebcdic +
              "'.\n";
    syntax += "SET LOCALE='UTF-8'.\nDATA LIST LIST /i1 i2 i3 i4 (F1.0) long (A300) i5 (F1.0).\nBEGIN DATA\n1 0 1 1 '" +
              std::string(200, 'L') + "' 0\n0 1 1 0 short 1\nEND DATA.\nSAVE OUTFILE='" + f.LongString +
              "' /COMPRESSED.\nSELECT IF i1 = 7.\nSAVE OUTFILE='" + f.ZlibEmpty + "' /ZCOMPRESSED.\nSAVE OUTFILE='" +
              f.UncompressedEmpty + "' /UNCOMPRESSED.\n";
    f.Names = {
        {"BIG5", dir.File("big5_names.sav"), {"年齡", "性別"}},
        {"BIG5", dir.File("big5_alike.sav"), {"乙乙乙乙甲", "兀乙乙乙丙"}},
        {"SHIFT_JIS", dir.File("sjis_names.sav"), {"日本", "能", "表示"}},
        {"CP932", dir.File("cp932_names.sav"), {"ー", "タ", "マ", "ミ", "ソ"}},
        {"ISO-2022-JP", dir.File("iso2022jp_names.sav"), {"女性", "場所", "書名", "年齢"}},
    };
    for (const TNamesFile& n : f.Names) {
        std::string names, first, second;
        for (std::size_t i = 0; i < n.Names.size(); ++i) {
            names += " " + n.Names[i];
            first += std::to_string(i + 1) + " ";
            second += std::to_string(i + 11) + " ";
        }
        syntax += "SET LOCALE='" + n.Encoding + "'.\nDATA LIST LIST /" + names + " (F2.0).\nBEGIN DATA\n" + first +
                  "\n" + second + "\nEND DATA.\nSAVE OUTFILE='" + n.Path + "'.\n";
    }
    f.HeldBack = {
        {"WINDOWS-1255", dir.File("hebrew.sav"), "שלום", "שלום עולם נתונים, x", {"נתונים, נת", "עולם"}},
        {"WINDOWS-1258", dir.File("vietnamese.sav"), "Việt", "Tiếng Việt ngữ", {"Đông ngữ", "Tiếng Việt"}},
        {"TCVN", dir.File("tcvn.sav"), "Việt", "Tiếng Việt ngữ", {"Đông ngữ", "Tiếng Việt"}},
    };
    f.MacRoman = {"MACINTOSH", dir.File("mac_roman.sav"), "Größe", "Étiquette d'été", {"Ärger", "ça va"}};
    std::vector<TCharsetFile> texts = f.HeldBack;
    texts.push_back(f.MacRoman);
    for (const TCharsetFile& c : texts)
        syntax += "SET LOCALE='" + c.Encoding + "'.\nDATA LIST LIST /" + c.Item + " (F1.0) txt (A24).\nBEGIN DATA\n1 '" +
                  c.Texts[0] + "'\n0 '" + c.Texts[1] + "'\nEND DATA.\nVARIABLE LABELS " + c.Item + " \"" + c.ItemLabel +
                  "\".\nSAVE OUTFILE='" + c.Path + "'.\n";
    f.LongStringLabels = dir.File("long_labels.sav");
    syntax += "SET LOCALE='WINDOWS-1253'.\nDATA LIST LIST /x (F1.0) s (A10).\nBEGIN DATA\n1 'Έλα'\n2 'Γειά'\nEND DATA.\n"
              "VALUE LABELS s 'Έλα' 'Έλα!' 'Γειά' 'γεια'.\nSAVE OUTFILE='" + f.LongStringLabels + "'.\n";
    f.Ascii = dir.File("ascii.sav");
    f.AsciiZlib = dir.File("ascii_zlib.sav");
    syntax += "SET LOCALE='UTF-8'.\nDATA LIST LIST /item (F1.0) txt (A32) code (A3) other (F1.0).\nBEGIN DATA\n"
              "1 'first text' abc .\n0 second xy 1\nEND DATA.\nVARIABLE LABELS item 'Item label'.\n"
              "MISSING VALUES code ('abc').\nSAVE OUTFILE='" + f.Ascii + "' /COMPRESSED.\nSAVE OUTFILE='" + f.AsciiZlib +
              "' /ZCOMPRESSED.\n";
    f.Marked = dir.File("marked.sav");
    syntax += "SET LOCALE='GBK'.\nDATA LIST LIST /item (F1.0) txt (A12).\nBEGIN DATA\n1 'cell#'\n0 other\nEND DATA.\n"
              "VARIABLE LABELS item 'label#'.\nDOCUMENT note#.\nFILE LABEL file#.\nSAVE OUTFILE='" + f.Marked + "'.\n";
    f.Umlauts = dir.File("umlauts.sav");
    f.FiveNumbers = dir.File("five.sav");
    syntax += "SET LOCALE='UTF-8'.\nDATA LIST LIST /s (A10) n (F1.0).\nBEGIN DATA\n'ääää' 1\nb 2\nEND DATA.\nSAVE OUTFILE='" +
              f.Umlauts + "' /UNCOMPRESSED.\nDATA LIST LIST /a b c d e (F2.0).\nBEGIN DATA\n1 2 3 4 5\n11 12 13 14 15\n"
              "END DATA.\nSAVE OUTFILE='" + f.FiveNumbers + "' /UNCOMPRESSED.\n";
    f.Eszett = dir.File("eszett.sav");
    syntax += "SET LOCALE='ISO-8859-1'.\nDATA LIST LIST /straßenname (F2.0) x (F1.0).\nBEGIN DATA\n1 2\n3 4\nEND DATA.\n"
              "SAVE OUTFILE='" + f.Eszett + "'.\n";
    f.BlankInside = dir.File("blank_inside.sav");
    f.BlankInsideZlib = dir.File("blank_inside_zlib.sav");
    syntax += "SET LOCALE='UTF-8'.\nDATA LIST LIST /n (F1.0) s (A24).\nBEGIN DATA\n1 'a               b'\n2 c\n"
              "END DATA.\nSAVE OUTFILE='" + f.BlankInside + "' /COMPRESSED.\nSAVE OUTFILE='" + f.BlankInsideZlib +
              "' /ZCOMPRESSED.\n";
    f.ManyNames = dir.File("many_names.sav");
    std::string values;
    for (int i = 0; i < 155; ++i) values += i % 2 == 0 ? "1 " : "0 ";
    syntax += "DATA LIST LIST /V1 TO V155 (F1.0).\nBEGIN DATA\n" + values + "\nEND DATA.\nSAVE OUTFILE='" + f.ManyNames +
              "' /UNCOMPRESSED.\n";
    RunPsppSyntax(dir, syntax + more);
    return f;
}

// What PSPP's DISPLAY DICTIONARY says of a file: one row per variable, its fields by their
// headings (Name, Position, Label, Width, Print Format, Write Format, ...; PSPP leaves the Label
// column out when no variable has a label), and PSPP's warnings.
struct TPsppDictionary {
    std::vector<std::map<std::string, std::string>> Rows;
    std::string Warnings;

    // A field of variable i; "" for a column PSPP left out.
    std::string Field(std::size_t i, const std::string& heading) const
    {
        const auto& row = Rows.at(i);
        const auto it = row.find(heading);
        return it == row.end() ? std::string() : it->second;
    }
};

inline TPsppDictionary PsppDictionary(const TempDir& dir, const std::string& sav)
{
    const std::string sps = dir.File("dict.sps");
    const std::string out = dir.File("dict.csv");
    WriteBytes(sps, "GET FILE='" + sav + "'.\nDISPLAY DICTIONARY.\n");
    const TCommandResult r = Run(dir, "pspp -o '" + out + "' '" + sps + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    TPsppDictionary d;
    d.Warnings = r.Err;
    std::vector<std::string> headings;
    for (const auto& row : ParseCsv(ReadBytes(out))) {
        if (!row.empty() && row[0] == "Name") {
            headings = row;
            continue;
        }
        if (headings.empty()) continue;
        if (row.size() != headings.size()) break;
        std::map<std::string, std::string> fields;
        for (std::size_t i = 0; i < row.size(); ++i) fields[headings[i]] = row[i];
        d.Rows.push_back(fields);
    }
    return d;
}

// The cases of a file as pspp-convert writes them to CSV: the names first, then one row per
// case (numbers in full, dates in their formats, system-missing as a blank).
struct TPsppCases {
    std::vector<std::vector<std::string>> Rows;
    std::string Warnings;
};

inline TPsppCases PsppCases(const TempDir& dir, const std::string& sav)
{
    const std::string out = dir.File("cases.csv");
    const TCommandResult r = Run(dir, "pspp-convert '" + sav + "' '" + out + "'");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    TPsppCases c;
    c.Warnings = r.Err;
    c.Rows = ParseCsv(ReadBytes(out));
    return c;
}

// What PSPP reads of each of several files, as pspp-convert writes it (its CSV is that of SAVE
// TRANSLATE), in one run of PSPP: PSPP's start is most of what a conversion costs. A file whose
// dictionary PSPP refuses stops the run (no CSV comes for it and the files after it), so the
// files must be ones whose dictionaries PSPP reads; damage in their cases is named in the
// warnings of the file it concerns.
inline std::vector<TPsppCases> PsppCasesOfEach(const TempDir& dir, const std::vector<std::string>& savs)
{
    std::string syntax;
    for (std::size_t i = 0; i < savs.size(); ++i)
        syntax += "NEW FILE.\nGET FILE='" + savs[i] + "'.\nSAVE TRANSLATE /OUTFILE='" +
                  dir.File("each" + std::to_string(i) + ".csv") + "' /TYPE=CSV /FIELDNAMES /REPLACE.\n";
    WriteBytes(dir.File("each.sps"), syntax);
    const TCommandResult r = Run(dir, "pspp -o '" + dir.File("each.txt") + "' '" + dir.File("each.sps") + "'");
    // PSPP's messages go to its output, apart by blank lines and wrapped: each goes whole, on one
    // line, to the file it names.
    const std::string messages = ReadBytes(dir.File("each.txt"));
    std::vector<TPsppCases> out(savs.size());
    std::size_t from = 0;
    while (from < messages.size()) {
        const std::size_t to = std::min(messages.find("\n\n", from), messages.size());
        std::string message = messages.substr(from, to - from);
        std::replace(message.begin(), message.end(), '\n', ' ');
        for (std::size_t i = 0; i < savs.size(); ++i)
            if (message.find("`" + savs[i] + "'") != std::string::npos) out[i].Warnings += message + "\n";
        from = to + 2;
    }
    for (std::size_t i = 0; i < savs.size(); ++i) {
        const std::string csv = dir.File("each" + std::to_string(i) + ".csv");
        EXPECT_TRUE(fs::exists(csv)) << savs[i] << ": " << messages << r.Err;
        out[i].Rows = ParseCsv(ReadBytes(csv));
    }
    return out;
}

}  // namespace kv::spsstest
