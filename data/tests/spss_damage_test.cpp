// Damaged and hostile files: each reproducer of a fault is read as PSPP reads it or refused with
// a message that says so, names are never shared, cases never half-read, memory stays small; the
// valid files that ReadStat alone takes for damaged ones; and the smaller faults of writing: messages that say something, zero bytes, the extreme numbers,
// links as targets, formats set before the commit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "SPSSData.h"
#include "kv_core.h"
#include "spss_calendar.h"
#include "spss_mutation.h"
#include "spss_name_files.h"
#include "spss_reader.h"
#include "spss_shapes.h"
#include "spss_test_support.h"
#include "spss_text.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::Lowest;
using spsstest::TComponentRead;
using spsstest::TempDir;
using spsstest::MessageOf;
using spsstest::ReadErrorText;
using spsstest::DamagedText;

std::string Reproducer(const std::string& name) { return std::string(KV_DAMAGED_SAV_DIR) + "/" + name; }

// A date as pspp-convert writes it (mm/dd/yyyy) from one of our date-time values.
std::string PsppDateText(double dateTime)
{
    const auto d = spsscal::CivilFromDays(static_cast<std::int64_t>(dateTime) + spsscal::DateTimeEpochDays);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", static_cast<int>(d.Month), static_cast<int>(d.Day),
                  static_cast<int>(d.Year));
    return buf;
}

double NumberOfText(const std::string& text)
{
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_EQ(res.ptr, text.data() + text.size()) << text;
    return v;
}

// Whether we read what PSPP reads: the names regardless of case (PSPP applies long names that
// ReadStat leaves), numbers by value with a blank for system-missing, texts as they stand, and
// dates by the day, where a blank is a date PSPP cannot show and we give 0.
void ExpectAsPsppReads(const TComponentRead& ours, const spsstest::TPsppCases& pspp)
{
    ASSERT_FALSE(ours.Refused) << ours.Message;
    ASSERT_FALSE(pspp.Rows.empty());
    ASSERT_EQ(pspp.Rows[0].size(), ours.Names.size());
    for (std::size_t i = 0; i < ours.Names.size(); ++i)
        EXPECT_EQ(sav::FoldName(ours.Names[i]), sav::FoldName(pspp.Rows[0][i])) << i;
    ASSERT_EQ(static_cast<std::int32_t>(pspp.Rows.size()) - 1, ours.Count);
    for (std::size_t c = 0; c + 1 < pspp.Rows.size(); ++c) {
        const auto& row = pspp.Rows[c + 1];
        ASSERT_EQ(row.size(), ours.Names.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE("case " + std::to_string(c) + ", variable " + ours.Names[i]);
            if (ours.IsString[i]) {
                EXPECT_EQ(ours.Texts[c][i], row[i]);
            } else if (ours.FormatTypes[i] == 20) {
                if (row[i] == " ") EXPECT_EQ(ours.Dates[c][i], 0.0);
                else EXPECT_EQ(PsppDateText(ours.Dates[c][i]), row[i]);
            } else {
                EXPECT_EQ(ours.Numbers[c][i], row[i] == " " ? Lowest : NumberOfText(row[i]));
            }
        }
    }
}

// ---- The reproducers -------------------------------------------------------------------------

enum class TOutcome {
    AsPspp,          // read with the values PSPP reads
    AsPsppOrDamaged, // the same, or refused as damaged: ReadStat's memory faults decide
    Refused,         // refused with the message given
    Read,            // read (PSPP itself refuses it)
};

TEST(SpssReproducers, EachIsReadAsPsppReadsItOrRefused)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    struct TCase {
        const char* File;
        TOutcome Outcome;
        const char* Message;
        // The reader answers and ends well; ReadStat's own memory faults may end it on the
        // others.
        bool ReaderEnds;
    };
    const TCase cases[] = {
        {"duplicate_names.sav", TOutcome::AsPspp, "", true},
        {"empty_name.sav", TOutcome::AsPspp, "", true},
        {"two_empty_names.sav", TOutcome::AsPspp, "", true},
        {"negative_date.sav", TOutcome::AsPspp, "", true},
        {"vls_nul_segment.sav", TOutcome::AsPsppOrDamaged, DamagedText, false},
        {"vls_nul_iconv.sav", TOutcome::AsPsppOrDamaged, DamagedText, false},
        {"vls_record_wider_than_data.sav", TOutcome::Refused, DamagedText, true},
        {"label_length_huge.sav", TOutcome::Refused, DamagedText, true},
        {"ext13_no_variables.sav", TOutcome::Refused, DamagedText, true},
        {"missing_count_int_min.sav", TOutcome::Refused, ReadErrorText, true},
        {"zlib_bomb_17k.sav", TOutcome::Read, "", true},
        {"unknown_count_cut.sav", TOutcome::Refused, ReadErrorText, true},
        {"vls_record_on_numeric.sav", TOutcome::Refused, DamagedText, true},
        {"continuation_after_numeric.sav", TOutcome::Refused, DamagedText, true},
        {"dictionary_ends_early.sav", TOutcome::Refused, DamagedText, true},
    };
    const std::size_t fdsBefore = spsstest::OpenDescriptorCount();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = Reproducer(c.File);
        const TComponentRead ours = spsstest::ReadThroughComponent(path);
        switch (c.Outcome) {
        case TOutcome::AsPspp: ExpectAsPsppReads(ours, spsstest::PsppCases(dir, path)); break;
        case TOutcome::AsPsppOrDamaged:
            if (ours.Refused) EXPECT_EQ(ours.Message, c.Message);
            else ExpectAsPsppReads(ours, spsstest::PsppCases(dir, path));
            break;
        case TOutcome::Refused:
            EXPECT_TRUE(ours.Refused);
            EXPECT_EQ(ours.Message, c.Message);
            break;
        case TOutcome::Read: EXPECT_FALSE(ours.Refused) << ours.Message; break;
        }
        // A reader that got to its end kept to a small memory and ended well.
        sav::TSavContent content;
        sav::TReaderRun run;
        sav::ParseInReader(path, SPSS_KEPT_CASES, content, &run);
        EXPECT_LT(run.PeakKilobytes, 64u * 1024u);
        if (c.ReaderEnds) {
            EXPECT_TRUE(WIFEXITED(run.WaitStatus) && WEXITSTATUS(run.WaitStatus) == 0) << run.WaitStatus;
            EXPECT_GT(run.PeakKilobytes, 0u);
        }
        EXPECT_EQ(spssOpenFileCount(), 0);
    }
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fdsBefore);
}

// The dictionary-only open of a listing meets the same files: it opens those whose dictionary
// reads, with the counts of the whole read where that succeeds too, and refuses the others
// without leaving a file or a descriptor open.
TEST(SpssReproducers, ADictionaryOnlyOpenOfEachAgreesOrFailsCleanly)
{
    const char* const files[] = {"duplicate_names.sav", "empty_name.sav", "two_empty_names.sav",
                                 "negative_date.sav", "vls_nul_segment.sav", "vls_nul_iconv.sav",
                                 "vls_record_wider_than_data.sav", "label_length_huge.sav",
                                 "ext13_no_variables.sav", "missing_count_int_min.sav", "zlib_bomb_17k.sav",
                                 "unknown_count_cut.sav", "vls_record_on_numeric.sav",
                                 "continuation_after_numeric.sav", "dictionary_ends_early.sav"};
    const std::size_t fdsBefore = spsstest::OpenDescriptorCount();
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = Reproducer(file);
        std::int32_t quick = -7, whole = -7;
        const std::int32_t q = spssOpenReadDictionary(path, quick);
        const std::int32_t w = spssOpenRead(path, whole);
        if (q != 0) {
            EXPECT_EQ(quick, -7);
        }
        if (q == 0 && w == 0) {
            std::int32_t vq = -1, vw = -2, nq = -1, nw = -2;
            EXPECT_EQ(spssGetNumberofVariables(quick, vq), 0);
            EXPECT_EQ(spssGetNumberofVariables(whole, vw), 0);
            EXPECT_EQ(vq, vw);
            EXPECT_EQ(spssGetNumberofCases(quick, nq), 0);
            EXPECT_EQ(spssGetNumberofCases(whole, nw), 0);
            EXPECT_EQ(nq, nw);
        }
        // A dictionary the whole read refuses as damaged is refused by the quick one too.
        if (w == SPSS_INVALID_FILE) {
            EXPECT_NE(q, 0);
        }
        if (q == 0) {
            EXPECT_EQ(spssCloseRead(quick), 0);
        }
        if (w == 0) {
            EXPECT_EQ(spssCloseRead(whole), 0);
        }
        EXPECT_EQ(spssOpenFileCount(), 0);
    }
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fdsBefore);
}

TEST(SpssReproducers, RepeatedAndEmptyNamesGetNamesNoVariableHas)
{
    TempDir dir;
    // The third variable of the file with A, A, C renamed VAR001 in its record: the generated
    // name must pass it by.
    std::string bytes = spsstest::ReadBytes(Reproducer("duplicate_names.sav"));
    ASSERT_EQ(bytes.substr(264, 8), "C       ");
    bytes.replace(264, 8, "VAR001  ");
    const std::string taken = dir.File("taken.sav");
    spsstest::WriteBytes(taken, bytes);
    // The third name with a tab in it, as a damaged file may hold it: no SPSS name does.
    std::string tabbed = spsstest::ReadBytes(Reproducer("duplicate_names.sav"));
    tabbed.replace(264, 8, "C  \t    ");
    const std::string withTab = dir.File("tab.sav");
    spsstest::WriteBytes(withTab, tabbed);
    struct TCase {
        std::string Path;
        std::vector<std::string> Names;
        std::string Note;
    };
    const TCase cases[] = {
        {Reproducer("duplicate_names.sav"), {"A", "VAR001", "C"},
         "Variables read under new names because their names were empty, invalid or repeated: no. 2 (A) as VAR001."},
        {taken, {"A", "VAR002", "VAR001"},
         "Variables read under new names because their names were empty, invalid or repeated: no. 2 (A) as VAR002."},
        {withTab, {"A", "VAR001", "VAR002"},
         "Variables read under new names because their names were empty, invalid or repeated: no. 2 (A) as VAR001, "
         "no. 3 (C  ?) as VAR002."},
        {Reproducer("two_empty_names.sav"), {"a", "VAR001", "VAR002"},
         "Variables read under new names because their names were empty, invalid or repeated: no. 2 (no name) as "
         "VAR001, no. 3 (no name) as VAR002."},
    };
    for (const TCase& c : cases) {
        const TComponentRead r = spsstest::ReadThroughComponent(c.Path);
        ASSERT_FALSE(r.Refused) << r.Message;
        EXPECT_EQ(r.Names, c.Names);
        EXPECT_EQ(r.RenameNote, c.Note);
        // Each name gives its own column, also through the layer's lookup by name.
        TSPSSDataFile f;
        spsstest::OpenToRead(f, c.Path);
        for (std::int32_t i = 0; i < f.Variables.Count(); ++i) {
            double handle = 0;
            ASSERT_EQ(spssGetVarHandle(f.Handle(), r.Names[static_cast<std::size_t>(i)], handle), 0);
            EXPECT_EQ(handle, f.Variables[i].VarHandle);
        }
        f.Close();
    }
    // The second A holds 0 0 1, as PSPP reads it; never the first A's 1 1 0.
    const TComponentRead r = spsstest::ReadThroughComponent(Reproducer("duplicate_names.sav"));
    EXPECT_EQ(r.Numbers, (std::vector<std::vector<double>>{{1, 0, 0}, {1, 0, 1}, {0, 1, 1}}));
    // A file whose names are all its own has no note.
    TSPSSDataFile own;
    spsstest::OpenToWrite(own, dir.File("own.sav"));
    own.CreateVariable("x", "", false, 8);
    own.CommitHeader();
    own.Close();
    EXPECT_EQ(spsstest::ReadThroughComponent(dir.File("own.sav")).RenameNote, "");
}

