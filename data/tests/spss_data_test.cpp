// The SPSS data-file component: its states and refusals with their exact texts, reading and
// writing case by case, dates, and files exchanged with PSPP both ways.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "rm_format.h"
#include "spss_test_support.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::Lowest;
using spsstest::OpenToRead;
using spsstest::OpenToWrite;
using spsstest::TempDir;
using spsstest::MessageOf;
using spsstest::NotASavText;
using spsstest::ReadErrorText;
using spsstest::DamagedText;

// A file written by PSPP with a numeric (labelled), a string and a date variable and the given
// cases.
std::string PsppFile(const TempDir& dir, const std::string& name, const std::string& data,
                     const std::string& saveOptions = "")
{
    const std::string path = dir.File(name);
    // The data goes in between BEGIN DATA and END DATA as it stands, so each case must bring its
    // own newline; without it END DATA would run on from the last case. An empty text gives a file
    // with the three variables and no cases.
    spsstest::RunPsppSyntax(dir, "DATA LIST LIST /num (F8.2) str (A6) day (DATE11).\n"
                                 "BEGIN DATA\n" + data + "END DATA.\n"
                                 "VARIABLE LABELS num 'Z\xC3\xA4hler \xE2\x82\xAC'.\n"
                                 "SAVE OUTFILE='" + path + "' " + saveOptions + ".\n");
    return path;
}

// ---- Opening and closing ---------------------------------------------------------------------

TEST(SpssDataOpen, WithoutAFileNameNothingIsOpened)
{
    {
        TSPSSDataFile f;
        EXPECT_EQ(f.Handle(), -1);
        EXPECT_EQ(f.Mode, fmOpenWrite);
        EXPECT_TRUE(f.Compressed);
        // A new object starts in write mode, so reading has to be asked for before Open can refuse
        // it as a read.
        f.Mode = fmOpenRead;
        EXPECT_EQ(MessageOf<EspssFileExistError>([&] { f.Open(); }),
                  "SPSS Data Error:  You are trying to open a SPSS data file, but no data file name was specified.");
        // A refused Open leaves the handle at 0, whereas a new or closed object has -1. Both count
        // as not active, so callers should ask Active() and not compare the handle with -1.
        EXPECT_EQ(f.Handle(), 0);
        EXPECT_FALSE(f.Active());
    }  // destroyed without a close
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// The name stands in single quotes in the message, so an apostrophe inside it is doubled. The
// expected text doubles it in the file part alone, which holds as long as the temporary folder's
// own path has no apostrophe.
TEST(SpssDataOpen, AMissingFileIsNamedInQuotes)
{
    TempDir dir;
    TSPSSDataFile f;
    f.FileName = dir.File("it's gone.sav");
    f.Mode = fmOpenRead;
    EXPECT_EQ(MessageOf<EspssFileExistError>([&] { f.Open(); }),
              "The file '" + dir.File("it''s gone.sav") + "', to be opened for reading, does not exist.");
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(spssOpenFileCount(), 0);
}

TEST(SpssDataOpen, BadFilesGiveFileModeErrors)
{
    TempDir dir;
    const std::string path = dir.File("bad.sav");
    TSPSSDataFile f;
    f.FileName = path;
    f.Mode = fmOpenRead;
    // These bytes lack the "$FL2" that a system file starts with, so the file is refused as being
    // of the wrong kind.
    spsstest::WriteBytes(path, "no system file at all\n");
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Open(); }),
              "SPSS File Mode Error: File is not a valid SPSS data file");
    // Here the "$FL2" is present but the header ends after a few bytes. The file passes as the
    // right kind and then fails as a read error, which is a different text.
    spsstest::WriteBytes(path, "$FL2@(#) trunc");
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Open(); }), "SPSS File Mode Error: Error reading file");
    EXPECT_FALSE(f.Active());
    // The same object is used again after two refusals, so a failed Open must leave it fit for
    // another. In write mode a missing folder is already noticed at Open, not first at Close.
    f.Mode = fmOpenWrite;
    f.FileName = dir.File("no/such/folder/x.sav");
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Open(); }),
              "SPSS File Mode Error: Error Opening File. The file you specified may not exist or may be corrupted.");
    EXPECT_EQ(spssOpenFileCount(), 0);
}

TEST(SpssDataOpen, ClosingWhatIsNotOpenFails)
{
    TSPSSDataFile f;
    // Close on a file that was never opened throws instead of doing nothing. Clean-up code that
    // cannot know the state uses Abandon, as AppendOneCase does.
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Close(); }),
              "SPSS File Mode Error: The file handle is not valid");
}

TEST(SpssDataOpen, EventsTellOpeningPostingAndClosing)
{
    TempDir dir;
    TSPSSDataFile f;
    std::vector<std::string> seen;
    // The handler compares addresses, so "open" is recorded only if the event passes the very
    // object that was opened.
    f.OnOpenData = [&](TSPSSDataFile& s) { seen.push_back(&s == &f ? "open" : "?"); };
    f.OnCloseData = [&](TSPSSDataFile&) { seen.push_back("close"); };
    f.OnCommitCase = [&](TSPSSDataFile&, std::int32_t n) { seen.push_back("case " + std::to_string(n)); };
    OpenToWrite(f, dir.File("e.sav"));
    f.CreateVariable("x", "", false, 8);
    f.CommitHeader();
    f.Post();
    f.Post();
    f.Close();
    // Case numbers in OnCommitCase count from 0, so two posts give "case 0" and "case 1".
    // CreateVariable and CommitHeader raise none of these three events.
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "case 0", "case 1", "close"}));
    // A successful Close sets the handle back to -1, the value of a new object.
    EXPECT_EQ(f.Handle(), -1);
    EXPECT_FALSE(f.Active());
}

TEST(SpssDataOpen, OpeningAgainLetsGoOfAFileLeftOpen)
{
    TempDir dir;
    const std::string path = dir.File("left.sav");
    TSPSSDataFile f;
    OpenToWrite(f, path);
    f.CreateVariable("x", "", false, 8);
    f.CommitHeader();
    f.Post();
    // The writer gave up without closing; the next Open must neither leak it nor write it.
    OpenToWrite(f, dir.File("other.sav"));
    // One open file, not two: the handle of left.sav was given up when other.sav was opened.
    EXPECT_EQ(spssOpenFileCount(), 1);
    f.Abandon();
    EXPECT_EQ(spssOpenFileCount(), 0);
    // Neither name exists in the folder. The posted case of left.sav was dropped with its file,
    // and Abandon ended other.sav without writing it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

// ---- Writing ---------------------------------------------------------------------------------

TEST(SpssDataWrite, VariablesAreDefinedAsCreated)
{
    TempDir dir;
    TSPSSDataFile f;
    OpenToWrite(f, dir.File("v.sav"));
    // The name has exactly 8 characters, the most that is accepted; the next call tries 9. The
    // size of 20 has no effect on a numeric variable: the checks below still find width 8 with 2
    // decimals.
    f.CreateVariable("Abcdefgh", "eight", false, 20);
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CreateVariable("Abcdefghi", "", false, 8); }),
              "The specified variable name 'Abcdefghi' is too long. Variable Names cannot exceed 8 characters");
    f.CreateVariable("s4", "", true, 4);
    // Two variables, not three: the refused name must not leave a half-made entry behind, or the
    // indexes of later variables would shift.
    ASSERT_EQ(f.Variables.Count(), 2);
    EXPECT_EQ(f.Variables[0].Name, "Abcdefgh");
    // Format type 5 is F and type 1 is A, so the two variables come out as F8.2 and A4.
    EXPECT_EQ(f.Variables[0].PrintFormat.FormatType, 5);
    EXPECT_EQ(f.Variables[0].PrintFormat.Width, 8);
    EXPECT_EQ(f.Variables[0].PrintFormat.Decimals, 2);
    EXPECT_EQ(f.Variables[0].WriteFormat.Width, 8);
    EXPECT_TRUE(f.Variables[1].IsString);
    // VarType is the width of a string variable and 0 for a numeric one.
    EXPECT_EQ(f.Variables[1].VarType, 4);
    EXPECT_EQ(f.Variables[1].PrintFormat.FormatType, 1);
    EXPECT_EQ(f.Variables[1].PrintFormat.Width, 4);
    EXPECT_EQ(f.Variables[1].WriteFormat.Width, 4);
    EXPECT_FALSE(f.Committed());
    f.CommitHeader();
    EXPECT_TRUE(f.Committed());
    EXPECT_EQ(f.NameList(), (std::vector<std::string>{"Abcdefgh", "s4"}));
    // The number of cases is known only in read mode; while writing it is -1, even after the
    // header is committed.
    EXPECT_EQ(f.RecordCount(), -1);
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CreateVariable("late", "", false, 8); }),
              "The variable definitions have already been committed. You cannot create new variables.");
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.SetPrintFormat("s4", 1, 4, 0); }),
              "The print format of a variable cannot be set after the Variable Definitions have been committed.");
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.SetWriteFormat("s4", 1, 4, 0); }),
              "The write format of a variable cannot be set after the Variable Definitions have been committed.");
    // Five bytes for a variable of width 4. The assignment itself is accepted; the length is
    // checked when Post hands the case over, so the error comes from there.
    f.Variables[1].ValueString = "12345";
    EXPECT_EQ(MessageOf<EspssDataError>([&] { f.Post(); }),
              "SPSS Data Error: Illegal string value: A variable value was longer than the length of the variable");
    f.Abandon();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});

    // No file is open at this point. The mode alone is enough for the refusal, and it comes as
    // EspssBadFileMode, not as the EspssDataError of the refusals above.
    f.Mode = fmOpenRead;
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.CreateVariable("x", "", false, 8); }),
              "You cannot create variables, because the file is not opened in write mode.");
}

