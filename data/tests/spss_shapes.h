// The shapes of a dictionary as surveys have them: names of every length and character set,
// numbers and strings of every class of width, each without labels, with value labels, with
// missing values or with both, written by PSPP, read by PSPP and by our reader and compared by
// what a user sees: names, variable labels, values, value labels and missing values. Shared by
// the test of the shapes and the shape campaign.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spss_content.h"
#include "spss_test_support.h"

namespace kv::spsstest {

struct TShapeVariable {
    std::string Name;
    std::int32_t Width = 0;  // 0: a number (F2.0), else A of the width
};

// A file of shapes: its variables in one character set, each with the same extras, and three
// cases: a text of the set (or a number), the missing value and the labelled value.
struct TShapeFile {
    std::string Row;     // what it shows, for reports
    std::string Locale;  // as PSPP's SET LOCALE names the set
    std::vector<TShapeVariable> Vars;
    bool Labels = false;   // a value label on every variable
    bool Missing = false;  // missing values on every variable
    bool ThreeMissing = false;  // with Missing: three each (else two on a number, one on a string)
    std::string Save;      // /UNCOMPRESSED, /COMPRESSED or /ZCOMPRESSED
    std::string Text;      // a text of the set, for values and labels
    std::string Path;
    // Rows of the edges: the syntax that writes the file (in place of ShapeSyntax's), or a file PSPP
    // wrote whose bytes WithOneLengthMissingValues changes into Path; PSPP's reading of the file it
    // wrote is the reading to agree with. PSPP's missing values of each variable show that the
    // file holds the shape (a count of cases other than 3 is given).
    std::string Syntax;
    std::string Source;
    std::vector<std::string> PsppMissing;
    std::size_t Cases = 3;
    // The file PSPP reads for the comparison.
    const std::string& PsppPath() const { return Source.empty() ? Path : Source; }
};

// The PSPP syntax that writes the file.
std::string ShapeSyntax(const TShapeFile& f);

// A reading of a file in the form PSPP shows it: names and labels as they are, values and missing
// values as texts (a number in its shortest form, a string without its trailing blanks, so that
// system-missing and a blank string both read as nothing), each value label as
// "variable|value|label", sorted.
struct TShapeReading {
    bool Read = false;
    std::string Refusal;  // ours, where we refused it
    std::string Reports;  // the sanitizer's reports of our reader
    std::vector<std::string> Names;
    std::vector<std::string> VarLabels;
    std::vector<std::string> Formats;  // "print/write", a format's decimals shown only where not 0
    std::vector<std::string> Missing;
    std::vector<std::string> ValueLabels;
    std::vector<std::vector<std::string>> Cases;
};

// PSPP's readings of the files, in one run of PSPP (DISPLAY DICTIONARY and SAVE TRANSLATE of each).
std::vector<TShapeReading> PsppShapeReadings(const TempDir& dir, const std::vector<std::string>& savs);

// Our reader's reading of a file (through the reader program the layer uses).
TShapeReading OurShapeReading(const std::string& sav);

// Where the readings differ first; empty where they agree.
std::string ShapeDifference(const TShapeReading& ours, const TShapeReading& pspp);

// The rows of the shape test: names of at most 8 bytes, of 9 to 64 bytes and of several bytes a
// character (UTF-8, Big5, Shift_JIS, ISO-2022-JP, windows-1252 with "ß"), each a file of a number
// and strings of 1, 8, 9, 255 and 256 bytes, without labels, with value labels, with missing values
// and with both; then the edges (ShapeEdgeFiles); the paths in the folder.
std::vector<TShapeFile> ShapeTestFiles(const TempDir& dir);

// The edges of the shapes: every count of missing values (none to three) of a number and of
// strings of 4, 12 and 300 bytes, and a number's ranges with LO and HI, in each compression; the
// missing values of long strings in the layout SPSS writes them (one length before all values,
// where PSPP gives one before each); a string whose 8 bytes at a value position are those of
// system-missing, in Latin-1 and windows-1251 and each compression; a string of 256 bytes in
// ISO-2022-CN; strings filled to 32767 and 32766 bytes; a label on the blank string; print and
// write formats that differ.
std::vector<TShapeFile> ShapeEdgeFiles(const TempDir& dir);

// The bytes of an uncompressed or bytecode-compressed file whose record of long strings' missing
// values PSPP wrote (a length before each value), in the layout SPSS writes (one length before
// all of a variable's values).
std::string WithOneLengthMissingValues(const std::string& bytes);

// The corpus of the shape campaign: one variable a file beside a number, over more character sets,
// widths and the three compressions, each also with value labels and three missing values; and
// the edges (ShapeEdgeFiles) PSPP writes.
std::vector<TShapeFile> ShapeCampaignFiles(const TempDir& dir);

}  // namespace kv::spsstest