TEST(SpssReproducers, AFileOfMillionsOfCasesKeepsTheFirstAndCountsThemAll)
{
    const std::string path = Reproducer("zlib_bomb_17k.sav");
    sav::TSavContent content;
    sav::TReaderRun run;
    ASSERT_EQ(sav::ParseInReader(path, SPSS_KEPT_CASES, content, &run), 0);
    EXPECT_EQ(content.CaseCount, 2793472);
    EXPECT_EQ(content.Cases.size(), static_cast<std::size_t>(SPSS_KEPT_CASES));
    EXPECT_GT(run.PeakKilobytes, 0u);
    EXPECT_LT(run.PeakKilobytes, 64u * 1024u);

    TSPSSDataFile f;
    spsstest::OpenToRead(f, path);
    EXPECT_EQ(f.RecordCount(), 2793472);
    f.GotoCase(SPSS_KEPT_CASES - 1);
    EXPECT_EQ(f.CurrentCase(), SPSS_KEPT_CASES - 1);
    // A case beyond those kept is refused, never served with another case's values.
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.GotoCase(SPSS_KEPT_CASES); }), "Error reading file");
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.GotoCase(3000000); }), "Error reading file");
    f.Close();
}

TEST(SpssReproducers, ADateBefore1582ReadsAsNoDateAndLeavesTheFileReadable)
{
    const TComponentRead r = spsstest::ReadThroughComponent(Reproducer("negative_date.sav"));
    ASSERT_FALSE(r.Refused) << r.Message;
    ASSERT_EQ(r.Names, (std::vector<std::string>{"x", "d"}));
    EXPECT_EQ(r.Numbers, (std::vector<std::vector<double>>{{1, 13166064000.0}, {0, -86400.0}}));
    EXPECT_EQ(r.Dates[0][1], 36526.0);  // 1 January 2000
    EXPECT_EQ(r.Dates[1][1], 0.0);      // a day before the first day of SPSS dates
    EXPECT_EQ(r.Texts[1][1], "-86400");
}

// ---- Damaged headers -------------------------------------------------------------------------

// The header's compression bias and the floating-point record, damaged in PSPP-written files of
// each compression: a compressed file whose bias is not 100 is refused (ReadStat would read every
// number shifted by the difference, or missing for a NaN), and a record that names other values,
// or a second one, changes no value: system-missing stays system-missing, as PSPP reads it.
TEST(SpssDamagedHeaders, ABiasOtherThan100IsRefusedAndAFloatRecordChangesNoValue)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::vector<spsstest::TMutationSource> sources = spsstest::MakeMutationSources(dir);
    ASSERT_EQ(sources.size(), 3u);
    const std::string path = dir.File("damaged.sav");
    const auto put = [](std::string& bytes, std::size_t at, double v) { std::memcpy(bytes.data() + at, &v, sizeof v); };
    const std::string biasReason = "The file is damaged: its compression bias is ";
    const std::string biasEnd = " where every SPSS file has 100, so each of its numbers would be read wrong.";
    for (const spsstest::TMutationSource& source : sources) {
        SCOPED_TRACE(source.Name);
        const bool compressed = source.Layout.Compression != 0;
        // The fixture has system-missing numbers, which a damaged record would turn into others.
        std::size_t missing = 0;
        for (const auto& row : source.Original.Numbers)
            missing += static_cast<std::size_t>(std::count(row.begin(), row.end(), Lowest));
        ASSERT_GT(missing, 2u);
        std::vector<std::size_t> record;  // the offsets of the record's three values
        for (const spsstest::TSavField& f : source.Layout.Fields)
            if (f.Kind == 'd' && f.Offset > 84) record.push_back(f.Offset);
        ASSERT_EQ(record.size(), 3u);

        struct TCase {
            std::string What;
            std::string Bytes;
            std::string Reason;  // empty: read as the undamaged file
        };
        std::vector<TCase> cases;
        for (const double bias : {252.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
            std::string bytes = source.Bytes;
            put(bytes, 84, bias);
            const std::string shown = std::isnan(bias) ? "not a number" : bias == 0 ? "0" : "252";
            cases.push_back({"bias " + shown, bytes, compressed ? biasReason + shown + biasEnd : ""});
        }
        std::string replaced = source.Bytes;
        put(replaced, record[0], 1e300);
        put(replaced, record[1], -std::numeric_limits<double>::infinity());
        put(replaced, record[2], 101.0);
        cases.push_back({"record replaced", replaced, ""});
        // A second record before the end of the dictionary; in a zlib file it would move the
        // compressed blocks the header points to.
        if (source.Layout.Compression != 2) {
            const auto holding = std::find_if(source.Layout.Records.begin(), source.Layout.Records.end(),
                                              [&](const auto& r) { return r.first < record[0] && record[0] < r.second; });
            ASSERT_NE(holding, source.Layout.Records.end());
            std::string second = source.Bytes.substr(holding->first, holding->second - holding->first);
            put(second, record[0] - holding->first, 255.0);
            put(second, record[2] - holding->first, 251.0);
            std::string bytes = source.Bytes;
            bytes.insert(source.Layout.Records.back().first, second);
            cases.push_back({"second record", bytes, ""});
        }
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.What);
            spsstest::WriteBytes(path, c.Bytes);
            TSPSSDataFile component;
            const TComponentRead r = spsstest::ReadThroughComponent(path, &component);
            if (!c.Reason.empty()) {
                EXPECT_TRUE(r.Refused);
                EXPECT_EQ(r.Message, DamagedText);
                EXPECT_EQ(component.OpenFailure(), c.Reason);
                continue;
            }
            EXPECT_TRUE(r == source.Original) << r.Message;
            EXPECT_EQ(component.OpenFailure(), "");
            if (source.Layout.Compression == 1 && c.What != "bias 0")
                ExpectAsPsppReads(r, spsstest::PsppCases(dir, path));
        }
    }
}

// Each refusal carries the reader's reason, also through the layer and a listing's quick open.
TEST(SpssDamagedHeaders, EveryRefusalSaysWhy)
{
    TempDir dir;
    const std::string bytes = spsstest::ReadBytes(Reproducer("duplicate_names.sav"));
    ASSERT_GT(bytes.size(), 500u);
    struct TCase {
        const char* Name;
        std::string Content;
        std::int32_t Result;
        std::string Reason;
    };
    const std::string notASav = "The file is not an SPSS system file: it does not begin as one does (with \"$FL2\").";
    const TCase cases[] = {
        {"empty.sav", "", SPSS_INVALID_FILE, "The file is empty: it holds no SPSS system file."},
        {"text.sav", "a b c\r\n1 0 1\r\n", SPSS_INVALID_FILE, notASav},
        {"nul.sav", std::string(300, '\0'), SPSS_INVALID_FILE, notASav},
        {"header.sav", bytes.substr(0, 100), SPSS_FILE_RERROR, "The file ends early, within its header: it was cut short."},
        {"dictionary.sav", bytes.substr(0, 300), SPSS_FILE_DAMAGED,
         "The file ends early, within its dictionary (the description of its variables): it was cut short."},
        {"folder.sav", "", SPSS_INVALID_FILE, "This is no regular file but a folder, device or pipe: no SPSS system file."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.File(c.Name);
        if (std::string(c.Name) == "folder.sav") std::filesystem::create_directory(path);
        else spsstest::WriteBytes(path, c.Content);
        for (const bool quick : {false, true}) {
            std::int32_t handle = -7;
            EXPECT_EQ(quick ? spssOpenReadDictionary(path, handle) : spssOpenRead(path, handle), c.Result);
            std::string reason = "x";
            EXPECT_EQ(spssGetOpenFailure(path, reason), SPSS_OK);
            EXPECT_EQ(reason, c.Reason) << quick;
            // The reason belongs to that file only.
            EXPECT_EQ(spssGetOpenFailure(path + "x", reason), SPSS_OK);
            EXPECT_EQ(reason, "");
        }
        TSPSSDataFile f;
        EXPECT_TRUE(spsstest::ReadThroughComponent(path, &f).Refused);
        EXPECT_EQ(f.OpenFailure(), c.Reason);
    }
    // A file read well has no reason; a missing one says so in the component's words.
    TSPSSDataFile f;
    EXPECT_FALSE(spsstest::ReadThroughComponent(Reproducer("duplicate_names.sav"), &f).Refused);
    EXPECT_EQ(f.OpenFailure(), "");
    const std::string missing = dir.File("none.sav");
    EXPECT_TRUE(spsstest::ReadThroughComponent(missing, &f).Refused);
    EXPECT_EQ(f.OpenFailure(), "The file '" + missing + "', to be opened for reading, does not exist.");
}

// ---- Case layouts ----------------------------------------------------------------------------

// PSPP writes the sources of the layout tests in one run: 200 cases of eight value positions
// (x, the string s of three, i, m with missing values, y, z), so that a compressed case fills one
// block of codes and its raw values, in each compression; and eight numeric variables I1..I8 of
// two cases, and a very long string between two numbers, compressed.
struct TLayoutSources {
    std::string Cases[3];  // uncompressed, bytecode, zlib
    std::string Numbers;
    std::string LongString;
};

TLayoutSources MakeLayoutSources(const TempDir& dir)
{
    const char* const options[] = {"/UNCOMPRESSED", "/COMPRESSED", "/ZCOMPRESSED"};
    std::string syntax = std::string("DATA LIST LIST ") + spsstest::LayoutVariables + ".\nBEGIN DATA\n" +
                         spsstest::LayoutCaseLines(200) + "END DATA.\n";
    for (int k = 0; k < 3; ++k)
        syntax += "SAVE OUTFILE='" + dir.File("cases" + std::to_string(k) + ".sav") + "' " + options[k] + ".\n";
    syntax += "DATA LIST LIST /I1 TO I8 (F1.0).\nBEGIN DATA\n1 0 1 0 1 0 1 1\n0 1 1 0 0 1 1 0\nEND DATA.\n"
              "SAVE OUTFILE='" + dir.File("numbers.sav") + "' /COMPRESSED.\n"
              "DATA LIST LIST /id (F2.0) long (A300) after (F1.0).\nBEGIN DATA\n1 '" + std::string(200, 'a') +
              "' 0\n2 short 1\nEND DATA.\nSAVE OUTFILE='" + dir.File("long.sav") + "' /COMPRESSED.\n";
    spsstest::RunPsppSyntax(dir, syntax);
    TLayoutSources s;
    for (int k = 0; k < 3; ++k) s.Cases[k] = spsstest::ReadBytes(dir.File("cases" + std::to_string(k) + ".sav"));
    s.Numbers = spsstest::ReadBytes(dir.File("numbers.sav"));
    s.LongString = spsstest::ReadBytes(dir.File("long.sav"));
    return s;
}

// A very-long-string record with one entry.
std::string LongStringRecord(const std::string& name, int width)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", width);
    return spsstest::VeryLongStringRecord(name + "=" + digits + std::string("\0\t", 2));
}