TEST(SpssDataWrite, AStringFormatWiderThanItsVariableIsCutAtCommit)
{
    TempDir dir;
    const std::string path = dir.File("w.sav");
    TSPSSDataFile f;
    OpenToWrite(f, path);
    f.CreateVariable("s", "", true, 4);
    // Widths 20 and 9 both exceed the variable's 4 bytes. The formats are plain fields and take
    // the values unchecked; CommitHeader then cuts both to 4 instead of refusing them.
    f.Variables[0].PrintFormat.Width = 20;
    f.Variables[0].WriteFormat.Width = 9;
    f.CommitHeader();
    EXPECT_EQ(f.Variables[0].PrintFormat.Width, 4);
    EXPECT_EQ(f.Variables[0].WriteFormat.Width, 4);
    f.Variables[0].ValueString = "abcd";
    f.Post();
    f.Close();
    OpenToRead(f, path);
    // Read back from the file, so the width was cut in what was written and not just in the
    // object.
    EXPECT_EQ(f.Variables[0].PrintFormat.Width, 4);
    f.GotoCase(0);
    EXPECT_EQ(f.Variables[0].ValueString, "abcd");
    f.Close();
}

TEST(SpssDataWrite, DuplicateAndReservedNamesAreRefusedAtCommit)
{
    TempDir dir;
    // The first pair differs in case alone and still counts as a duplicate; in the second, "and"
    // is a reserved word. CreateVariable accepts all four names, and the refusal comes from
    // CommitHeader.
    for (const auto& names : {std::vector<std::string>{"x", "X"}, std::vector<std::string>{"ok", "and"}}) {
        TSPSSDataFile f;
        OpenToWrite(f, dir.File("d.sav"));
        for (const std::string& n : names) f.CreateVariable(n, "", false, 8);
        EXPECT_EQ(MessageOf<EspssDataError>([&] { f.CommitHeader(); }),
                  "SPSS Data Error: The variable name is not valid");
        // A refused commit leaves the file open for writing, so it is given up here, and the
        // folder must then be empty.
        f.Abandon();
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// Writes the file of the round trips: a numeric variable with a non-ASCII label, a string of
// width 10, cases with the missing marker.
void WriteSample(TSPSSDataFile& f, const std::string& path, bool compressed)
{
    f.FileName = path;
    f.Compressed = compressed;
    f.OpenInMode(fmOpenWrite);
    // The label is split into two literals on purpose. A hex escape takes in as many hex digits as
    // follow, so "\xBCber" would read the b and the e as part of the escape.
    f.CreateVariable("Score", "Punktzahl \xC3\xBC" "ber alles", false, 8);
    f.CreateVariable("name", "", true, 10);
    f.CreateVariable("w", "weight", false, 8);
    f.CommitHeader();
    // The value -2147483647 is the marker for a missing number when writing. It is stored as
    // system-missing and comes back on reading as the lowest double, not as the marker.
    const double scores[] = {1.5, -2147483647.0, 1234.25};
    // The second name is empty and the third ends in two blanks. Strings are padded with blanks in
    // the file, so trailing blanks cannot be told from padding and are gone on reading.
    const char* names[] = {"Ann", "", "B\xC3\xA4r  "};
    const double weights[] = {1, 0.125, -3e-7};
    // The three values are set first and Post then writes them together as one case. The values
    // live in the variables, so one left unset here would not belong to this case.
    for (int i = 0; i < 3; ++i) {
        f.Variables[0].ValueNumeric = scores[i];
        f.Variables[1].ValueString = names[i];
        f.Variables[2].ValueNumeric = weights[i];
        f.Post();
    }
    f.Close();
}

TEST(SpssDataWrite, PsppReadsWhatWeWrite)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    for (const bool compressed : {true, false}) {
        const std::string path = dir.File(compressed ? "c.sav" : "u.sav");
        TSPSSDataFile f;
        WriteSample(f, path, compressed);

        const auto dict = spsstest::PsppDictionary(dir, path);
        // PSPP must accept the dictionary without complaint; a file that it reads with warnings
        // counts as a failure.
        EXPECT_EQ(dict.Warnings, "");
        ASSERT_EQ(dict.Rows.size(), 3u);
        // Name, Position, Label, ..., Print Format, Write Format
        EXPECT_EQ(dict.Field(0, "Name"), "Score");
        EXPECT_EQ(dict.Field(0, "Label"), "Punktzahl \xC3\xBC" "ber alles");
        EXPECT_EQ(dict.Field(0, "Print Format"), "F8.2");
        EXPECT_EQ(dict.Field(0, "Write Format"), "F8.2");
        EXPECT_EQ(dict.Field(1, "Name"), "name");
        EXPECT_EQ(dict.Field(1, "Label"), "");
        EXPECT_EQ(dict.Field(1, "Print Format"), "A10");
        EXPECT_EQ(dict.Field(1, "Write Format"), "A10");
        EXPECT_EQ(dict.Field(2, "Name"), "w");

        // The missing marker went in as system-missing, which PSPP shows blank.
        const auto cases = spsstest::PsppCases(dir, path);
        EXPECT_EQ(cases.Warnings, "");
        // The first row holds the variable names. A missing number is listed as one blank and an
        // empty string as nothing at all, which is how the two are told apart.
        const std::vector<std::vector<std::string>> expected{{"Score", "name", "w"},
                                                             {"1.5", "Ann", "1"},
                                                             {" ", "", "0.125"},
                                                             {"1234.25", "B\xC3\xA4r", "-3e-07"}};
        EXPECT_EQ(cases.Rows, expected);
    }
}

// ---- Reading ---------------------------------------------------------------------------------

TEST(SpssDataRead, WeReadBackWhatWeWrite)
{
    TempDir dir;
    const std::string path = dir.File("rt.sav");
    {
        TSPSSDataFile w;
        WriteSample(w, path, true);
    }
    TSPSSDataFile f;
    OpenToRead(f, path);
    EXPECT_TRUE(f.Active());
    // A file opened for reading has a finished dictionary and so counts as committed, though
    // CommitHeader was never called on this object.
    EXPECT_TRUE(f.Committed());
    EXPECT_TRUE(f.Compressed);
    ASSERT_EQ(f.Variables.Count(), 3);
    EXPECT_EQ(f.RecordCount(), 3);
    // Both references stay in use while the cases move on: GotoCase and Next refresh the values in
    // the same variable objects and do not replace them.
    const TSPSSVariable& score = f.Variables[0];
    const TSPSSVariable& name = f.Variables[1];
    EXPECT_EQ(score.Name, "Score");
    EXPECT_EQ(score.VarLabel, "Punktzahl \xC3\xBC" "ber alles");
    EXPECT_FALSE(score.IsString);
    EXPECT_EQ(score.VarType, 0);
    EXPECT_EQ(score.PrintFormat.FormatType, 5);
    EXPECT_EQ(score.PrintFormat.Width, 8);
    EXPECT_EQ(score.PrintFormat.Decimals, 2);
    EXPECT_EQ(name.Name, "name");
    EXPECT_TRUE(name.IsString);
    EXPECT_EQ(name.VarType, 10);
    EXPECT_EQ(name.PrintFormat.FormatType, 1);
    EXPECT_EQ(name.PrintFormat.Width, 10);
    EXPECT_EQ(name.WriteFormat.Width, 10);

    f.GotoCase(0);
    EXPECT_EQ(score.ValueNumeric, 1.5);
    // Reading a number fills its text as well, in the general format and not in the F8.2 of the
    // variable, which would give 1.50.
    EXPECT_EQ(score.ValueString, "1.5");
    EXPECT_EQ(name.ValueString, "Ann");
    f.Next();
    // The marker written as -2147483647 arrives as the lowest double. Code that copies cases has
    // to test with IsMissing and not compare with the marker.
    EXPECT_EQ(score.ValueNumeric, Lowest);
    EXPECT_TRUE(IsMissing(score.ValueNumeric));
    EXPECT_EQ(name.ValueString, "");
    EXPECT_EQ(f.Variables[2].ValueNumeric, 0.125);
    f.Next();
    EXPECT_EQ(score.ValueNumeric, 1234.25);
    EXPECT_EQ(name.ValueString, "B\xC3\xA4r");
    // The exponent has neither padding nor a plus sign, unlike the "-3e-07" that PSPP lists for
    // the same value.
    EXPECT_EQ(f.Variables[2].ValueString, "-3E-7");
    f.Close();
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(spssOpenFileCount(), 0);
}

TEST(SpssDataRead, WholeColumnsHoldWhatCaseByCaseReadingGives)
{
    TempDir dir;
    const std::string path = dir.File("cols.sav");
    {
        TSPSSDataFile w;
        WriteSample(w, path, true);
    }
    TSPSSDataFile f;
    OpenToRead(f, path);
    // A string variable (1) reads 0, a missing value (case 1 of variable 0) the lowest double.
    const std::vector<std::int32_t> variables = {2, 1, 0, 2};
    // The result holds one column after another in the order asked for, each with as many entries
    // as cases wanted. Four variables and three cases give 12 values, and asking for variable 2
    // twice gives its column twice.
    const std::vector<double> values = f.ReadNumericColumns(variables, 3);
    ASSERT_EQ(values.size(), 12u);
    // Index 2 * 3 + 1 = 7 is the third column asked for, which is variable 0, at case 1.
    EXPECT_EQ(values[2 * 3 + 1], Lowest);
    for (std::int32_t c = 0; c < 3; ++c) {
        // Each value is compared with what GotoCase puts into ValueNumeric, so the string variable
        // must give 0 by this way too.
        f.GotoCase(c);
        for (std::size_t j = 0; j < variables.size(); ++j)
            EXPECT_EQ(values[j * 3 + static_cast<std::size_t>(c)], f.Variables[variables[j]].ValueNumeric) << c << "," << j;
    }
    // The file has three cases, and asking for a fourth is a data error instead of a shorter
    // result.
    EXPECT_THROW(f.ReadNumericColumns({0}, 4), EspssDataError);
    // Variables are numbered 0 to 2. An index outside that range gives ERunError, which is not one
    // of the component's own file exceptions.
    EXPECT_THROW(f.ReadNumericColumns({3}, 1), ERunError);
    f.Close();
}

TEST(SpssDataRead, EveryCaseOnceThenTheLastAgain)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path =
        PsppFile(dir, "n.sav", "1 a 01-JAN-2000\n2 b 02-JAN-2000\n3 c 03-JAN-2000\n4 d 04-JAN-2000\n");
    TSPSSDataFile f;
    OpenToRead(f, path);
    ASSERT_EQ(f.RecordCount(), 4);
    // Opening does not read a case. Until the first GotoCase the position is -1.
    EXPECT_EQ(f.CurrentCase(), -1);
    std::vector<double> seen;
    f.GotoCase(0);
    seen.push_back(f.Variables[0].ValueNumeric);
    for (int i = 1; i < 4; ++i) {
        f.Next();
        // Standing on the last case is not yet the end: Eof stays false for i = 3 and turns true
        // only when Next tries to go beyond it.
        EXPECT_FALSE(f.Eof());
        seen.push_back(f.Variables[0].ValueNumeric);
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(f.CurrentCase(), 3);
    // There is no fifth case, so the position stays at 3 and the variables keep the values of the
    // last case. A reading loop must look at Eof before it uses them, or it counts that case
    // twice.
    f.Next();
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.CurrentCase(), 3);
    EXPECT_EQ(f.Variables[0].ValueNumeric, 4);
    EXPECT_EQ(f.Variables[1].ValueString, "d");

    // Going back to an existing case clears the end state.
    f.GotoCase(1);
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(f.Variables[1].ValueString, "b");
    f.GotoCase(99);  // past the end: the last case
    EXPECT_EQ(f.CurrentCase(), 3);
    EXPECT_EQ(f.Variables[0].ValueNumeric, 4);
    f.Close();
}

