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
    std::string Save;      // /UNCOMPRESSED, /COMPRESSED or /ZCOMPRESSED
    std::string Text;      // a text of the set, for values and labels
    std::string Path;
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
// and with both; the paths in the folder.
std::vector<TShapeFile> ShapeTestFiles(const TempDir& dir);

// The corpus of the shape campaign: one variable a file beside a number, over more character sets,
// widths and the three compressions.
std::vector<TShapeFile> ShapeCampaignFiles(const TempDir& dir);

}  // namespace kv::spsstest