// How a damaged layout must be read.
enum class TLayoutOutcome {
    Refused,  // refused with the reason given
    AsPspp,   // PSPP decides: where it says the file ends in a partial case, refused as cut short
              // with the reason given; else read as PSPP reads it
    CutShort, // refused with one of the reasons of a file that ends early
};

struct TLayoutCase {
    std::string What;
    std::string Bytes;
    TLayoutOutcome Outcome = TLayoutOutcome::Refused;
    std::string Reason;
};

const char* const CutInsideACaseReason = "The file ends inside a case: it was cut short, or not written to its end.";

// A header that gives no case count (-1), with the file cut by so many bytes: the cuts of every
// size reach inside the last case or those before it; one cut leaves the whole cases before the
// last, one the whole file.
void AddCountlessCuts(const TLayoutSources& sources, std::vector<TLayoutCase>& cases)
{
    const char* const names[] = {"uncompressed", "bytecode", "zlib"};
    for (int k = 0; k < 3; ++k) {
        std::string countless = sources.Cases[k];
        spsstest::PutInt32(countless, 80, -1);
        const spsstest::TSavLayout layout = spsstest::LayoutOf(countless);
        ASSERT_TRUE(layout.Ok);
        ASSERT_EQ(layout.CaseSlots, 8);
        const TLayoutOutcome cut = k == 2 ? TLayoutOutcome::CutShort : TLayoutOutcome::AsPspp;
        for (const std::size_t bytes : {1, 3, 8, 9, 17, 100, 400})
            cases.push_back({std::string(names[k]) + " without a count, cut by " + std::to_string(bytes),
                             countless.substr(0, countless.size() - bytes), cut, CutInsideACaseReason});
        cases.push_back({std::string(names[k]) + " without a count, whole", countless, TLayoutOutcome::AsPspp, ""});
        if (k == 2) continue;
        const std::size_t lastCaseStart =
            k == 0 ? countless.size() - 8 * 8 : layout.CaseEnds.at(layout.CaseEnds.size() - 2);
        cases.push_back({std::string(names[k]) + " without a count, cut before the last case",
                         countless.substr(0, lastCaseStart), TLayoutOutcome::AsPspp, CutInsideACaseReason});
    }
}

// A very-long-string record that names the numeric I1, I4 or I8 with a width of one segment or
// more; and the record of a genuine very long string with widths its segments do not hold.
void AddLongStringRecords(const TLayoutSources& sources, std::vector<TLayoutCase>& cases)
{
    const spsstest::TSavLayout numbers = spsstest::LayoutOf(sources.Numbers);
    ASSERT_TRUE(numbers.Ok);
    const std::size_t end = numbers.Records.back().first;  // the dictionary's end record
    for (const char* name : {"I1", "I4", "I8"}) {
        for (const int width : {255, 256, 1000}) {
            std::string bytes = sources.Numbers;
            bytes.insert(end, LongStringRecord(name, width));
            cases.push_back({std::string(name) + " named with " + std::to_string(width), bytes, TLayoutOutcome::Refused,
                             "The file is damaged: its record of very long strings gives the numeric variable " +
                                 std::string(name) + " the width " + std::to_string(width) +
                                 ", so its variables would be read merged and moved."});
        }
    }
    const std::size_t entry = sources.LongString.find("LONG=00300");
    ASSERT_NE(entry, std::string::npos);
    cases.push_back({"a genuine very long string", sources.LongString, TLayoutOutcome::AsPspp, ""});
    for (const char* width : {"01000", "00255", "00600"}) {
        std::string bytes = sources.LongString;
        bytes.replace(entry + 5, 5, width);
        cases.push_back({std::string("the very long string given ") + width, bytes, TLayoutOutcome::Refused,
                         "The file is damaged: its record of very long strings gives LONG the width " +
                             std::to_string(std::stoi(width)) + ", which the variables that follow it do not hold."});
    }
}

// The dictionary's end record moved before each variable record of I1..I8; a continuation record
// in place of each; and a string without its continuation records, or of a width none has.
void AddVariableRecordFaults(const TLayoutSources& sources, std::vector<TLayoutCase>& cases)
{
    const spsstest::TSavLayout numbers = spsstest::LayoutOf(sources.Numbers);
    ASSERT_TRUE(numbers.Ok);
    ASSERT_EQ(numbers.VariableSlot.size(), 8u);
    const auto [endStart, endEnd] = numbers.Records.back();
    const std::string endRecord = sources.Numbers.substr(endStart, endEnd - endStart);
    for (std::size_t v = 0; v < 8; ++v) {
        std::string moved = sources.Numbers;
        moved.erase(endStart, endEnd - endStart);
        moved.insert(numbers.Records[v].first, endRecord);
        cases.push_back({"the end before variable " + std::to_string(v + 1), moved, TLayoutOutcome::Refused,
                         "The file is damaged: its header gives each case 8 value positions, but its variables take " +
                             std::to_string(v) + ", so its values would be read out of place."});
        std::string continued = sources.Numbers;
        spsstest::PutInt32(continued, numbers.Records[v].first + 4, -1);
        const std::string record = "The file is damaged: its variable record no. " + std::to_string(v + 1);
        cases.push_back({"a continuation for variable " + std::to_string(v + 1), continued, TLayoutOutcome::Refused,
                         v == 0 ? record + " continues a string, but no string before it needs one."
                                : record + " continues a string, but follows the numeric variable I" +
                                      std::to_string(v) + "."});
    }
    // s (A24) is the second variable record of the case sources, its two continuations the next.
    const spsstest::TSavLayout layout = spsstest::LayoutOf(sources.Cases[0]);
    ASSERT_TRUE(layout.Ok);
    std::string lacking = sources.Cases[0];
    spsstest::PutInt32(lacking, layout.Records[2].first + 4, 0);
    cases.push_back({"a string without its continuations", lacking, TLayoutOutcome::Refused,
                     "The file is damaged: its string variable S (width 24) lacks continuation records that its width "
                     "needs."});
    std::string wide = sources.Cases[0];
    spsstest::PutInt32(wide, layout.Records[1].first + 4, 300);
    cases.push_back({"a string of width 300", wide, TLayoutOutcome::Refused,
                     "The file is damaged: its variable record no. 2 gives the width 300, which no variable has."});
}

// Formats that do not fit their variables: a string format on a number made ReadStat read the
// number's bytes as a text, and a string's format of another width cut its values. PSPP puts
// formats of their own in their place and reads the values whole.
void AddUnfitFormats(const TLayoutSources& sources, std::vector<TLayoutCase>& cases)
{
    const auto format = [](int type, int width) { return (type << 16) | (width << 8); };
    const spsstest::TSavLayout numbers = spsstest::LayoutOf(sources.Numbers);
    const spsstest::TSavLayout layout = spsstest::LayoutOf(sources.Cases[0]);
    ASSERT_TRUE(numbers.Ok && layout.Ok);
    std::string printA = sources.Numbers;
    spsstest::PutInt32(printA, numbers.Records[1].first + 16, format(1, 8));
    cases.push_back({"a number printed as A8", printA, TLayoutOutcome::AsPspp, ""});
    std::string writeA = sources.Cases[0];
    spsstest::PutInt32(writeA, layout.Records[0].first + 20, format(1, 8));
    cases.push_back({"a number written as A8", writeA, TLayoutOutcome::AsPspp, ""});
    std::string halfWidth = sources.Cases[0];
    spsstest::PutInt32(halfWidth, layout.Records[1].first + 16, format(2, 24));
    cases.push_back({"a string of 24 printed as AHEX24", halfWidth, TLayoutOutcome::AsPspp, ""});
}

void AddCompressionCodes(const TLayoutSources& sources, std::vector<TLayoutCase>& cases)
{
    const std::pair<int, std::int32_t> codes[] = {{0, 5}, {1, 5}, {2, 5}, {0, 2}, {2, 1}};
    for (const auto& [source, code] : codes) {
        std::string bytes = sources.Cases[source];
        spsstest::PutInt32(bytes, 72, code);
        cases.push_back({"compression code " + std::to_string(code) + " in source " + std::to_string(source), bytes,
                         TLayoutOutcome::Refused,
                         "The file is damaged: its header gives the compression code " + std::to_string(code) +
                             (source == 2 ? ", where a file that begins with \"$FL3\" has 2."
                                          : ", where a file that begins with \"$FL2\" has 0 or 1.")});
    }
}