TEST(SpssDataRead, AFileWithoutCasesIsAtItsEndAtOnce)
{
    TempDir dir;
    const std::string path = dir.File("empty.sav");
    {
        TSPSSDataFile w;
        OpenToWrite(w, path);
        w.CreateVariable("x", "", false, 8);
        w.CreateVariable("s", "", true, 3);
        w.CommitHeader();
        // Closing after the commit without a single Post is allowed and gives a complete file with
        // two variables.
        w.Close();
    }
    TSPSSDataFile f;
    OpenToRead(f, path);
    EXPECT_EQ(f.RecordCount(), 0);
    ASSERT_EQ(f.Variables.Count(), 2);
    // Old values are planted here so that the checks below can show them being cleared. Without
    // this, 0 and an empty text could simply be what the variables held from the start.
    f.Variables[0].ValueNumeric = 5;
    f.Variables[1].ValueString = "old";
    // Case 0 does not exist, yet this is no error: the end is reported, the position stays at -1,
    // and the variables are emptied so that no stale value is taken for data.
    f.GotoCase(0);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.CurrentCase(), -1);
    EXPECT_EQ(f.Variables[0].ValueNumeric, 0);
    EXPECT_EQ(f.Variables[1].ValueString, "");
    f.Next();
    EXPECT_TRUE(f.Eof());
    f.Close();
}