// Files whose cases would be read with values lost or moved: a header without a case count over a
// file that ends inside a case, very-long-string records that name numeric variables or widths
// the variables do not hold, dictionaries that do not fill the header's case size or continue a
// numeric variable, formats that do not fit their variables, an unknown compression code. Each
// is refused with its reason, also by a listing's quick open, or read exactly as PSPP reads it;
// the valid neighbours are read as PSPP reads them.
TEST(SpssCaseLayouts, EachIsRefusedWithItsReasonOrReadAsPsppReadsIt)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const TLayoutSources sources = MakeLayoutSources(dir);
    std::vector<TLayoutCase> cases;
    // A listing's quick open shares the checks: the first case of each family and every file read
    // are opened that way too.
    std::set<std::size_t> quick;
    quick.insert(cases.size());
    ASSERT_NO_FATAL_FAILURE(AddCountlessCuts(sources, cases));
    quick.insert(cases.size());
    ASSERT_NO_FATAL_FAILURE(AddLongStringRecords(sources, cases));
    quick.insert(cases.size());
    ASSERT_NO_FATAL_FAILURE(AddVariableRecordFaults(sources, cases));
    ASSERT_NO_FATAL_FAILURE(AddUnfitFormats(sources, cases));
    quick.insert(cases.size());
    AddCompressionCodes(sources, cases);
    std::vector<std::string> paths, asked;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(dir.File("layout" + std::to_string(i) + ".sav"));
        spsstest::WriteBytes(paths.back(), cases[i].Bytes);
        if (cases[i].Outcome == TLayoutOutcome::AsPspp) asked.push_back(paths.back());
    }
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, asked);
    const std::string cutReasons[] = {
        CutInsideACaseReason, "The file ends early: it was cut short, or not written to its end.",
        "The file ends early, within its dictionary (the description of its variables): it was cut short."};
    std::size_t nextAsked = 0, readAsPspp = 0, refusedAsCut = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TLayoutCase& c = cases[i];
        SCOPED_TRACE(c.What);
        TSPSSDataFile component;
        const TComponentRead ours = spsstest::ReadThroughComponent(paths[i], &component);
        // The quick open: its result, and its reason on failure.
        auto quickOpen = [&](std::string& reason) {
            std::int32_t handle = -1;
            const std::int32_t q = spssOpenReadDictionary(paths[i], handle);
            if (q == SPSS_OK) spssCloseRead(handle);
            spssGetOpenFailure(paths[i], reason);
            return q;
        };
        std::string quickReason;
        if (c.Outcome == TLayoutOutcome::AsPspp) {
            const spsstest::TPsppCases& theirs = pspp.at(nextAsked++);
            if (!spsstest::PsppFindsAPartialCase(theirs.Warnings)) {
                ++readAsPspp;
                ExpectAsPsppReads(ours, theirs);
                EXPECT_EQ(quickOpen(quickReason), SPSS_OK) << quickReason;
                continue;
            }
            ++refusedAsCut;
        }
        if (!ours.Refused) {
            ADD_FAILURE() << "read with " << ours.Count << " cases of " << ours.Names.size() << " variables";
            continue;
        }
        EXPECT_EQ(ours.Message, c.Outcome == TLayoutOutcome::Refused ? DamagedText : ReadErrorText);
        if (c.Outcome == TLayoutOutcome::CutShort)
            EXPECT_NE(std::find(std::begin(cutReasons), std::end(cutReasons), component.OpenFailure()),
                      std::end(cutReasons))
                << component.OpenFailure();
        else
            EXPECT_EQ(component.OpenFailure(), c.Reason);
        if (quick.count(i) != 0) {
            EXPECT_NE(quickOpen(quickReason), SPSS_OK);
            EXPECT_EQ(quickReason, component.OpenFailure());
        }
    }
    // Both ways are taken: the cuts inside cases are refused, the whole cases read.
    EXPECT_EQ(readAsPspp, 9u);
    EXPECT_EQ(refusedAsCut, 14u);
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- Valid files that ReadStat alone does not read ------------------------------------------

// The files PSPP writes once for every test of this section (per process), in one run: the corner
// files and the files of the dictionary shapes.
struct TCornerRun {
    std::vector<spsstest::TShapeFile> Shapes;
    spsstest::TPsppCornerFiles Files;
    spsstest::TNameCornerFiles NameFiles;
};

const TCornerRun& CornerRun()
{
    static const TempDir dir;
    static const TCornerRun run = [] {
        TCornerRun r;
        r.Shapes = spsstest::ShapeTestFiles(dir);
        std::string shapes;
        for (const spsstest::TShapeFile& f : r.Shapes) shapes += spsstest::ShapeSyntax(f);
        r.NameFiles = spsstest::NameCornerFiles(dir);
        r.Files = spsstest::WritePsppCornerFiles(dir, shapes + r.NameFiles.Syntax);
        for (const spsstest::TShapeFile& f : r.Shapes)
            if (!f.Source.empty())
                spsstest::WriteBytes(f.Path, spsstest::WithOneLengthMissingValues(spsstest::ReadBytes(f.Source)));
        return r;
    }();
    return run;
}

const spsstest::TPsppCornerFiles& CornerFiles() { return CornerRun().Files; }

// Whether the quick open of a listing takes the file as the whole read does.
bool QuickOpenReads(const std::string& path)
{
    std::int32_t handle = -1;
    const std::int32_t result = spssOpenReadDictionary(path, handle);
    if (result == SPSS_OK) spssCloseRead(handle);
    return result == SPSS_OK;
}

// Texts are read in the character set the file names, as PSPP reads them: by its encoding record
// (GBK, CP949 and ISO-8859-1, whose codes ReadStat knows by no name, and Big5, to which PSPP gives
// the code 2 that ReadStat takes for windows-1252; the codes 0, 4, 912 and 915 beside such a
// record), else by the code page of its code. Every such variant holds the bytes of the file PSPP
// wrote and is read as PSPP reads that file, label included. Only a file that names no set that
// can be read is refused, with the code it gives; one in a set that does not agree with ASCII
// says so.
TEST(SpssCornerFiles, TextsAreReadInTheCharacterSetTheFileNames)
{
    KV_REQUIRE_PSPP();
    const spsstest::TPsppCornerFiles& files = CornerFiles();
    std::vector<std::string> written;
    for (const spsstest::TCharsetFile& c : files.Charsets) written.push_back(c.Path);
    TempDir dir;
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, written);
    const std::string refusal = "The file names a character set for its texts that cannot be read (character code ";
    for (std::size_t k = 0; k < files.Charsets.size(); ++k) {
        const spsstest::TCharsetFile& c = files.Charsets[k];
        const std::string bytes = spsstest::ReadBytes(c.Path);
        struct TVariant {
            std::string What;
            std::string Bytes;
            std::string Reason;  // empty: read as PSPP reads the file it was made from
        };
        std::vector<TVariant> variants = {
            {"as PSPP wrote it", bytes, ""},
            {"code 0", spsstest::WithCharset(bytes, 0, c.Encoding), ""},
            {"code 4", spsstest::WithCharset(bytes, 4, c.Encoding), ""},
            {"code 912", spsstest::WithCharset(bytes, 912, c.Encoding), ""},
            {"code 915", spsstest::WithCharset(bytes, 915, c.Encoding), ""},
            {"code 0 without a record", spsstest::WithCharset(bytes, 0, ""), refusal + "0)."},
            {"a record no one knows", spsstest::WithCharset(bytes, 54321, "X-NONE"), refusal + "54321, \"X-NONE\")."},
        };
        const std::map<std::string, std::int32_t> codes = {{"GBK", 936}, {"CP949", 949}, {"ISO-8859-1", 819}};
        if (const auto code = codes.find(c.Encoding); code != codes.end())
            variants.push_back({"its code without a record", spsstest::WithCharset(bytes, code->second, ""), ""});
        for (const TVariant& v : variants) {
            SCOPED_TRACE(c.Encoding + ", " + v.What);
            const std::string path = dir.File("variant.sav");
            spsstest::WriteBytes(path, v.Bytes);
            TSPSSDataFile component;
            const TComponentRead ours = spsstest::ReadThroughComponent(path, &component);
            if (!v.Reason.empty()) {
                EXPECT_TRUE(ours.Refused);
                EXPECT_EQ(ours.Message, DamagedText);
                EXPECT_EQ(component.OpenFailure(), v.Reason);
                EXPECT_FALSE(QuickOpenReads(path));
                continue;
            }
            ExpectAsPsppReads(ours, pspp[k]);
            ASSERT_EQ(component.Variables.Count(), 6);
            EXPECT_EQ(component.Variables[0].Name, c.Item);
            EXPECT_EQ(component.Variables[0].VarLabel, c.ItemLabel);
            EXPECT_EQ(ours.Texts.at(1).at(4), c.Texts[1]);
            EXPECT_TRUE(QuickOpenReads(path));
        }
    }
    TSPSSDataFile component;
    EXPECT_TRUE(spsstest::ReadThroughComponent(files.Ebcdic, &component).Refused);
    EXPECT_EQ(component.OpenFailure(), "The file is in the character set IBM037, in which its dictionary cannot be "
                                       "read: only character sets that agree with ASCII can be.");
}

// ReadStat refuses a header whose creation date and time are not "dd Mmm yy" and "hh:mm:ss" with
// English months, as SPSS in other languages and other writers give them; nothing here uses them,
// and the file reads as PSPP reads it.
TEST(SpssCornerFiles, ACreationStampOfAnyFormIsNoReasonToRefuse)
{
    KV_REQUIRE_PSPP();
    const std::string bytes = spsstest::ReadBytes(CornerFiles().Charsets.at(0).Path);
    TempDir dir;
    const std::pair<std::string, std::string> stamps[] = {
        {"14 Dez 26", "08:51:51"}, {"01 mai 26", "08:51:51"}, {" 1 Jan 26", " 8:51:51"},
        {"         ", "        "}, {"14.12.26 ", "08.51.51"}, {std::string(9, '\0'), std::string(8, '\xff')},
        {"14 Dec 26", "08:51:51"},
    };
    std::vector<std::string> paths;
    for (const auto& [date, time] : stamps) {
        std::string stamped = bytes;
        stamped.replace(92, 9, date);
        stamped.replace(101, 8, time);
        paths.push_back(dir.File("stamp" + std::to_string(paths.size()) + ".sav"));
        spsstest::WriteBytes(paths.back(), stamped);
    }
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE("\"" + stamps[i].first + "\", \"" + stamps[i].second + "\"");
        ExpectAsPsppReads(spsstest::ReadThroughComponent(paths[i]), pspp[i]);
        EXPECT_TRUE(QuickOpenReads(paths[i]));
    }
}

// SPSS 13 counted a very long string by its first 255 bytes in the header's case size, so fewer
// positions than its variables take; PSPP takes the variable records of such a file, and so do
// we. A header that counts more (a variable record lost), or one of another version that disagrees
// with its variables, is still refused: the values would be read out of place.
TEST(SpssCornerFiles, SpssThirteensCaseSizeIsNoReasonToRefuse)
{
    KV_REQUIRE_PSPP();
    const std::string bytes = spsstest::ReadBytes(CornerFiles().LongString);
    TempDir dir;
    struct TCase {
        std::int32_t Major;
        std::int32_t CaseSize;
        bool Read;
    };
    // The variables take 43 value positions: 4 numbers, 32 + 6 for the string of 300, 1 number.
    const TCase cases[] = {{13, 37, true}, {13, 42, true},  {13, 43, true}, {13, 44, false},
                           {12, 37, false}, {14, 37, false}, {1, 44, false}};
    std::vector<std::string> paths;
    for (const TCase& c : cases) {
        paths.push_back(dir.File("v" + std::to_string(c.Major) + "_" + std::to_string(c.CaseSize) + ".sav"));
        spsstest::WriteBytes(paths.back(), spsstest::WithVersionAndCaseSize(bytes, c.Major, c.CaseSize));
    }
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE("version " + std::to_string(c.Major) + ", case size " + std::to_string(c.CaseSize));
        TSPSSDataFile component;
        const TComponentRead ours = spsstest::ReadThroughComponent(paths[i], &component);
        EXPECT_EQ(QuickOpenReads(paths[i]), c.Read);
        if (c.Read) {
            ExpectAsPsppReads(ours, pspp[i]);
            EXPECT_EQ(ours.Texts.at(0).at(4), std::string(200, 'L'));
            continue;
        }
        EXPECT_TRUE(ours.Refused);
        EXPECT_EQ(component.OpenFailure(), "The file is damaged: its header gives each case " +
                                               std::to_string(c.CaseSize) +
                                               " value positions, but its variables take 43, so its values would be "
                                               "read out of place.");
    }
}

// PSPP writes the zlib data of a file without cases as one empty block, which ReadStat cannot
// unpack: such a file reads as the uncompressed one does, also with no case count in its header;
// a header that counts cases the data do not hold still says so.
TEST(SpssCornerFiles, AZlibFileWithoutCasesReadsAsAnUncompressedOne)
{
    KV_REQUIRE_PSPP();
    const spsstest::TPsppCornerFiles& files = CornerFiles();
    const TComponentRead plain = spsstest::ReadThroughComponent(files.UncompressedEmpty);
    ASSERT_FALSE(plain.Refused) << plain.Message;
    ASSERT_EQ(plain.Count, 0);
    const std::string bytes = spsstest::ReadBytes(files.ZlibEmpty);
    TempDir dir;
    std::string countless = bytes, counted = bytes;
    spsstest::PutInt32(countless, 80, -1);
    spsstest::PutInt32(counted, 80, 2);
    const std::pair<std::string, std::string> readable[] = {{"as PSPP wrote it", bytes}, {"without a count", countless}};
    std::vector<std::string> paths;
    for (const auto& [what, content] : readable) {
        paths.push_back(dir.File(std::to_string(paths.size()) + ".sav"));
        spsstest::WriteBytes(paths.back(), content);
    }
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(readable[i].first);
        const TComponentRead ours = spsstest::ReadThroughComponent(paths[i]);
        EXPECT_EQ(ours, plain);
        ExpectAsPsppReads(ours, pspp[i]);
        EXPECT_TRUE(QuickOpenReads(paths[i]));
    }
    const std::string path = dir.File("counted.sav");
    spsstest::WriteBytes(path, counted);
    TSPSSDataFile component;
    EXPECT_TRUE(spsstest::ReadThroughComponent(path, &component).Refused);
    EXPECT_EQ(component.OpenFailure(), "The file holds 0 cases where its header says 2: it was cut short or is damaged.");
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- Files read as PSPP reads them ----------------------------------------------------------

// The bytes with the first appearance of a text replaced by another of the same length.
std::string WithBytesReplaced(std::string bytes, const std::string& from, const std::string& to)
{
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(from.size(), to.size());
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

// The bytes with an extension record of the subtype and the data (units of one byte) put before
// the dictionary's end; only for files whose cases are not zlib-compressed.
std::string WithRecordBeforeTheEnd(std::string bytes, std::int32_t subtype, const std::string& data)
{
    const spsstest::TSavLayout layout = spsstest::LayoutOf(bytes);
    EXPECT_TRUE(layout.Ok);
    const std::int32_t head[4] = {7, subtype, 1, static_cast<std::int32_t>(data.size())};
    const std::string record = std::string(reinterpret_cast<const char*>(head), sizeof head) + data;
    if (layout.Ok) bytes.insert(layout.Records.back().first, record);
    return bytes;
}

// The bytes without the first extension record of the subtype; only for files whose cases are
// not zlib-compressed.
std::string WithoutRecord(std::string bytes, std::int32_t subtype, std::int32_t unitSize)
{
    const std::size_t at = spsstest::ExtensionRecordAt(bytes, subtype, unitSize);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return bytes;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data() + at + 12, sizeof count);
    bytes.erase(at, 16 + static_cast<std::size_t>(unitSize) * static_cast<std::size_t>(count));
    return bytes;
}

// Where the variable record of the short name begins.
std::size_t VariableRecordOf(const std::string& bytes, std::string name)
{
    name.resize(8, ' ');
    const std::size_t at = bytes.find(name, 176);
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? 0 : at - 24;
}

std::int64_t Int64At(const std::string& bytes, std::size_t at)
{
    std::int64_t v = 0;
    if (at + 8 <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// A row of the reading of files as PSPP reads them: a valid file PSPP reads, which must be read
// with PSPP's names and values, or a damaged one, which must be refused with its reason.
struct TPsppReadingRow {
    std::string Row;
    std::string Bytes;
    std::string Reason;          // empty: read as PSPP reads it
    std::string Label;           // where given, the first variable's label
    std::vector<std::string> Names;  // where given, the names
};

TPsppReadingRow ReadAsPspp(std::string row, std::string bytes, std::string label = {},
                           std::vector<std::string> names = {})
{
    return {std::move(row), std::move(bytes), "", std::move(label), std::move(names)};
}

TPsppReadingRow Refused(std::string row, std::string bytes, std::string reason)
{
    return {std::move(row), std::move(bytes), std::move(reason), "", {}};
}

// The bytes of a zlib-compressed file whose cases, unpacked, the function changes: packed anew
// into one block, with the index written anew.
std::string WithZlibCasesChanged(const std::string& bytes, void (*change)(std::string& unpacked))
{
    const std::size_t data = spsstest::LayoutOf(bytes).DataStart;
    const auto index = static_cast<std::size_t>(Int64At(bytes, data + 8));
    const auto blocks = static_cast<std::size_t>((Int64At(bytes, data + 16) - 24) / 24);
    std::string unpacked;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t entry = index + 24 + 24 * k;
        const auto at = static_cast<std::size_t>(Int64At(bytes, entry + 8));
        std::int32_t size = 0, packed = 0;
        std::memcpy(&size, bytes.data() + entry + 16, 4);
        std::memcpy(&packed, bytes.data() + entry + 20, 4);
        std::string block(static_cast<std::size_t>(size), '\0');
        uLongf got = block.size();
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(block.data()), &got,
                             reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uLong>(packed)),
                  Z_OK);
        unpacked += block;
    }
    change(unpacked);
    std::string packed(compressBound(unpacked.size()), '\0');
    uLongf packedSize = packed.size();
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(unpacked.data()), unpacked.size()),
              Z_OK);
    packed.resize(packedSize);
    const auto put64 = [](std::string& b, std::int64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); };
    const auto put32 = [](std::string& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    std::string out = bytes.substr(0, data);
    const auto newIndex = static_cast<std::int64_t>(data + 24 + packed.size());
    put64(out, static_cast<std::int64_t>(data));
    put64(out, newIndex);
    put64(out, 48);
    out += packed;
    out += bytes.substr(index, 24);  // bias, zero, block size
    out.replace(out.size() - 4, 4, std::string("\x01\x00\x00\x00", 4));
    put64(out, Int64At(bytes, index + 24));
    put64(out, static_cast<std::int64_t>(data + 24));
    put32(out, static_cast<std::int32_t>(unpacked.size()));
    put32(out, static_cast<std::int32_t>(packed.size()));
    return out;
}

// Names, texts and character sets (the valid files that were refused or read wrong).
void AddReadingOfTexts(const spsstest::TPsppCornerFiles& files, std::vector<TPsppReadingRow>& rows)
{
    for (const spsstest::TNamesFile& n : files.Names) {
        std::string names;
        for (const std::string& name : n.Names) names += " " + name;
        rows.push_back(ReadAsPspp("names in " + n.Encoding + ":" + names, spsstest::ReadBytes(n.Path), "", n.Names));
    }
    const std::string marked = spsstest::ReadBytes(files.Marked);
    const std::pair<std::string, std::string> texts[] = {
        {"a string cell", "cell"}, {"a label", "label"}, {"a document", "note"}, {"the file label", "file"}};
    for (const auto& [where, text] : texts)
        rows.push_back(ReadAsPspp("a byte no character of the set in " + where,
                                  WithBytesReplaced(marked, text + "#", text + "\xFF"),
                                  text == "label" ? "label?" : "label#"));
    rows.push_back(ReadAsPspp("long strings' value labels that PSPP writes in UTF-8",
                              spsstest::ReadBytes(files.LongStringLabels), "", {"x", "s"}));
    const std::string ascii = spsstest::ReadBytes(files.Ascii);
    for (const std::int32_t code : {0, 4, 10000})
        rows.push_back(ReadAsPspp("ASCII texts, character code " + std::to_string(code) + " without an encoding record",
                                  spsstest::WithCharset(ascii, code, ""), "Item label"));
    // The sets of the codes 4 and 10000, as PSPP takes them: Shift_JIS and Mac Roman.
    const spsstest::TNamesFile& sjis = files.Names.at(2);
    rows.push_back(ReadAsPspp("Shift_JIS names, character code 4 without an encoding record",
                              spsstest::WithCharset(spsstest::ReadBytes(sjis.Path), 4, ""), "", sjis.Names));
    // Names that ReadStat is handed stand-ins for are still names outside ASCII where no set is named.
    rows.push_back(Refused("CP932 names, character code 0 without an encoding record",
                           spsstest::WithCharset(spsstest::ReadBytes(files.Names.at(3).Path), 0, ""),
                           "The file names a character set for its texts that cannot be read (character code 0)."));
    rows.push_back(ReadAsPspp("Mac Roman texts, character code 10000 without an encoding record",
                              spsstest::WithCharset(spsstest::ReadBytes(files.MacRoman.Path), 10000, ""),
                              files.MacRoman.ItemLabel, {files.MacRoman.Item, "txt"}));
    for (const std::int32_t subtype : {5, 7, 10, 21, 24})
        rows.push_back(ReadAsPspp("an empty extension record of subtype " + std::to_string(subtype),
                                  WithRecordBeforeTheEnd(ascii, subtype, ""), "Item label"));
    for (const spsstest::TCharsetFile& c : files.HeldBack)
        rows.push_back(ReadAsPspp("texts in " + c.Encoding, spsstest::ReadBytes(c.Path), c.ItemLabel, {c.Item, "txt"}));
    const spsstest::TCharsetFile& latin1 = files.Charsets.at(2);
    rows.push_back(ReadAsPspp("a second encoding record naming UTF-8",
                              WithRecordBeforeTheEnd(spsstest::ReadBytes(latin1.Path), 20, "UTF-8"), latin1.ItemLabel));
    const spsstest::TCharsetFile& gbk = files.Charsets.at(0);
    rows.push_back(ReadAsPspp("an encoding record without an integer record",
                              WithoutRecord(spsstest::ReadBytes(gbk.Path), 3, 4), gbk.ItemLabel));
    for (const char* set : {"IBM037", "UTF-16LE"})
        rows.push_back(Refused(std::string("ASCII texts in a file whose encoding record names ") + set,
                               spsstest::WithCharset(ascii, 65001, set),
                               std::string("The file is in the character set ") + set +
                                   ", in which its dictionary cannot be read: only character sets that agree with ASCII "
                                   "can be."));
    std::string umlauts = spsstest::ReadBytes(files.Umlauts);
    const spsstest::TSavLayout layout = spsstest::LayoutOf(umlauts);
    ASSERT_TRUE(layout.Ok);
    umlauts[layout.DataStart + 12] = 'Z';  // in the padding of s (A10) of the first case
    rows.push_back(ReadAsPspp("a multibyte string with a byte in its padding", umlauts, "", {"s", "n"}));
    // Old writers name no set at all: such a file is read as UTF-8, as PSPP reads it here.
    rows.push_back(ReadAsPspp("UTF-8 texts in a file without an integer record or an encoding record",
                              WithoutRecord(WithoutRecord(spsstest::ReadBytes(files.Umlauts), 3, 4), 20, 1), "",
                              {"s", "n"}));
    rows.push_back(ReadAsPspp("a string with a zero byte inside, in UTF-8",
                              WithBytesReplaced(ascii, "first text", std::string("fir\0t text", 10)), "Item label"));
    // PSPP writes the short name STRASSEN and the key STRASSENN, which names no variable: PSPP
    // passes the key by and reads the variable as STRASSEN.
    rows.push_back(ReadAsPspp("straßenname in Latin-1, its key in the long-name record naming no variable",
                              spsstest::ReadBytes(files.Eszett), "", {"STRASSEN", "x"}));
    // A number's code in a string's value position: PSPP ends the string there.
    const std::string blank = spsstest::ReadBytes(files.BlankInside);
    const std::size_t codes = spsstest::LayoutOf(blank).DataStart;
    ASSERT_EQ(blank.substr(codes, 4), "\x65\xFD\xFE\xFD");  // n = 1; s: "a", blanks, "b"
    for (const int code : {101, 1, 255}) {
        std::string numbered = blank;
        numbered[codes + 2] = static_cast<char>(code);
        rows.push_back(ReadAsPspp("the number's code " + std::to_string(code) + " in a string's blank value position",
                                  numbered, "", {"n", "s"}));
    }
    // The same in zlib-compressed cases.
    const std::string blankZlib = spsstest::ReadBytes(files.BlankInsideZlib);
    rows.push_back(ReadAsPspp("the number's code 101 in a string of zlib-compressed cases",
                              WithZlibCasesChanged(blankZlib, [](std::string& unpacked) { unpacked[2] = 101; }), "",
                              {"n", "s"}));
    rows.push_back(ReadAsPspp("system-missing in a string of zlib-compressed cases",
                              WithZlibCasesChanged(blankZlib, [](std::string& unpacked) { unpacked[2] = '\xFF'; }), "",
                              {"n", "s"}));
}