TEST(SpssDataRead, RecordCountOnlyWhenReading)
{
    TempDir dir;
    const std::string path = dir.File("a.sav");
    {
        TSPSSDataFile w;
        WriteSample(w, path, false);
    }
    TSPSSDataFile f;
    f.FileName = path;
    f.OpenInMode(fmOpenAppend);
    // The file already holds three cases, but in append mode neither their number nor a position
    // among them is given.
    EXPECT_EQ(f.RecordCount(), -1);
    EXPECT_EQ(f.CurrentCase(), -1);
    // This comes from the file. A new object has Compressed set to true, while the sample was
    // written without compression, so the appended case follows the form of the file.
    EXPECT_FALSE(f.Compressed);
    ASSERT_EQ(f.Variables.Count(), 3);
    // The variables come from the existing dictionary, so cases can be posted at once, without
    // CreateVariable or CommitHeader.
    f.Variables[0].ValueNumeric = 7;
    f.Variables[1].ValueString = "appended";
    f.Post();
    // The position counts the cases posted since the file was opened. This one is case 0 here,
    // although it becomes case 3 of the file.
    EXPECT_EQ(f.CurrentCase(), 0);
    f.Close();

    f.Mode = fmOpenRead;
    f.Open();
    EXPECT_EQ(f.RecordCount(), 4);
    f.GotoCase(3);
    EXPECT_EQ(f.Variables[0].ValueNumeric, 7);
    EXPECT_EQ(f.Variables[1].ValueString, "appended");
    f.Close();
}

TEST(SpssDataRead, AppendingKeepsTheWholeDictionary)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("meta.sav");
    spsstest::RunPsppSyntax(dir,
                            "DATA LIST LIST /x (F8.2) s (A3) y (F4.0).\n"
                            "BEGIN DATA\n1 abc 1\n2 de 9\nEND DATA.\n"
                            "VARIABLE LABELS x 'the x'.\n"
                            "VALUE LABELS x 1 'one' 2 'two' /s 'abc' 'letters'.\n"
                            "MISSING VALUES x (9) s ('zz') y (9 THRU 10).\n"
                            "VARIABLE LEVEL y (ORDINAL).\n"
                            "DOCUMENT A note on the file.\n"
                            "FILE LABEL The file's label.\n"
                            "WEIGHT BY y.\n"
                            "SAVE OUTFILE='" + path + "'.\n");
    // The same commands run before and after appending, and their whole output is compared. A lost
    // label, missing value, document line or weight shows up as a difference.
    const std::string show = "GET FILE='" + path + "'.\nDISPLAY DOCUMENTS.\nDISPLAY FILE LABEL.\n"
                             "SHOW WEIGHT.\nDISPLAY DICTIONARY.\n";
    const std::string before = spsstest::RunPsppSyntax(dir, show);
    // Makes sure that the weight really got into the file and is shown. If it were absent from
    // both outputs, comparing them would prove nothing about it.
    ASSERT_NE(before.find("WEIGHT is y"), std::string::npos) << before;

    TSPSSDataFile f;
    f.FileName = path;
    f.OpenInMode(fmOpenAppend);
    f.Variables[0].ValueNumeric = 3;
    f.Variables[1].ValueString = "new";
    f.Variables[2].ValueNumeric = 2;
    f.Post();
    f.Close();

    // Appending changes the cases and nothing in the dictionary, so the output must be the same to
    // the letter.
    EXPECT_EQ(spsstest::RunPsppSyntax(dir, show), before);
    const auto cases = spsstest::PsppCases(dir, path);
    EXPECT_EQ(cases.Rows, (std::vector<std::vector<std::string>>{
                              {"x", "s", "y"}, {"1", "abc", "1"}, {"2", "de", "9"}, {"3", "new", "2"}}));
}

TEST(SpssDataRead, PsppFilesOfEveryCompression)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    // Widths count bytes: the first string takes two bytes for its umlaut and four for the rest,
    // which just fills A6. The second case has a missing number and a missing date, and the third
    // string is too long and is cut to "toolon".
    const std::string data = "1.25 \"\xC3\x84pfel\" 01-JAN-2000\n. \"a b\" .\n-7 toolongtext 29-FEB-2000\n";
    struct TKind {
        const char* Option;
        bool Compressed;
    };
    for (const TKind k : {TKind{"/COMPRESSED", true}, TKind{"/UNCOMPRESSED", false}, TKind{"/ZCOMPRESSED", true}}) {
        SCOPED_TRACE(k.Option);
        const std::string path = PsppFile(dir, "p.sav", data, k.Option);
        TSPSSDataFile f;
        OpenToRead(f, path);
        // Compressed does not tell the two compressed kinds apart: zlib compression reads as true
        // as well.
        EXPECT_EQ(f.Compressed, k.Compressed);
        ASSERT_EQ(f.Variables.Count(), 3);
        ASSERT_EQ(f.RecordCount(), 3);
        EXPECT_EQ(f.Variables[0].VarLabel, "Z\xC3\xA4hler \xE2\x82\xAC");
        EXPECT_EQ(f.Variables[1].VarType, 6);
        EXPECT_EQ(f.Variables[2].PrintFormat.FormatType, 20);
        EXPECT_EQ(f.Variables[2].PrintFormat.Width, 11);
        f.GotoCase(0);
        EXPECT_EQ(f.Variables[0].ValueNumeric, 1.25);
        EXPECT_EQ(f.Variables[1].ValueString, "\xC3\x84pfel");
        // Seconds since the start of the SPSS calendar. Day 36526 lies 36526 + 115859 = 152385
        // days after it, and 152385 * 86400 = 13166064000.
        EXPECT_EQ(f.Variables[2].ValueNumeric, 13166064000.0);
        EXPECT_EQ(f.Variables[2].DateValue, 36526.0);
        f.Next();
        EXPECT_EQ(f.Variables[0].ValueNumeric, Lowest);
        EXPECT_EQ(f.Variables[1].ValueString, "a b");
        // A missing date reads as no date rather than failing the read.
        EXPECT_EQ(f.Variables[2].ValueNumeric, Lowest);
        EXPECT_EQ(f.Variables[2].DateValue, 0);
        f.Next();
        EXPECT_EQ(f.Variables[1].ValueString, "toolon");
        // 29 February is 59 days after 1 January, so 36526 + 59 = 36585.
        EXPECT_EQ(f.Variables[2].DateValue, 36585.0);
        f.Close();
    }
}

// ---- Dates and times -------------------------------------------------------------------------

TEST(SpssDataDates, ConversionsOfTheComponent)
{
    EXPECT_EQ(DateTimeToSpssDate(36526.0), 13166064000.0);   // 1 January 2000
    EXPECT_EQ(DateTimeToSpssDate(36526.99), 13166064000.0);  // the time of day is dropped
    // Day 0 of the date value is day 115859 of the SPSS calendar, and 115859 * 86400 =
    // 10010217600. The other date results follow from this offset.
    EXPECT_EQ(DateTimeToSpssDate(0.0), 10010217600.0);       // 30 December 1899
    // In a negative date value the whole part is the day and the fraction is still a time counted
    // forward. So -1.25 is cut towards zero to day -1; rounding down would give day -2.
    EXPECT_EQ(DateTimeToSpssDate(-1.25), 10010217600.0 - 86400.0);
    EXPECT_EQ(SpssDateToDateTime(13166064000.0 + 45005.0), 36526.0);
    EXPECT_EQ(SpssDateToDateTime(86400.0), -115858.0);  // 15 October 1582

    const double t = (12 * 3600 + 30 * 60 + 5) / 86400.0;
    EXPECT_EQ(DateTimeToSpssTime(t), 45005.0);
    EXPECT_EQ(DateTimeToSpssTime(36526.0 + t), 45005.0);
    EXPECT_EQ(DateTimeToSpssTime(t + 0.9 / 86400.0), 45005.0);  // milliseconds dropped
    // The fraction is taken without its sign: 0.25 * 86400 = 21600, six in the morning.
    EXPECT_EQ(DateTimeToSpssTime(-1.25), 21600.0);
    EXPECT_EQ(SpssTimeToDateTime(45005.0), t);
    // Writing a time cuts the fraction of a second, but reading rounds it: 45004.5 goes down to
    // 45004 and 45005.5 goes up to 45006, each to the even neighbour.
    EXPECT_EQ(SpssTimeToDateTime(45004.5), 45004.0 / 86400.0);  // ties to even
    EXPECT_EQ(SpssTimeToDateTime(45005.5), 45006.0 / 86400.0);
    EXPECT_EQ(SpssTimeToDateTime(45005.4999), t);
    EXPECT_EQ(SpssTimeToDateTime(86400.0 * 3 + 60.0), 60.0 / 86400.0);  // the days are dropped
    // Seconds that round up to a whole minute carry over.
    EXPECT_EQ(SpssTimeToDateTime(12 * 3600 + 59 * 60 + 59.7), 13.0 / 24.0);

    // Day -200000 lies before the start of the SPSS calendar, since -200000 + 115859 is negative.
    // It is refused and not written as a negative number of seconds.
    EXPECT_EQ(MessageOf<EspssDataError>([] { DateTimeToSpssDate(-200000.0); }),
              "SPSS Data Error: An invalid date value has been encountered.");
    EXPECT_EQ(MessageOf<EspssDataError>([] { DateTimeToSpssDate(std::nan("")); }),
              "SPSS Data Error: An invalid date value has been encountered.");
    EXPECT_EQ(MessageOf<EspssDataError>([] { SpssDateToDateTime(-5.0); }),
              "SPSS Data Error: An invalid date value has been encountered.");
    EXPECT_EQ(MessageOf<EspssDataError>([] { SpssTimeToDateTime(std::nan("")); }),
              "SPSS Data Error: An invalid time value has been encountered.");
}