// Damaged files, and reasons.
void AddReadingOfDamage(const spsstest::TPsppCornerFiles& files, std::vector<TPsppReadingRow>& rows)
{
    // SPSS 13, one variable record lost (with the record of display widths that counts it): the
    // header counts more positions than the variables take, which is no miscount of SPSS 13, with a
    // very long string or without.
    const std::tuple<std::string, const char*, int> lostRecords[] = {{files.FiveNumbers, "C", 5},
                                                                     {files.LongString, "I3", 43}};
    for (const auto& [file, name, caseSize] : lostRecords) {
        std::string lost = WithoutRecord(spsstest::ReadBytes(file), 11, 4);
        lost.erase(VariableRecordOf(lost, name), 32);
        rows.push_back(Refused(std::string("SPSS 13 ") + (caseSize == 5 ? "without" : "with") +
                                   " a very long string, a variable record lost",
                               spsstest::WithVersionAndCaseSize(lost, 13, caseSize),
                               "The file is damaged: its header gives each case " + std::to_string(caseSize) +
                                   " value positions, but its variables take " + std::to_string(caseSize - 1) +
                                   ", so its values would be read out of place."));
    }
    const std::string zlib = spsstest::ReadBytes(files.AsciiZlib);
    const spsstest::TSavLayout z = spsstest::LayoutOf(zlib);
    ASSERT_TRUE(z.Ok);
    const auto index = static_cast<std::size_t>(Int64At(zlib, z.DataStart + 8));
    const std::size_t firstBlock = index + 24;
    for (const std::int32_t count : {-1, 0}) {
        std::string nothing = zlib;
        spsstest::PutInt32(nothing, firstBlock + 16, 0);
        spsstest::PutInt32(nothing, 80, count);
        std::int32_t packed = 0;
        std::memcpy(&packed, zlib.data() + firstBlock + 20, sizeof packed);
        rows.push_back(Refused("a zlib index whose block unpacks to nothing, case count " + std::to_string(count),
                               nothing,
                               "The file is damaged: the index of its compressed cases says that block 1 unpacks to "
                               "nothing, but that block holds " + std::to_string(packed) + " bytes."));
    }
    const char* const zlibDamaged = "The file is damaged: its compressed cases cannot be unpacked (their zlib blocks or "
                                    "the index of these are damaged).";
    std::string stream = zlib;
    stream[index - 1] = static_cast<char>(stream[index - 1] ^ 0x5A);  // the block's checksum
    rows.push_back(Refused("a zlib block damaged", stream, zlibDamaged));
    std::string blocks = zlib;
    spsstest::PutInt32(blocks, index + 20, 2);
    rows.push_back(Refused("a zlib index with another count of blocks", blocks, zlibDamaged));
    // A continuation record with a missing-value count of -8, which the walk cannot follow, and a
    // system-missing value other than the usual one, which it would have patched. ReadStat passes
    // over the 64 bytes of missing values in one of its passes, the next two continuation records of
    // txt (A32), and over none in the other.
    std::string continued = spsstest::ReadBytes(files.Ascii);
    spsstest::PutInt32(continued, VariableRecordOf(continued, "TXT") + 32 + 12, -8);
    const double otherSysmis = -1.55e231;
    std::memcpy(continued.data() + spsstest::ExtensionRecordAt(continued, 4, 8) + 16, &otherSysmis, 8);
    rows.push_back(Refused("a continuation record with a missing-value count of -8", continued,
                           "The file is damaged: its dictionary (the description of its variables) cannot be read."));
    rows.push_back(ReadAsPspp("a very long string whose name has bytes after its zero byte",
                              WithBytesReplaced(spsstest::ReadBytes(files.LongString), "LONG    ",
                                                std::string("LONG \0XY", 8)),
                              "", {"i1", "i2", "i3", "i4", "long", "i5"}));
    // An empty stream, then a gap before the index: PSPP names where the index stands.
    std::string gap = spsstest::ReadBytes(files.ZlibEmpty);
    const std::size_t zlibData = spsstest::LayoutOf(gap).DataStart;
    const std::int64_t gapIndex = Int64At(gap, zlibData + 8);
    gap.insert(static_cast<std::size_t>(gapIndex), 8, '\0');
    const std::int64_t movedIndex = gapIndex + 8;
    std::memcpy(gap.data() + zlibData + 8, &movedIndex, 8);
    rows.push_back(Refused("a zlib file whose empty block is followed by a gap before the index", gap,
                           "The file is damaged: its compressed cases are not where their index says: the index "
                           "begins at byte " + std::to_string(movedIndex) + ", where its blocks end at byte " +
                               std::to_string(gapIndex) + "."));
    // 155 names of one byte, without a long-name record: the 154 that ReadStat takes (@, A to Z,
    // 0x80 to 0xFE) and 0xFF, which it does not; every stand-in of one byte is a name of the file.
    std::string oneByte = WithoutRecord(spsstest::ReadBytes(files.ManyNames), 13, 1);
    std::string names = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int b = 0x80; b <= 0xFF; ++b) names += static_cast<char>(b);
    std::vector<std::size_t> records;
    for (std::size_t i = 0; i < names.size(); ++i) records.push_back(VariableRecordOf(oneByte, "V" + std::to_string(i + 1)));
    for (std::size_t i = 0; i < names.size(); ++i) oneByte.replace(records[i] + 24, 8, names[i] + std::string(7, ' '));
    rows.push_back(Refused("more names of one byte that need a stand-in than there are stand-ins", oneByte,
                           "The file cannot be read: more of its variable names of 1 byte must be read under other "
                           "names of that length than there are such names."));
    // A width near 2^31 in the first record of a very long string.
    std::string huge = spsstest::ReadBytes(files.LongString);
    spsstest::PutInt32(huge, VariableRecordOf(huge, "LONG") + 4, 2147483646);
    rows.push_back(Refused("a very long string whose first record gives the width 2147483646", huge,
                           "The file is damaged: its variable record no. 5 gives the width 2147483646, which no "
                           "variable has."));
    // The record of long strings' value labels with more labels than it holds.
    std::string labels = spsstest::ReadBytes(files.LongStringLabels);
    const std::size_t labelRecord = spsstest::ExtensionRecordAt(labels, 21, 1);
    ASSERT_NE(labelRecord, std::string::npos);
    spsstest::PutInt32(labels, labelRecord + 16 + 4 + 1 + 4, 1000);
    rows.push_back(Refused("a record of long strings' value labels that counts more labels than it holds", labels,
                           "The file is damaged: its record of the value labels of long strings cannot be read."));
    for (const std::int32_t width : {1, 2}) {
        std::string narrow = spsstest::ReadBytes(files.Ascii);
        spsstest::PutInt32(narrow, VariableRecordOf(narrow, "CODE") + 4, width);
        rows.push_back(ReadAsPspp("a string of width " + std::to_string(width) + ", its format A3 and a missing value",
                                  narrow));
    }
}

// Names as PSPP reads them from records that other writers and damage leave: keys in another
// letter case, entries that name nothing, an empty name, names with zero bytes; and the
// stand-ins ReadStat is handed for them, none of which may be another's.
void AddReadingOfNames(const spsstest::TNameCornerFiles& files, std::vector<TPsppReadingRow>& rows)
{
    // The record of long names names Имя by its short name in lower case.
    const std::string cases = spsstest::ReadBytes(files.Cases);
    const std::string lowerKey = WithBytesReplaced(cases, "ИМЯ=Имя", "имя=Имя");
    std::vector<std::string> names = {"id"};
    for (const spsstest::TNamedOtherwise& n : spsstest::NamedOtherwise()) names.push_back(n.Name);
    rows.push_back(ReadAsPspp("a long name whose key is its short name in lower case", lowerKey, "", names));
    // PSPP passes an entry that names no variable by (STRASSENN, as PSPP itself writes it for
    // straßenname in Latin-1), and reads the empty name of QQ= up to the next tab: the entry of A1
    // is QQ's name, which is no name, and A1 keeps its short name.
    const std::string latin1 = spsstest::ReadBytes(files.Latin1);
    ASSERT_EQ(spsstest::RecordText(latin1, 13), "A1=a1\tVERYLONG=verylongname1\tVERYLO_A=verylongname2");
    const std::pair<std::string, std::vector<std::string>> longNames[] = {
        {"STRASSENN=stra\xDF" "enname\tQQ=\tA1=a1\tVERYLONG=verylongname1\tVERYLO_A=verylongname2",
         {"A1", "verylongname1", "verylongname2"}},
        {"A1=a1\tVERYLONG=verylongname1\tVERYLO_A=", {"a1", "verylongname1", "VERYLO_A"}},
        // A zero byte ends a name; after it comes a key, which runs to the next "=".
        {std::string("A1=a1\0\tVERYLONG=very\0longname1\tVERYLO_A=\0verylongname2", 54),
         {"a1", "very", "VERYLO_A"}},
        {std::string("A1=\0a1\tVERYLONG=verylongname1\0\0\0\tVERYLO_A=verylongname2\0", 56),
         {"a1", "verylongname1", "verylongname2"}},
    };
    for (const auto& [text, read] : longNames) {
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), '\0', '0');
        std::replace(shown.begin(), shown.end(), '\t', ' ');
        rows.push_back(ReadAsPspp("the long names " + shown, spsstest::WithRecordText(latin1, 13, text), "", read));
    }
    rows.push_back(ReadAsPspp("a second record of long names, which PSPP passes by",
                              WithRecordBeforeTheEnd(latin1, 13, "A1=second\tVERYLONG=xsecond"), "",
                              {"a1", "verylongname1", "verylongname2"}));
}

// A dictionary of more than a million records, as PSPP writes it: an id and 241 strings of 32767
// bytes. It takes 34 MB, and so a run of PSPP of its own, once per process, for the one test that
// reads it.
const std::string& ManyRecordsFile()
{
    static const TempDir dir;
    static const std::string path = [] {
        const std::string sav = dir.File("many_records.sav");
        spsstest::RunPsppSyntax(dir, "SET LOCALE='UTF-8'.\nDATA LIST LIST /id (F2.0).\nBEGIN DATA\n1\n2\nEND DATA.\n"
                                     "STRING t1 TO t241 (A32767).\nSAVE OUTFILE='" + sav + "' /COMPRESSED.\n");
        return sav;
    }();
    return path;
}

// Valid files that were refused or read wrong, and damaged ones that were read with values moved,
// lost or made up or refused with an untrue reason: each valid file is read with the names, values
// and texts PSPP reads (the label as written), each damaged one refused with its true reason, also
// by the dictionary-only open of a listing.
TEST(SpssCornerFiles, ValidFilesReadAsPsppReadsThemAndDamagedOnesAreRefusedWithTheTrueReason)
{
    KV_REQUIRE_PSPP();
    const spsstest::TPsppCornerFiles& files = CornerFiles();
    std::vector<TPsppReadingRow> rows;
    ASSERT_NO_FATAL_FAILURE(AddReadingOfTexts(files, rows));
    ASSERT_NO_FATAL_FAILURE(AddReadingOfDamage(files, rows));
    ASSERT_NO_FATAL_FAILURE(AddReadingOfNames(CornerRun().NameFiles, rows));
    TempDir dir;
    std::vector<std::string> paths, asked;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        paths.push_back(dir.File("row" + std::to_string(i) + ".sav"));
        spsstest::WriteBytes(paths.back(), rows[i].Bytes);
        if (rows[i].Reason.empty()) asked.push_back(paths.back());
    }
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(dir, asked);
    std::size_t nextAsked = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TPsppReadingRow& row = rows[i];
        SCOPED_TRACE(row.Row);
        TSPSSDataFile component;
        const TComponentRead ours = spsstest::ReadThroughComponent(paths[i], &component);
        if (row.Reason.empty()) {
            ExpectAsPsppReads(ours, pspp.at(nextAsked++));
            EXPECT_TRUE(QuickOpenReads(paths[i]));
            if (ours.Refused) continue;
            if (!row.Names.empty()) {
                EXPECT_EQ(ours.Names, row.Names);
            }
            if (!row.Label.empty()) {
                EXPECT_EQ(component.Variables[0].VarLabel, row.Label);
            }
            continue;
        }
        EXPECT_TRUE(ours.Refused);
        EXPECT_EQ(ours.Message, DamagedText);
        EXPECT_EQ(component.OpenFailure(), row.Reason);
        EXPECT_FALSE(QuickOpenReads(paths[i]));
    }
    // A dictionary of more than a million records. PSPP reads id and t1 to t241 with 2 cases, ids 1
    // and 2 and blank texts (pspp-convert of the file, once: a reading of its 34 MB takes PSPP
    // longer than every other row together).
    {
        SCOPED_TRACE("a dictionary of more than a million records");
        const TComponentRead ours = spsstest::ReadThroughComponent(ManyRecordsFile());
        ASSERT_FALSE(ours.Refused) << ours.Message;
        std::vector<std::string> names = {"id"};
        for (int k = 1; k <= 241; ++k) names.push_back("t" + std::to_string(k));
        EXPECT_EQ(ours.Names, names);
        EXPECT_EQ(ours.Widths.back(), 32767);
        ASSERT_EQ(ours.Count, 2);
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(ours.Numbers[c][0], static_cast<double>(c + 1));
            EXPECT_EQ(std::count(ours.Texts[c].begin() + 1, ours.Texts[c].end(), ""), 241);
        }
        EXPECT_TRUE(QuickOpenReads(ManyRecordsFile()));
    }
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- Damaged records of long strings' labels and missing values ------------------------------

// The data of a record of long strings' value labels (subtype 21) for one variable, each value
// with its label.
std::string LongLabelsRecord(const std::string& name, std::int32_t width,
                             const std::vector<std::pair<std::string, std::string>>& labels)
{
    std::string out;
    const auto put = [&](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put(static_cast<std::int32_t>(name.size()));
    out += name;
    put(width);
    put(static_cast<std::int32_t>(labels.size()));
    for (const auto& [value, label] : labels) {
        put(static_cast<std::int32_t>(value.size()));
        out += value;
        put(static_cast<std::int32_t>(label.size()));
        out += label;
    }
    return out;
}

// The data of a record of long strings' missing values (subtype 22) for one variable, as PSPP
// writes it.
std::string LongMissingRecord(const std::string& name, const std::vector<std::string>& values)
{
    std::string out;
    const auto put = [&](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put(static_cast<std::int32_t>(name.size()));
    out += name + static_cast<char>(values.size());
    for (const std::string& value : values) {
        put(static_cast<std::int32_t>(value.size()));
        out += value;
    }
    return out;
}

// Records of long strings' labels and missing values that are damaged or repeated are read as
// PSPP reads them: a label whose text ends in a zero byte (a writer that counts the terminator)
// keeps its text; a second record of either kind is passed by; a value labelled twice keeps its
// first label; a label whose value has another width than the variable is dropped.
TEST(SpssCornerFiles, DamagedRecordsOfLongStringValuesReadAsPsppReadsThem)
{
    KV_REQUIRE_PSPP();
    const std::vector<spsstest::TShapeFile>& shapes = CornerRun().Shapes;
    const auto source = std::find_if(shapes.begin(), shapes.end(), [](const spsstest::TShapeFile& f) {
        return f.Row.rfind("value labels and a missing value of a string of 10 bytes", 0) == 0;
    });
    ASSERT_NE(source, shapes.end());
    const std::string bytes = spsstest::ReadBytes(source->Path);
    const std::string labelsGone = WithoutRecord(bytes, 21, 1);
    const auto padded = [](std::string text) { return text.resize(10, ' '), text; };
    struct TRow {
        std::string Row;
        std::string Bytes;
        std::vector<std::string> ValueLabels;  // as PSPP reads them
    };
    const std::vector<std::string> asWritten = {"s|alpha|Alpha label", "s|beta|Beta label"};
    const TRow rows[] = {
        {"a label whose text ends in a zero byte",
         WithRecordBeforeTheEnd(labelsGone, 21,
                                LongLabelsRecord("s", 10, {{padded("alpha"), std::string("Alpha label\0", 12)},
                                                           {padded("beta"), "Beta label"}})),
         asWritten},
        {"a second record of missing values",
         WithRecordBeforeTheEnd(bytes, 22, LongMissingRecord("s", {padded("beta")})), asWritten},
        {"a second record of value labels",
         WithRecordBeforeTheEnd(bytes, 21, LongLabelsRecord("s", 10, {{padded("none"), "None label"}})), asWritten},
        {"a value labelled twice",
         WithRecordBeforeTheEnd(labelsGone, 21,
                                LongLabelsRecord("s", 10, {{padded("alpha"), "First"}, {padded("alpha"), "Second"},
                                                           {padded("beta"), "Beta label"}})),
         {"s|alpha|First", "s|beta|Beta label"}},
        {"a label's value of 8 bytes for a string of 10",
         WithRecordBeforeTheEnd(labelsGone, 21,
                                LongLabelsRecord("s", 10, {{"alpha   ", "Alpha label"}, {padded("beta"), "Beta label"}})),
         {"s|beta|Beta label"}},
    };
    TempDir dir;
    std::vector<std::string> paths;
    for (const TRow& row : rows) {
        paths.push_back(dir.File("row" + std::to_string(paths.size()) + ".sav"));
        spsstest::WriteBytes(paths.back(), row.Bytes);
    }
    const std::vector<spsstest::TShapeReading> pspp = spsstest::PsppShapeReadings(dir, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(rows[i].Row);
        ASSERT_TRUE(pspp[i].Read);
        EXPECT_EQ(pspp[i].ValueLabels, rows[i].ValueLabels);
        EXPECT_EQ(pspp[i].Missing, (std::vector<std::string>{"", "\"none\""}));
        EXPECT_EQ(spsstest::ShapeDifference(spsstest::OurShapeReading(paths[i]), pspp[i]), "");
        EXPECT_TRUE(QuickOpenReads(paths[i]));
    }
}

// Names that ReadStat alone reads otherwise than PSPP, read through the reader as PSPP reads them,
// values, labels and missing values with them:
// - the records of long strings' value labels and missing values name each variable in another
//   letter case or composition: each goes to the variable PSPP gives it (every one but İstanbul,
//   which PSPP keeps apart from istanbul);
// - an entry of the very-long-string record that names no variable, its key longer than ReadStat
//   takes (STRASSENN=00256), beside a string of 300 bytes whose short name needs a stand-in (年 is
//   A6 7E): each is handed to ReadStat under a stand-in of its own, and the string is read whole.
TEST(SpssCornerFiles, NamesInAnyLetterCaseAndNamesReadStatCannotTakeReadAsPsppReadsThem)
{
    KV_REQUIRE_PSPP();
    const spsstest::TNameCornerFiles& files = CornerRun().NameFiles;
    TempDir dir;
    const std::string namedOtherwise = dir.File("named_otherwise.sav");
    spsstest::WriteBytes(namedOtherwise,
                         spsstest::WithLongStringRecordsNamedOtherwise(spsstest::ReadBytes(files.Cases)));
    const std::string nothingNamed = dir.File("nothing_named.sav");
    const std::string big5 = spsstest::ReadBytes(files.Big5Long);
    spsstest::WriteBytes(nothingNamed, spsstest::WithRecordText(big5, 14, spsstest::RecordText(big5, 14) +
                                                                              std::string("STRASSENN=00256\0\t", 17)));
    const std::vector<spsstest::TShapeReading> pspp = spsstest::PsppShapeReadings(dir, {namedOtherwise, nothingNamed});
    {
        SCOPED_TRACE("long strings' labels and missing values named in another letter case");
        const spsstest::TShapeReading ours = spsstest::OurShapeReading(namedOtherwise);
        EXPECT_EQ(spsstest::ShapeDifference(ours, pspp.at(0)), "");
        const std::vector<spsstest::TNamedOtherwise>& named = spsstest::NamedOtherwise();
        ASSERT_EQ(ours.Names.size(), named.size() + 1);
        for (std::size_t i = 0; i < named.size(); ++i) {
            SCOPED_TRACE(named[i].Name);
            const std::string label = named[i].Name + "|Anna|Anna K.";
            EXPECT_EQ(std::count(ours.ValueLabels.begin(), ours.ValueLabels.end(), label), named[i].Same ? 1 : 0);
            EXPECT_EQ(ours.Missing[i + 1], named[i].Same ? "\"none\"" : "");
        }
    }
    {
        SCOPED_TRACE("a Big5 string of 300 bytes and an entry STRASSENN=00256 that names nothing");
        const spsstest::TShapeReading ours = spsstest::OurShapeReading(nothingNamed);
        EXPECT_EQ(spsstest::ShapeDifference(ours, pspp.at(1)), "");
        EXPECT_EQ(ours.Names, (std::vector<std::string>{"id", "年年年年年年", "x"}));
        ASSERT_FALSE(ours.Cases.empty());
        EXPECT_EQ(ours.Cases[0].at(1), files.Big5Text);
    }
}

// ---- The shapes of a dictionary ---------------------------------------------------------------

// Every shape a survey's dictionary takes is read as PSPP reads it, by names, variable labels,
// formats, values, value labels and missing values: names of up to 8 bytes, of 9 to 64 and of
// several bytes a character (ISO-2022-JP writes "=" inside 女, and PSPP writes the key STRASSENN
// for straßenname in windows-1252), numbers and strings of 1 to 8, 9 to 255 and more bytes,
// without and with value labels and missing values (whose records name a long string by its long
// name), and the edges: every count of missing values and both layouts of those of long strings,
// texts that hold the bytes of system-missing, the widest strings filled, a label on the blank
// string, formats that differ. Each as the whole read and the quick open of a listing take it.
TEST(SpssDictionaryShapes, EveryShapeReadsAsPsppReadsIt)
{
    KV_REQUIRE_PSPP();
    const std::vector<spsstest::TShapeFile>& shapes = CornerRun().Shapes;
    ASSERT_EQ(shapes.size(), 28u + 26u);
    std::vector<std::string> paths;
    for (const spsstest::TShapeFile& f : shapes) paths.push_back(f.PsppPath());
    TempDir dir;
    const std::vector<spsstest::TShapeReading> pspp = spsstest::PsppShapeReadings(dir, paths);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const spsstest::TShapeFile& shape = shapes[i];
        SCOPED_TRACE(shape.Row);
        ASSERT_TRUE(pspp[i].Read);
        ASSERT_EQ(pspp[i].Cases.size(), shape.Cases);
        EXPECT_EQ(spsstest::ShapeDifference(spsstest::OurShapeReading(shape.Path), pspp[i]), "");
        EXPECT_TRUE(QuickOpenReads(shape.Path));
        // The labels and missing values written are there to be compared: PSPP reads those of the
        // number at the least (it passes by those whose records name a variable it renamed).
        if (!shape.PsppMissing.empty()) {
            EXPECT_EQ(pspp[i].Missing, shape.PsppMissing);
            continue;
        }
        EXPECT_EQ(!pspp[i].ValueLabels.empty(), shape.Labels);
        EXPECT_EQ(pspp[i].Missing.at(0) != "", shape.Missing);
    }
}

// ---- Messages --------------------------------------------------------------------------------

TEST(SpssMessages, EveryResultHasAText)
{
    for (std::int32_t result = -10; result <= 200; ++result) EXPECT_NE(SpssResultText(result), "") << result;
    EXPECT_EQ(SpssResultText(24), "result code 24");
    EXPECT_EQ(SpssResultText(3), "Error reading file");
    EXPECT_EQ(MessageOf<EspssDataError>([] { CheckSpssResult(17); }), "SPSS Data Error: result code 17");

    TempDir dir;
    struct TCase {
        const char* What;
        bool IsString;
        std::int32_t Length;  // -1: no variable at all
        const char* Message;
    };
    const TCase cases[] = {
        {"no variable", false, -1, "result code 24"},
        {"a string of 32768", true, 32768, "SPSS Data Error: result code 17"},
        {"a string of -5", true, -5, "SPSS Data Error: result code 17"},
    };
    for (const TCase& c : cases) {
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, dir.File("x.sav"));
        if (c.Length >= 0 || c.IsString) f.CreateVariable("s", "", c.IsString, c.Length);
        EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CommitHeader(); }), c.Message) << c.What;
        f.Abandon();
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// ---- Writing details -------------------------------------------------------------------------