TEST(SpssDataDates, DateVariablesAreWrittenFromTheirDateValue)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("dates.sav");
    TSPSSDataFile f;
    OpenToWrite(f, path);
    f.CreateVariable("d", "", false, 8);
    f.CreateVariable("ad", "", false, 8);
    f.CreateVariable("t", "", false, 8);
    // The three numbers are format type, width and decimals. They must be set before CommitHeader,
    // because the formats are fixed from then on, and they decide which field Post takes the value
    // from.
    f.Variables[0].PrintFormat = f.Variables[0].WriteFormat = {20, 11, 0};  // DATE11
    f.Variables[1].PrintFormat = f.Variables[1].WriteFormat = {23, 10, 0};  // ADATE10
    f.Variables[2].PrintFormat = f.Variables[2].WriteFormat = {21, 8, 0};   // TIME8
    f.CommitHeader();
    // The .75 is six in the evening. A date variable stores the day alone, so 36526.0 is read back
    // below.
    f.Variables[0].DateValue = 36526.75;
    f.Variables[1].DateValue = 36585.0;
    f.Variables[1].ValueNumeric = 99;  // not what is written
    f.Variables[2].TimeValue = (12 * 3600 + 30 * 60 + 5) / 86400.0;
    f.Post();
    f.Close();

    const auto dict = spsstest::PsppDictionary(dir, path);
    ASSERT_EQ(dict.Rows.size(), 3u);
    EXPECT_EQ(dict.Field(0, "Print Format"), "DATE11");
    EXPECT_EQ(dict.Field(1, "Print Format"), "ADATE10");
    EXPECT_EQ(dict.Field(2, "Print Format"), "TIME8.0");
    // The dates are copied into new variables with a plain number format, so the listing shows the
    // stored seconds beside the formatted dates. For 29 February 2000 that is (36585 + 115859) *
    // 86400 = 13171161600.
    const std::string listing = spsstest::RunPsppSyntax(
        dir, "GET FILE='" + path + "'.\nCOMPUTE dn = d.\nCOMPUTE an = ad.\nFORMATS dn an (F14.0).\nLIST.\n");
    EXPECT_NE(listing.find("01-JAN-2000,02/29/2000,12:30:05,13166064000,13171161600"), std::string::npos)
        << listing;

    // Reading: DATE gives the date value, TIME the time value, other date formats none.
    f.Mode = fmOpenRead;
    f.Open();
    f.GotoCase(0);
    EXPECT_EQ(f.Variables[0].DateValue, 36526.0);
    EXPECT_EQ(f.Variables[1].ValueNumeric, 13171161600.0);
    // An ADATE variable is written from DateValue, but reading does not fill that field. The
    // seconds in ValueNumeric are what a reader has to convert.
    EXPECT_EQ(f.Variables[1].DateValue, 0);
    EXPECT_EQ(f.Variables[2].ValueNumeric, 45005.0);
    EXPECT_EQ(f.Variables[2].TimeValue, (12 * 3600 + 30 * 60 + 5) / 86400.0);
    EXPECT_EQ(f.Variables[2].DateValue, 0);
    f.Close();
}

// ---- Texts of numbers and of results ---------------------------------------------------------

TEST(SpssDataText, NumbersReadAsTextInGeneralFormat)
{
    TempDir dir;
    const std::string path = dir.File("g.sav");
    // Values and texts belong together by position, so an entry added to one array needs its
    // partner in the other at the same place.
    const double values[] = {1.5, 1e20, 0.0001, 0.00001, 123456789012345.0, 1234567890123456.0, -2.5,
                             1.0 / 3.0, 100, 0, -0.000123, Lowest, 1.5e-7};
    // The texts carry at most 15 significant digits. A number of 15 digits stays plain, while the
    // one with 16 is rounded and gets an exponent; 0.0001 stays plain and 0.00001 becomes 1E-5.
    // The lowest double has a text as well and is not left blank.
    const char* texts[] = {"1.5", "1E20", "0.0001", "1E-5", "123456789012345", "1.23456789012346E15", "-2.5",
                           "0.333333333333333", "100", "0", "-0.000123", "-1.79769313486232E308", "1.5E-7"};
    {
        std::int32_t h = 0;
        // The file is written with the spssio functions directly, so the component takes part in
        // the reading alone.
        ASSERT_EQ(spssOpenWrite(path, h), 0);
        ASSERT_EQ(spssSetVarName(h, "x", 0), 0);
        ASSERT_EQ(spssCommitHeader(h), 0);
        for (const double v : values) {
            ASSERT_EQ(spssSetValueNumeric(h, 1.0, v), 0);
            ASSERT_EQ(spssCommitCaseRecord(h), 0);
        }
        ASSERT_EQ(spssCloseWrite(h), 0);
    }
    TSPSSDataFile f;
    OpenToRead(f, path);
    f.GotoCase(0);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // Next after the last value merely reaches the end, so the loop needs no special last
        // step.
        EXPECT_EQ(f.Variables[0].ValueString, texts[i]) << i;
        f.Next();
    }
    // The separator is shared by the whole process. It has to be put back, or later tests in the
    // same process would get commas in their numbers.
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    // The case is read again after the change, and its text is made with the separator now in
    // force.
    f.GotoCase(0);
    EXPECT_EQ(f.Variables[0].ValueString, "1,5");
    DecimalSeparator = saved;
    f.Close();
}

TEST(SpssDataText, ResultTexts)
{
    EXPECT_EQ(SpssErrorText(0), "No Error");
    EXPECT_EQ(SpssErrorText(1), "Error Opening File. The file you specified may not exist or may be corrupted.");
    EXPECT_EQ(SpssErrorText(18), "Invalid missing values specification ( missingFormat is not in the range 0-3)");
    EXPECT_EQ(SpssErrorText(30), "The SPSS Dictionary has already been written with 'spssCommitHeader'");
    EXPECT_EQ(SpssErrorText(31),
              "The SPSS Dictionary of the output file has not yet been written with the 'spssCommitHeader' procedure");
    EXPECT_EQ(SpssErrorText(55), "The prerequisite procedure 'spssSetDEWFirst' was never called");
    // These codes are known but have an empty text, unlike the unknown ones below, which get
    // "Unknown Error.".
    for (const int empty : {11, 13, 17, 21, 24, 27, 28, 41, 48, 49, 50, 52, 53, 56})
        EXPECT_EQ(SpssErrorText(empty), "") << empty;
    for (const int unknown : {25, 26, 29, 32, 34, 37, 40, 42, 44, -1, -5, 57, 1000})
        EXPECT_EQ(SpssErrorText(unknown), "Unknown Error.") << unknown;
    EXPECT_NO_THROW(CheckSpssResult(0));
    // A negative result does not throw, even though SpssErrorText has only "Unknown Error." for
    // it.
    EXPECT_NO_THROW(CheckSpssResult(-5));
    EXPECT_EQ(MessageOf<EspssDataError>([] { CheckSpssResult(22); }),
              "SPSS Data Error: An invalid date value has been encountered.");
}