TEST(SpssWriteDetails, AZeroByteInATextIsRefusedAndNothingWritten)
{
    TempDir dir;
    const std::string path = dir.File("keep.sav");
    spsstest::WriteBytes(path, "old");
    const std::string withNul("a\0b", 3);
    const char* const Message =
        "SPSS Data Error: A string value or label holds a zero byte, which an SPSS file cannot store";
    {
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        f.CreateVariable("s", "", true, 8);
        f.CommitHeader();
        f.Variables[0].ValueString = withNul;
        EXPECT_EQ(MessageOf<EspssDataError>([&] { f.Post(); }), Message);
        EXPECT_THROW(f.Close(), EspssBadFileMode);  // the file is spoilt
        f.Abandon();
    }
    {
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        f.CreateVariable("x", withNul, false, 8);
        EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CommitHeader(); }), Message);
        f.Abandon();
    }
    EXPECT_EQ(spsstest::ReadBytes(path), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.sav"});
}

TEST(SpssWriteDetails, OnlyTheMarkerAndSystemMissingComeBackMissing)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("extremes.sav");
    const double secondLowest = std::nextafter(-DBL_MAX, 0.0);  // SPSS's bound of missing ranges
    struct TCase {
        double Written;
        double Read;
        const char* Pspp;
    };
    const TCase cases[] = {
        {DBL_MAX, DBL_MAX, "1.7976931348623157e+308"},
        {secondLowest, secondLowest, "-1.7976931348623155e+308"},
        {-DBL_MAX / 2, -DBL_MAX / 2, "-8.988465674311579e+307"},
        {DBL_TRUE_MIN, DBL_TRUE_MIN, "5e-324"},
        {-DBL_MAX, Lowest, " "},
        {static_cast<double>(MissingValue), Lowest, " "},
        {-2147483647.5, -2147483647.5, "-2147483647.5"},
    };
    {
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        f.CreateVariable("x", "", false, 8);
        f.CommitHeader();
        for (const TCase& c : cases) {
            f.Variables[0].ValueNumeric = c.Written;
            f.Post();
        }
        f.Close();
    }
    const TComponentRead ours = spsstest::ReadThroughComponent(path);
    const auto pspp = spsstest::PsppCases(dir, path);
    ASSERT_EQ(ours.Numbers.size(), std::size(cases));
    ASSERT_EQ(pspp.Rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ours.Numbers[i][0], cases[i].Read) << i;
        EXPECT_EQ(pspp.Rows[i + 1][0], cases[i].Pspp) << i;
    }
}

TEST(SpssWriteDetails, ALinkAsTargetStaysALinkToTheNewFile)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.File("data"));
    const std::string real = dir.File("data/real.sav");
    spsstest::WriteBytes(real, "old");
    struct TCase {
        std::string Link;
        std::string To;
    };
    const TCase cases[] = {
        {dir.File("relative.sav"), "data/real.sav"},
        {dir.File("absolute.sav"), real},
        {dir.File("chain.sav"), "relative.sav"},
    };
    for (const TCase& c : cases) fs::create_symlink(c.To, c.Link);
    double value = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, c.Link);
        f.CreateVariable("x", "", false, 8);
        f.CommitHeader();
        f.Variables[0].ValueNumeric = ++value;
        f.Post();
        f.Close();
        EXPECT_TRUE(fs::is_symlink(c.Link));
        EXPECT_EQ(fs::read_symlink(c.Link).string(), c.To);
        const TComponentRead r = spsstest::ReadThroughComponent(real);
        EXPECT_EQ(r.Numbers, (std::vector<std::vector<double>>{{value}}));
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"absolute.sav", "chain.sav", "data", "relative.sav"}));
    EXPECT_EQ(fs::directory_iterator(dir.File("data"))->path().filename(), "real.sav");
}

TEST(SpssWriteDetails, FormatsCanBeSetOnCreatedVariablesBeforeTheCommit)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("formats.sav");
    {
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        f.CreateVariable("day", "", false, 8);
        f.CreateVariable("x", "", false, 8);
        f.SetPrintFormat("day", 20, 11, 0);
        f.SetWriteFormat("DAY", 20, 11, 0);  // names regardless of case, as the layer finds them
        f.SetPrintFormat("x", 5, 10, 4);
        EXPECT_EQ(f.Variables[0].PrintFormat.FormatType, 20);
        EXPECT_EQ(MessageOf<EspssDataError>([&] { f.SetPrintFormat("nosuch", 5, 8, 2); }),
                  "SPSS Data Error: A variable with the given name does not exist");
        f.CommitHeader();
        f.Variables[0].DateValue = 36526;  // 1 January 2000
        f.Variables[1].ValueNumeric = 1.25;
        f.Post();
        f.Close();
    }
    const auto dict = spsstest::PsppDictionary(dir, path);
    ASSERT_EQ(dict.Rows.size(), 2u);
    EXPECT_EQ(dict.Field(0, "Print Format"), "DATE11");
    EXPECT_EQ(dict.Field(0, "Write Format"), "DATE11");
    EXPECT_EQ(dict.Field(1, "Print Format"), "F10.4");
    const TComponentRead r = spsstest::ReadThroughComponent(path);
    EXPECT_EQ(r.Dates[0][0], 36526.0);

    // A format that does not fit its variable is refused when the commit sends it.
    TSPSSDataFile f;
    spsstest::OpenToWrite(f, dir.File("bad.sav"));
    f.CreateVariable("x", "", false, 8);
    f.SetPrintFormat("x", 1, 8, 0);
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CommitHeader(); }),
              "SPSS Data Error: The print format specification is invalid or is incompatible with the variable type");
    f.Abandon();
}

}  // namespace
}  // namespace kv