// ---- Size and damage -------------------------------------------------------------------------

TEST(SpssDataLarge, FiveThousandCasesOfSeventyVariables)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("big.sav");
    constexpr int Cases = 5000;
    constexpr int Vars = 70;
    // Values are worked out from case and variable, so the checks can compute them again instead
    // of keeping 350000 numbers.
    auto valueOf = [](int c, int v) {
        if ((c * 7 + v) % 97 == 0) return -2147483647.0;  // missing
        // Steps of one eighth from -60 to 64.875, which a double holds exactly, so the comparisons
        // need no tolerance. Case 1, variable 2 gives (31 + 34) % 1000 = 65, and 65 / 8 - 60 =
        // -51.875.
        return ((c * 31 + v * 17) % 1000) / 8.0 - 60.0;
    };
    {
        TSPSSDataFile f;
        OpenToWrite(f, path);
        for (int v = 0; v < Vars; ++v) f.CreateVariable("v" + std::to_string(v + 1), "", false, 8);
        f.CommitHeader();
        for (int c = 0; c < Cases; ++c) {
            for (int v = 0; v < Vars; ++v) f.Variables[v].ValueNumeric = valueOf(c, v);
            f.Post();
        }
        f.Close();
    }
    // PSPP sees every value.
    const auto cases = spsstest::PsppCases(dir, path);
    ASSERT_EQ(cases.Rows.size(), static_cast<std::size_t>(Cases + 1));
    // Mismatches are counted, so that a broken file gives one failure and not hundreds of
    // thousands.
    std::size_t mismatches = 0;
    for (int c = 0; c < Cases; ++c) {
        ASSERT_EQ(cases.Rows[static_cast<std::size_t>(c + 1)].size(), static_cast<std::size_t>(Vars));
        for (int v = 0; v < Vars; ++v) {
            const std::string& cell = cases.Rows[static_cast<std::size_t>(c + 1)][static_cast<std::size_t>(v)];
            const double want = valueOf(c, v);
            // The missing value is handled first because its cell is a single blank, which is not
            // a number to parse.
            const bool ok = want == -2147483647.0 ? cell == " " : ParseFloat(cell) == want;
            if (!ok) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // And so do we, the way the loader reads: column by column.
    TSPSSDataFile f;
    OpenToRead(f, path);
    ASSERT_EQ(f.RecordCount(), Cases);
    // Steps of 23 pick the variables 0, 23, 46 and 69, so the first and the last column are both
    // covered. Each pass starts by going back from the end to case 0.
    for (int v = 0; v < Vars; v += 23) {
        f.GotoCase(0);
        for (int c = 0; c < Cases; ++c) {
            const double want = valueOf(c, v);
            ASSERT_EQ(f.Variables[v].ValueNumeric, want == -2147483647.0 ? Lowest : want) << c << "," << v;
            f.Next();
        }
    }
    f.Close();
}

// ---- Bad input -------------------------------------------------------------------------------


// The bytes of a file of ours: an uncompressed numeric and string variable, 20 cases.
std::string OwnFileBytes(const TempDir& dir)
{
    const std::string path = dir.File("own.sav");
    TSPSSDataFile w;
    w.FileName = path;
    w.Compressed = false;
    w.OpenInMode(fmOpenWrite);
    w.CreateVariable("x", "the x", false, 8);
    w.CreateVariable("s", "", true, 4);
    w.CommitHeader();
    for (int i = 0; i < 20; ++i) {
        w.Variables[0].ValueNumeric = i;
        // The lengths run from 0 to 4 and start again, so both an empty and a completely filled
        // string occur.
        w.Variables[1].ValueString = std::string(static_cast<std::size_t>(i % 5), 'a');
        w.Post();
    }
    w.Close();
    return spsstest::ReadBytes(path);
}

// The bytes with another case count in the header (a 32-bit number at offset 80).
std::string WithCaseCount(std::string bytes, std::uint32_t count)
{
    // The lowest byte goes first, whatever the byte order of the machine: 21 becomes 15 00 00 00
    // in hex. With at(), bytes too short to hold the count throw instead of being written past
    // their end.
    for (std::size_t k = 0; k < 4; ++k) bytes.at(80 + k) = static_cast<char>((count >> (8 * k)) & 0xFF);
    return bytes;
}

TEST(SpssDataBadInput, EveryBadFileGivesItsExceptionAndStaysClosed)
{
    TempDir dir;
    const std::string good = OwnFileBytes(dir);
    // Taken before the refused files are opened and compared at the end, so a descriptor that a
    // failing Open forgets to close is noticed.
    const std::size_t fdsBefore = spsstest::OpenDescriptorCount();
    struct TCase {
        const char* What;
        std::string Bytes;
        const char* Message;
    };
    // An uncompressed case takes 16 bytes here, 8 for the number and 4 padded to 8 for the string.
    // Five bytes less therefore cut into the last case, and a count of 21 asks for 16 bytes that
    // are not there. The highest count times 16 no longer fits in 32 bits.
    const TCase cases[] = {
        {"an empty file", "", NotASavText},
        {"a text file", "x,s\r\n1,abc\r\n", NotASavText},
        {"a file cut in its header", good.substr(0, 60), ReadErrorText},
        {"a file cut in its dictionary", good.substr(0, 200), ReadErrorText},
        {"a file cut in its cases", good.substr(0, good.size() - 5), ReadErrorText},
        {"a header claiming more cases", WithCaseCount(good, 21), ReadErrorText},
        {"a header claiming a million cases", WithCaseCount(good, 1000000), ReadErrorText},
        {"a header claiming the most cases there can be", WithCaseCount(good, 0x7FFFFFFF), ReadErrorText},
    };
    for (const TFileMode mode : {fmOpenRead, fmOpenAppend}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (mode == fmOpenRead ? ", reading" : ", appending"));
            const std::string path = dir.File("bad.sav");
            spsstest::WriteBytes(path, c.Bytes);
            std::vector<std::string> events;
            TSPSSDataFile f;
            f.OnOpenData = [&](TSPSSDataFile&) { events.push_back("open"); };
            f.FileName = path;
            f.Mode = mode;
            // The refusal must come from Open itself, before a case is read, and be the same for
            // reading and appending.
            EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Open(); }), c.Message);
            EXPECT_FALSE(f.Active());
            // The open event tells of a file that is ready for use, so it must not be raised when
            // Open fails.
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(spssOpenFileCount(), 0);
            EXPECT_EQ(spsstest::ReadBytes(path), c.Bytes);  // appending never touched it
        }
    }
    // A folder in place of the file, and a file of no name at all.
    TSPSSDataFile f;
    // A folder does exist, so it is not reported as missing but as something that is not a data
    // file.
    f.FileName = dir.Path().string();
    f.Mode = fmOpenRead;
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Open(); }), NotASavText);
    f.FileName = "";
    EXPECT_EQ(MessageOf<EspssFileExistError>([&] { f.Open(); }),
              "SPSS Data Error:  You are trying to open a SPSS data file, but no data file name was specified.");
    EXPECT_EQ(spssOpenFileCount(), 0);
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fdsBefore);
}

TEST(SpssDataBadInput, AHeaderWithoutCaseCountIsCountedFromTheCases)
{
    TempDir dir;
    const std::string path = dir.File("nocount.sav");
    spsstest::WriteBytes(path, WithCaseCount(OwnFileBytes(dir), 0xFFFFFFFF));  // -1: not given
    TSPSSDataFile f;
    OpenToRead(f, path);
    ASSERT_EQ(f.RecordCount(), 20);
    // Going to the last case shows that the counted number can be used for positioning. Its string
    // has 19 % 5 = 4 letters.
    f.GotoCase(19);
    EXPECT_EQ(f.Variables[0].ValueNumeric, 19);
    EXPECT_EQ(f.Variables[1].ValueString, "aaaa");
    f.Close();
}

TEST(SpssDataBadInput, AWriteThatFailsAtCloseLeavesNoFile)
{
    TempDir dir;
    const std::string folder = dir.File("sub");
    std::filesystem::create_directory(folder);
    TSPSSDataFile f;
    std::vector<std::string> events;
    f.OnCloseData = [&](TSPSSDataFile&) { events.push_back("close"); };
    OpenToWrite(f, folder + "/x.sav");
    f.CreateVariable("x", "", false, 8);
    f.CommitHeader();
    f.Post();
    // This remove deletes a folder only when it is empty and throws otherwise. It therefore also
    // shows that nothing has been put into the target folder between Open and Close.
    std::filesystem::remove(folder);  // the folder goes before the file is written
    EXPECT_EQ(MessageOf<EspssBadFileMode>([&] { f.Close(); }),
              "SPSS File Mode Error: Cannot open or write to temporary file");
    // The close event is raised only for a file that was really written. The handle is released
    // all the same, so a caller must not try to close it again.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(spssOpenFileCount(), 0);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
}

TEST(SpssDataRead, APsppFileWithoutCases)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = PsppFile(dir, "zero.sav", "");
    TSPSSDataFile f;
    OpenToRead(f, path);
    EXPECT_EQ(f.RecordCount(), 0);
    EXPECT_EQ(f.Variables.GetVariableNames(), (std::vector<std::string>{"num", "str", "day"}));
    f.GotoCase(0);
    EXPECT_TRUE(f.Eof());
    f.Next();
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.CurrentCase(), -1);
    f.Close();
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- Numbers as text -------------------------------------------------------------------------

// The value of a text that the general format gave (decimal point or the separator, "E").
double ValueOfGeneralText(std::string text, char separator)
{
    // The parser takes a point as the decimal sign whatever the locale, so the separator is turned
    // into one first.
    for (char& c : text) {
        if (c == separator) c = '.';
        if (c == 'E') c = 'e';
    }
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up. Otherwise a text with something stray behind the number
    // would pass with the value of its first part.
    EXPECT_EQ(res.ptr, text.data() + text.size()) << text;
    return v;
}

std::size_t SignificantDigits(const std::string& text)
{
    // Sign, point and exponent are left out, and so are zeros at either end. "-0.000123" gives the
    // digits 0000123, of which three count; "100" has one, and "0" has none.
    std::string digits;
    for (const char c : text) {
        if (c == 'E') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    return first == std::string::npos ? 0 : last - first + 1;
}

TEST(SpssDataText, EveryNumberTextIsTheValueToFifteenDigits)
{
    // Whole numbers, short fractions and full-precision values over the whole range.
    std::vector<double> values;
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::uint64_t seed = 99;
    auto draw = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 53 bits are kept, as many as a double can hold. Dividing them by 2 to the
        // power of 53 is therefore exact and stays below 1.
        return seed >> 11;
    };
    for (int i = 0; i < 3000; ++i) {
        const double mantissa = static_cast<double>(draw()) / 9007199254740992.0;  // [0, 1)
        const int exponent = static_cast<int>(draw() % 60) - 30;
        const double sign = draw() % 2 == 0 ? 1.0 : -1.0;
        switch (i % 4) {
        // The remainder keeps the sign of a negative exponent, so the power of ten runs from -15
        // to 17. Powers of 0 and below truncate to zero, which brings zeros into the test; the
        // high ones give more than 15 digits.
        case 0: values.push_back(sign * std::trunc(mantissa * std::pow(10.0, exponent % 17 + 1))); break;
        case 1: values.push_back(sign * static_cast<double>(draw() % 100000) / 8.0); break;
        // Thousandths mostly have no exact double, yet their text must come out short and without
        // stray digits at the end.
        case 2: values.push_back(sign * static_cast<double>(draw() % 1000000) / 1000.0); break;
        default: values.push_back(sign * mantissa * std::pow(10.0, exponent)); break;
        }
    }
    // Values at the borders: the largest number of 15 digits and the first that needs an exponent,
    // one just above 0.3 that must round to it, and one just below 1e-4 that rounds up to it.
    for (const double v : {999999999999999.0, 1e15, 0.30000000000000004, 0.1, 123456789012345.6,
                           9.9999999999999995e-5, 1e-4, 2.5e-300, 1.7976931348623157e308})
        values.push_back(v);

    TempDir dir;
    const std::string path = dir.File("texts.sav");
    {
        TSPSSDataFile w;
        OpenToWrite(w, path);
        w.CreateVariable("x", "", false, 8);
        w.CommitHeader();
        for (const double v : values) {
            w.Variables[0].ValueNumeric = v;
            w.Post();
        }
        w.Close();
    }
    TSPSSDataFile f;
    OpenToRead(f, path);
    ASSERT_EQ(f.RecordCount(), static_cast<std::int32_t>(values.size()));
    f.GotoCase(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const std::string& text = f.Variables[0].ValueString;
        // x rounded to 15 significant digits, by the library's own rounding.
        char buf[40];
        // One digit before the point and 14 after it make 15 significant digits.
        const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
        double rounded = 0;
        std::from_chars(buf, end, rounded);
        // The values are compared and not the spelling, since the two texts write point and
        // exponent differently.
        EXPECT_EQ(ValueOfGeneralText(text, '.'), rounded) << text << " for " << buf;
        EXPECT_LE(SignificantDigits(text), 15u) << text;
        // An exponent is expected for everything but zero and sizes from 1e-4 to below 1e15. The
        // rounded value decides: 9.9999999999999995e-5 lies below the limit but rounds to 0.0001
        // and so has no exponent.
        EXPECT_EQ(text.find('E') == std::string::npos, v == 0 || (std::fabs(rounded) >= 1e-4 && std::fabs(rounded) < 1e15))
            << text;
        f.Next();
    }
    f.Close();
}

// ---- Damage ----------------------------------------------------------------------------------

// Reads a file through the component the way the loader does. Only the component's own
// exceptions may come out; the number of cases read, or -1 when the component refused the file.
std::int32_t ReadAll(const std::string& path)
{
    TSPSSDataFile f;
    f.FileName = path;
    f.Mode = fmOpenRead;
    try {
        f.Open();
        const std::int32_t n = f.RecordCount();
        // GotoCase reads the first case, so the loop takes n - 1 steps. A file without cases gives
        // 0, which still counts as readable, unlike the -1 of a refusal.
        f.GotoCase(0);
        for (std::int32_t c = 1; c < n; ++c) f.Next();
        f.Close();
        return n;
    } catch (const EspssDataError&) {
    } catch (const EspssBadFileMode&) {
    } catch (const EspssFileExistError&) {
    }
    return -1;
}

// Appends one case to a file that could be read: either the file then holds one case more, or
// appending failed and left the file as it was.
void AppendOneCase(const std::string& path, std::int32_t casesBefore)
{
    const std::string before = spsstest::ReadBytes(path);
    TSPSSDataFile f;
    f.FileName = path;
    try {
        f.OpenInMode(fmOpenAppend);
        f.Post();
        f.Close();
    } catch (const EspssDataError&) {
    } catch (const EspssBadFileMode&) {
    }
    // After an exception the file may still be open, and it must be let go before its bytes are
    // compared. Unlike Close, Abandon may also be called when the file is already closed.
    f.Abandon();
    // Unchanged bytes mean that appending was refused, which is accepted for a damaged file.
    // Changed bytes must form a readable file with one case more.
    if (spsstest::ReadBytes(path) != before) {
        EXPECT_EQ(ReadAll(path), casesBefore + 1);
    }
}

// The damaged files come from four sources: PSPP's compressed and zlib-compressed files with
// strings, a label and dates, one with value labels, missing values, a document and a weight, and
// our own uncompressed file. Each source is cut at every length, then damaged by single flipped
// bits and by bursts of flips and of 0xFF bytes. The sweep is split by source and by kind of damage
// so that the test processes share it.
struct TDamageSource {
    std::string Bytes;
    std::int32_t Cases;
};

TDamageSource MakeDamageSource(const TempDir& dir, std::int32_t source)
{
    // Five cases with a missing number and date, a string with a blank inside, an empty string and
    // dates from 1900 to 2024. The number of cases returned below has to follow this text.
    const std::string data =
        "1.25 abc 01-JAN-2000\n. \"x y\" .\n3 zzzzzz 29-FEB-2000\n4 q 01-MAR-1900\n5 \"\" 31-DEC-2024\n";
    switch (source) {
    case 0: return {spsstest::ReadBytes(PsppFile(dir, "src1.sav", data, "/COMPRESSED")), 5};
    case 1: return {spsstest::ReadBytes(PsppFile(dir, "src2.sav", data, "/ZCOMPRESSED")), 5};
    case 2: {
        const std::string rich = dir.File("src3.sav");
        spsstest::RunPsppSyntax(dir, "DATA LIST LIST /x (F8.2) s (A3).\nBEGIN DATA\n1 abc\n9 de\nEND DATA.\n"
                                     "VALUE LABELS x 1 'one' 2 'two' /s 'abc' 'letters'.\n"
                                     "MISSING VALUES x (9) s ('zz').\nDOCUMENT A note.\nFILE LABEL Label.\n"
                                     "WEIGHT BY x.\nSAVE OUTFILE='" + rich + "'.\n");
        return {spsstest::ReadBytes(rich), 2};
    }
    // Any number above 2 ends up here. A new source therefore needs its own case label, or it
    // would quietly test these bytes again.
    default: return {OwnFileBytes(dir), 20};
    }
}
// Must agree with the sources handled above and with the list at the end of the file, which names
// each source twice, once for cuts and once for flips.
constexpr std::int32_t DamageSourceCount = 4;

// The 1000 flipped copies of one source. One generator runs on through the sources in turn; how
// far one source moves it does not depend on the source's bytes.
std::vector<std::string> FlippedCopies(const std::string& bytes, std::uint32_t& seed)
{
    // Multiplying by the limit and keeping the upper 32 bits gives a number from 0 to below - 1.
    // With a seed of 2147483648 and a limit of 6 the result is 3.
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * below) >> 32);
    };
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::vector<std::string> copies;
    for (int k = 0; k < 1000; ++k) {
        std::string b = bytes;
        // The first 100 copies get a single change, the others one to six.
        const int flips = k < 100 ? 1 : 1 + static_cast<int>(next(6));
        for (int j = 0; j < flips; ++j) {
            const std::uint32_t at = next(size);
            // Each third copy gets bytes of 0xFF and the others flipped bits. The bit is drawn
            // only for a flip, so the number of draws depends on k and the seed, not on the
            // content. Changes may cancel each other, so a copy can equal the source.
            b[at] = static_cast<char>(k % 3 == 0 ? 0xFF : b[at] ^ static_cast<char>(1u << next(8)));
        }
        copies.push_back(std::move(b));
    }
    return copies;
}

struct TDamageCase {
    std::int32_t Source;
    bool Cuts;  // every cut of the file, else its flipped copies
    // Flipped copies still readable at least: the sweep also reaches the cases, not only the header.
    std::int32_t MinReadable;
};

class SpssDataDamage : public ::testing::TestWithParam<TDamageCase> {};

TEST_P(SpssDataDamage, CorruptedFilesFailCleanly)
{
    KV_REQUIRE_PSPP();
    const TDamageCase& c = GetParam();
    TempDir dir;
    const TDamageSource src = MakeDamageSource(dir, c.Source);
    const std::string path = dir.File("damaged.sav");
    const std::size_t fdsBefore = spsstest::OpenDescriptorCount();
    // The comma makes sure that the file is written before it is read. The undamaged source must
    // give its known number of cases, or the refusals below would prove nothing.
    ASSERT_EQ((spsstest::WriteBytes(path, src.Bytes), ReadAll(path)), src.Cases);
    const auto size = static_cast<std::uint32_t>(src.Bytes.size());
    if (c.Cuts) {
        // Every cut is noticed: a file that ends early is refused as it is opened.
        for (std::uint32_t len = 0; len < size; ++len) {
            // The lengths run from 0 to one byte short of the whole, so even the loss of the last
            // byte has to be noticed.
            spsstest::WriteBytes(path, src.Bytes.substr(0, len));
            TSPSSDataFile f;
            f.FileName = path;
            f.Mode = fmOpenRead;
            const std::string message = MessageOf<EspssBadFileMode>([&] { f.Open(); });
            ASSERT_TRUE(message == NotASavText || message == ReadErrorText || message == DamagedText)
                << len << ": " << message;
        }
    } else {
        std::uint32_t seed = 12345;
        // Moves the generator past the earlier sources, so each test gets the same damage whether
        // it runs alone or with the others. One byte is enough for this: the position is then
        // always 0, but drawing it still advances the seed.
        for (std::int32_t earlier = 0; earlier < c.Source; ++earlier) FlippedCopies(std::string(1, '\0'), seed);
        std::int32_t readable = 0;
        for (const std::string& b : FlippedCopies(src.Bytes, seed)) {
            // Each copy replaces the file completely, so a case appended in the round before does
            // not carry over.
            spsstest::WriteBytes(path, b);
            const std::int32_t n = ReadAll(path);
            if (n >= 0) {
                // Appending syncs the file to the disc: every 8th is enough.
                if (++readable % 8 == 0) {
                    ASSERT_NO_FATAL_FAILURE(AppendOneCase(path, n));
                }
            }
        }
        EXPECT_GE(readable, c.MinReadable);
    }
    EXPECT_EQ(spssOpenFileCount(), 0);
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fdsBefore);  // no file left open by the system
}

// The four sources' cuts and their flipped copies number more than 6000 in all.
TEST(SpssDataDamageSweep, HasMoreThanSixThousandVariants)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    std::size_t variants = 0;
    // Each source has one cut for each length from 0 to its size less one, and 1000 flipped
    // copies. The flips make 4000, so the four sources together must be longer than 2000 bytes.
    for (std::int32_t source = 0; source < DamageSourceCount; ++source)
        variants += MakeDamageSource(dir, source).Bytes.size() + 1000;
    EXPECT_GT(variants, 6000u);
}

// The entries for cuts have 0 as their last number because that branch does not look at it.
INSTANTIATE_TEST_SUITE_P(
    Sweep, SpssDataDamage,
    // Of the flipped copies, 246 to 433 per source are read: more than 200 in all at the least.
    ::testing::Values(TDamageCase{0, true, 0}, TDamageCase{1, true, 0}, TDamageCase{2, true, 0},
                      TDamageCase{3, true, 0}, TDamageCase{0, false, 60}, TDamageCase{1, false, 60},
                      TDamageCase{2, false, 60}, TDamageCase{3, false, 60}),
    [](const ::testing::TestParamInfo<TDamageCase>& param) {
        // Gives names such as "CutsOfSource0". They must be unique and made of letters and digits,
        // so a further kind of damage needs a word of its own here.
        return std::string(param.param.Cuts ? "Cuts" : "Flips") + "OfSource" + std::to_string(param.param.Source);
    });

}  // namespace
}  // namespace kv
