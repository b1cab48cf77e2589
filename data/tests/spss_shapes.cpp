/*
 * Generates PSPP syntax that writes test data files, then reduces PSPP's reading of a file and our
 * reader's reading of it to one textual form, so that the two can be compared field by field. Rows
 * come from ShapeTestFiles or ShapeCampaignFiles; ShapeSyntax gives the syntax for a row, while a
 * row with a Source gets its bytes from WithOneLengthMissingValues. PsppShapeReadings and
 * OurShapeReading then fill the readings that ShapeDifference compares. Both sides must treat
 * numbers, trailing blanks, missing values and formats alike, so a change to the text form on one
 * side needs the same change on the other.
 */
#include "spss_shapes.h"

#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "spss_reader.h"
#include "spssio.h"

namespace kv::spsstest {

namespace {

// The bytes the text takes in the set (PSPP's name of it); -1 where it is no text of the set.
long BytesInSet(const std::string& text, const std::string& locale)
{
    iconv_t cd = iconv_open(locale.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    std::string in = text;
    // Four bytes a source byte and 16 more leave room for the escape sequences of the stateful
    // sets, so that a short output buffer is not taken for a text outside the set.
    std::string out(text.size() * 4 + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
    // The call without input writes the sequence that returns a stateful set to its initial state,
    // and those bytes count towards the width. "女性場所" in ISO-2022-JP takes 3 bytes of escape, 8 of
    // characters and 3 of closing escape, 14 in all.
    ok = ok && iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok ? static_cast<long>(out.size() - toLeft) : -1;
}

// The first bytes of an ASCII text, at most width of them.
std::string Cut(const std::string& text, std::int32_t width)
{
    // A negative width must become 0 before the cast, or it would turn into a huge size and let
    // the whole text through.
    return text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

// The values of a string variable of the width: a text of the set where it fits (with more bytes
// where the width has room for them), the missing value and the labelled value.
std::string CaseText(const TShapeFile& f, std::int32_t width)
{
    const long bytes = BytesInSet(f.Text, f.Locale);
    // The ASCII text replaces one that is too long, since a cut by bytes could split a character.
    // "Ärger ça" takes 10 bytes in UTF-8, so a width of 9 gives "abcdefgh" and a width of 1 gives
    // "a".
    if (bytes < 0 || bytes > width) return Cut("abcdefgh", width);
    std::string text = f.Text;
    // The filled text comes to 19 bytes less than the width, so trailing blanks remain to be
    // trimmed. With 10 bytes in a width of 256: 10, one blank and 226 letters make 237.
    if (width - bytes > 40) text += " " + std::string(static_cast<std::size_t>(width - bytes - 20), 'L');
    return text;
}

// The fixed texts begin with different letters (m here, l for the labelled value, n and p for
// further missing values), so they stay distinct when a width of 1 cuts them to one byte.
std::string MissingText(std::int32_t width) { return Cut("mis", width); }
std::string LabelledText(std::int32_t width) { return Cut("lab", width); }

std::string NumberText(double x)
{
    // The blank becomes an empty text where cells are trimmed, so system-missing compares equal to
    // a blank cell.
    if (x == sav::Sysmis) return " ";
    char buf[32];
    // Called without a format, to_chars gives the shortest text that reads back as the same
    // double; 32 bytes hold the longest of these.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

// A number as PSPP shows it: system-missing as a blank, else in its shortest form.
std::string PsppNumber(const std::string& text)
{
    double x = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
    // from_chars stops at the first character it can't use, so the end must be checked too. "9.50"
    // becomes "9.5", while a word such as LOWEST is no number and comes back unchanged.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return text;
    return NumberText(x);
}

std::string TrimmedRight(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// PSPP's column of missing values in the form of the reading: "9; 99" or "\"mis     \"".
std::string PsppMissing(const std::string& field)
{
    std::string out;
    std::size_t i = 0;
    while (i < field.size()) {
        // Items are cut at "; ". The last one ends at the end of the field, and the step of 2 past
        // it then ends the loop; an empty field gives an empty text.
        std::size_t end = field.find("; ", i);
        if (end == std::string::npos) end = field.size();
        std::string item = field.substr(i, end - i);
        // Quoted items are tested first, so a string value that contains " THRU " is not taken for
        // a range. In an unquoted range each bound is normalised by itself: "1.0 THRU 2.0" becomes
        // "1 THRU 2".
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
            item = "\"" + TrimmedRight(item.substr(1, item.size() - 2)) + "\"";
        else if (const std::size_t thru = item.find(" THRU "); thru != std::string::npos)
            item = PsppNumber(item.substr(0, thru)) + " THRU " + PsppNumber(item.substr(thru + 6));
        else
            item = PsppNumber(item);
        out += (out.empty() ? "" : "; ") + item;
        i = end + 2;
    }
    return out;
}

// A bound of a missing range as PSPP shows it: LO and HI as LOWEST and HIGHEST.
std::string BoundText(double x)
{
    if (x == std::numeric_limits<double>::max()) return "HIGHEST";
    // SPSS files keep the most negative double for system-missing, so LO is the next double above
    // it and not the extreme itself.
    if (x == std::nextafter(-std::numeric_limits<double>::max(), 0.0)) return "LOWEST";
    return NumberText(x);
}

std::string OurMissing(const sav::TVarDef& v)
{
    std::string out;
    // A single value is held as a range whose bounds are equal and is shown once. The quotes, "
    // THRU " and "; " must match what PsppMissing produces, as the two texts are compared whole.
    for (const sav::TMissingRange& m : v.Missing) {
        std::string item;
        if (v.Type > 0)
            item = "\"" + TrimmedRight(m.Low.Text) + "\"" +
                   (m.Low.Text == m.High.Text ? "" : " THRU \"" + TrimmedRight(m.High.Text) + "\"");
        else
            item = BoundText(m.Low.Number) +
                   (m.Low.Number == m.High.Number ? "" : " THRU " + BoundText(m.High.Number));
        out += (out.empty() ? "" : "; ") + item;
    }
    return out;
}

// A format as PSPP shows it, in the form of the reading: "F2.0" is "F2".
std::string PsppFormat(const std::string& text)
{
    // Just a decimal part of exactly ".0" goes: "F2.0" becomes "F2", while "F8.3" and "A12" stay
    // as they are.
    return text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0 ? text.substr(0, text.size() - 2) : text;
}

// The tables of one file in PSPP's CSV output: its "Variables" rows by heading, and its value
// labels.
void ReadPsppTables(const std::vector<std::vector<std::string>>& rows, TShapeReading& r)
{
    // The rows are read as a small state machine: a "Table: " row names the table and clears the
    // headings, the next row that isn't empty gives the headings, and later rows are data until an
    // empty row closes the table. The variable is kept from row to row for the value labels.
    std::string table;
    std::vector<std::string> headings;
    std::string variable;
    for (const auto& row : rows) {
        if (row.size() == 1 && row[0].rfind("Table: ", 0) == 0) {
            table = row[0].substr(7);
            headings.clear();
            continue;
        }
        if (row.empty()) {
            table.clear();
            continue;
        }
        if (headings.empty()) {
            headings = row;
            continue;
        }
        // A row with another number of cells than the headings can't be matched to columns and is
        // passed over.
        if (table == "Variables" && row.size() == headings.size()) {
            // A column PSPP leaves out (the labels, where no variable has one) reads as empty.
            std::map<std::string, std::string> field;
            for (std::size_t i = 0; i < row.size(); ++i) field[headings[i]] = row[i];
            r.Read = true;
            r.Names.push_back(field["Name"]);
            r.VarLabels.push_back(field["Label"]);
            r.Formats.push_back(PsppFormat(field["Print Format"]) + "/" + PsppFormat(field["Write Format"]));
            r.Missing.push_back(PsppMissing(field["Missing Values"]));
        } else if (table == "Value Labels" && row.size() == 3) {
            // A variable with a label goes by it there.
            if (!row[0].empty()) {
                const auto labelled = std::find(r.VarLabels.begin(), r.VarLabels.end(), row[0]);
                variable = labelled == r.VarLabels.end()
                               ? row[0]
                               : r.Names[static_cast<std::size_t>(labelled - r.VarLabels.begin())];
            }
            r.ValueLabels.push_back(variable + "|" + row[1] + "|" + row[2]);
        }
    }
}

// A kind of names: its variables in the set, and a text of the set.
TShapeFile Kind(std::string row, std::string locale, std::vector<TShapeVariable> vars, std::string text)
{
    // Widths, extras, compression and path keep their defaults here; the functions that build the
    // rows set them on copies.
    TShapeFile f;
    f.Row = std::move(row);
    f.Locale = std::move(locale);
    f.Vars = std::move(vars);
    f.Text = std::move(text);
    return f;
}

void AddUtf8Names(std::vector<TShapeFile>& kinds)
{
    std::string longest = "answer_of_the_respondent_in_the_first_wave_";
    // The prefix has 43 bytes, so 21 letters fill it to 64. A prefix longer than 64 bytes would
    // make the subtraction wrap round.
    longest += std::string(64 - longest.size(), 'x');
    // The order of the names matters: ShapeTestFiles gives them widths by position, so "num"
    // becomes the number and "vls" the string of 256 bytes. It has six widths, and a kind must not
    // list more names than that.
    kinds.push_back(Kind("names of at most 8 bytes", "UTF-8",
                     {{"num"}, {"s1"}, {"shortvar"}, {"s9"}, {"LongStr"}, {"vls"}}, "Ärger ça"));
    kinds.push_back(Kind("names of 9 to 64 bytes", "UTF-8",
                     {{"num_answer_code"}, {"respondent_sex"}, {"respondent_code"}, {"respondent_city"},
                      {"school_district"}, {longest}}, "Ärger ça"));
    kinds.push_back(Kind("UTF-8 names", "UTF-8",
                     {{"größe_wert"}, {"ñ"}, {"städtename"}, {"名前"}, {"öffentlicher_schulbezirk"}, {"日本語のテキスト"}}, "Ärger ça"));
}

void AddLegacyNames(std::vector<TShapeFile>& kinds)
{
    // The text takes two bytes a character in Big5, so its 8 bytes exactly fill a string of width
    // 8.
    kinds.push_back(Kind("Big5 names", "BIG5",
                     {{"年齡性別學校名稱"}, {"項目"}, {"性別"}, {"年齡"}, {"臺灣地區名稱"}, {"標籤甲乙丙丁戊己"}}, "漢字臺灣"));
    kinds.push_back(Kind("Shift_JIS names", "SHIFT_JIS",
                     {{"日本"}, {"能"}, {"表示"}, {"表題文字列"}, {"ソフト名前"}, {"データ項目"}}, "日本語"));
    // No two of these names begin with the same character: PSPP then gives the second the short
    // name _A, which it renames VAR001 when it reads the file, and splits a very long string so.
    kinds.push_back(Kind("ISO-2022-JP names", "ISO-2022-JP",
                     {{"女性"}, {"場所"}, {"書名"}, {"年齢"}, {"表示"}, {"学生番号"}}, "女性場所"));
    kinds.push_back(Kind("windows-1252 names with \"ß\"", "WINDOWS-1252",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, "Straße Ä"));
}

// The leading slash is part of the syntax; titles of rows drop it with substr(1) or save + 1.
const char* const SaveOptions[] = {"/UNCOMPRESSED", "/COMPRESSED", "/ZCOMPRESSED"};

}  // namespace

std::string ShapeSyntax(const TShapeFile& f)
{
    // This return must come first: the rows of the edges have no variables, and the code below
    // uses Vars.front(). A row with a Source returns an empty text, as PSPP doesn't write its
    // file.
    if (!f.Syntax.empty() || !f.Source.empty()) return f.Syntax;
    // Each variable adds one column to the three case lines. A number gets 1, 9 and 2, so the
    // second case holds a missing value and the third the value with a label.
    std::string names, cases[3], labels, missing;
    for (const TShapeVariable& v : f.Vars) {
        names += " " + v.Name + (v.Width == 0 ? " (F2.0)" : " (A" + std::to_string(v.Width) + ")");
        if (v.Width == 0) {
            cases[0] += " 1";
            cases[1] += " 9";
            cases[2] += " 2";
            labels += " /" + v.Name + " 2 'two " + f.Text + "'";
            missing += " " + v.Name + (f.ThreeMissing ? " (9, 99, 98)" : " (9, 99)");
            continue;
        }
        cases[0] += " '" + CaseText(f, v.Width) + "'";
        cases[1] += " '" + MissingText(v.Width) + "'";
        cases[2] += " '" + LabelledText(v.Width) + "'";
        labels += " /" + v.Name + " '" + LabelledText(v.Width) + "' 'label " + f.Text + "'";
        // With three missing values and a width of 1 this gives ('m', 'n', 'p'); at a width of 3
        // or more the texts are whole.
        missing += " " + v.Name + " ('" + MissingText(v.Width) + "'" +
                   (f.ThreeMissing ? ", '" + Cut("nis", v.Width) + "', '" + Cut("pis", v.Width) + "'" : "") + ")";
    }
    // The first variable alone gets a variable label, so ReadPsppTables can turn that label back
    // into one name. The locale is set before the names and data that are to be held in the set.
    std::string s = "SET LOCALE='" + f.Locale + "'.\nDATA LIST LIST /" + names + ".\nBEGIN DATA\n" + cases[0] + "\n" +
                    cases[1] + "\n" + cases[2] + "\nEND DATA.\nVARIABLE LABELS " + f.Vars.front().Name + " 'Variable " +
                    f.Text + "'.\n";
    // The list begins with " /"; the first two characters are dropped because the slash stands
    // between variables, not before the first.
    if (f.Labels) s += "VALUE LABELS " + labels.substr(2) + ".\n";
    if (f.Missing) s += "MISSING VALUES" + missing + ".\n";
    return s + "SAVE OUTFILE='" + f.Path + "' " + f.Save + ".\n";
}

std::vector<TShapeReading> PsppShapeReadings(const TempDir& dir, const std::vector<std::string>& savs)
{
    // PSPP stops a job after 100 warnings: files of some sets warn of each of their names.
    std::string syntax = "SET MXWARNS=1000000 MXERRS=1000000.\n";
    // The ECHO line marks where a file's output begins. NEW FILE empties the active dataset, so
    // that a GET that fails doesn't leave the previous file's dictionary and cases to be shown
    // under this number.
    for (std::size_t i = 0; i < savs.size(); ++i)
        syntax += "ECHO 'KVSHAPE " + std::to_string(i) + "'.\nNEW FILE.\nGET FILE='" + savs[i] +
                  "'.\nDISPLAY DICTIONARY.\nSAVE TRANSLATE /OUTFILE='" +
                  dir.File("shape" + std::to_string(i) + ".csv") + "' /TYPE=CSV /FIELDNAMES /REPLACE.\n";
    WriteBytes(dir.File("shapes.sps"), syntax);
    Run(dir, "pspp -o '" + dir.File("shapes.csv") + "' '" + dir.File("shapes.sps") + "'");
    std::vector<std::vector<std::vector<std::string>>> parts(savs.size());
    // The starting value is one past the last file, so output before the first marker belongs to
    // no part and is dropped below.
    std::size_t part = savs.size();
    for (auto& row : ParseCsv(ReadBytes(dir.File("shapes.csv")))) {
        if (row.size() == 1 && row[0].rfind("KVSHAPE ", 0) == 0) {
            part = static_cast<std::size_t>(std::stoul(row[0].substr(8)));
            continue;
        }
        if (part < parts.size()) parts[part].push_back(std::move(row));
    }
    std::vector<TShapeReading> readings(savs.size());
    for (std::size_t i = 0; i < savs.size(); ++i) {
        ReadPsppTables(parts[i], readings[i]);
        const std::string csv = dir.File("shape" + std::to_string(i) + ".csv");
        // The cases decide whether the file counts as read: without a CSV file Read goes back to
        // false, even where the dictionary was displayed.
        if (!fs::exists(csv)) {
            readings[i].Read = false;
            continue;
        }
        auto rows = ParseCsv(ReadBytes(csv));
        // Row 0 holds the field names that /FIELDNAMES asks for.
        for (std::size_t c = 1; c < rows.size(); ++c) {
            for (std::string& cell : rows[c]) cell = TrimmedRight(cell);
            readings[i].Cases.push_back(rows[c]);
        }
        // Both readings sort their value labels, so the order in which PSPP or our reader lists
        // them makes no difference.
        std::sort(readings[i].ValueLabels.begin(), readings[i].ValueLabels.end());
    }
    return readings;
}

TShapeReading OurShapeReading(const std::string& sav)
{
    TShapeReading r;
    sav::TSavContent c;
    sav::TReaderRun run;
    const std::int32_t result = sav::ParseInReader(sav, 1000, c, &run);
    // The reports are fetched after the run and before the result is looked at, so a refused file
    // still carries them.
    r.Reports = CheckReaderReports(sav);
    if (result != SPSS_OK) {
        r.Refusal = run.Failure;
        return r;
    }
    r.Read = true;
    for (const sav::TVarDef& v : c.Vars) {
        r.Names.push_back(v.Name);
        r.VarLabels.push_back(v.Label);
        r.Formats.push_back(sav::FormatString(v.Print) + "/" + sav::FormatString(v.Write));
        r.Missing.push_back(OurMissing(v));
        const auto set = c.ValueLabels.find(v.LabelSet);
        // A variable without a label set, or with one the content doesn't hold, adds no value
        // labels. Variables that share a set each get its labels under their own name.
        if (v.LabelSet.empty() || set == c.ValueLabels.end()) continue;
        for (const sav::TValueLabel& l : set->second)
            r.ValueLabels.push_back(v.Name + "|" +
                                    (v.Type > 0 ? TrimmedRight(l.Value.Text) : NumberText(l.Value.Number)) + "|" +
                                    l.Label);
    }
    std::sort(r.ValueLabels.begin(), r.ValueLabels.end());
    for (std::size_t row = 0; row < c.Cases.size(); ++row) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < c.Vars.size(); ++i) {
            const sav::TCell cell = c.Cases.Cell(row, i);
            // The format of a number plays no part here: both system-missing and a blank string
            // end as an empty cell.
            cells.push_back(TrimmedRight(c.Vars[i].Type > 0 ? cell.Text : NumberText(cell.Number)));
        }
        r.Cases.push_back(cells);
    }
    return r;
}

std::string ShapeDifference(const TShapeReading& ours, const TShapeReading& pspp)
{
    // The order of these tests sets what is reported: a sanitizer report counts even where the
    // readings agree, and PSPP's failure comes before our refusal, since without its reading there
    // is nothing to compare with.
    if (!ours.Reports.empty()) return "a sanitizer report of the reader: " + ours.Reports;
    if (!pspp.Read) return "PSPP did not read it";
    if (!ours.Read) return "refused: " + ours.Refusal;
    // A long text is shown by its start and its length.
    const auto list = [](const std::vector<std::string>& v) {
        std::string s;
        // The limit is in bytes: a value of 32767 bytes appears as its first 40 and "... (32767
        // bytes)".
        for (const std::string& x : v)
            s += "[" + (x.size() <= 80 ? x : x.substr(0, 40) + "... (" + std::to_string(x.size()) + " bytes)") + "]";
        return s;
    };
    if (ours.Names != pspp.Names) return "names " + list(ours.Names) + ", PSPP " + list(pspp.Names);
    if (ours.VarLabels != pspp.VarLabels)
        return "variable labels " + list(ours.VarLabels) + ", PSPP " + list(pspp.VarLabels);
    if (ours.Formats != pspp.Formats) return "formats " + list(ours.Formats) + ", PSPP " + list(pspp.Formats);
    if (ours.Missing != pspp.Missing) return "missing values " + list(ours.Missing) + ", PSPP " + list(pspp.Missing);
    if (ours.ValueLabels != pspp.ValueLabels)
        return "value labels " + list(ours.ValueLabels) + ", PSPP " + list(pspp.ValueLabels);
    if (ours.Cases != pspp.Cases) {
        // The loop covers the cases both sides have and reports the first that differs, counted
        // from 1. If it finds none, one side has more cases, and the counts tell the difference.
        for (std::size_t c = 0; c < ours.Cases.size() && c < pspp.Cases.size(); ++c)
            if (ours.Cases[c] != pspp.Cases[c])
                return "case " + std::to_string(c + 1) + " " + list(ours.Cases[c]) + ", PSPP " + list(pspp.Cases[c]);
        return std::to_string(ours.Cases.size()) + " cases, PSPP " + std::to_string(pspp.Cases.size());
    }
    return {};
}

std::vector<TShapeFile> ShapeTestFiles(const TempDir& dir)
{
    std::vector<TShapeFile> kinds;
    AddUtf8Names(kinds);
    AddLegacyNames(kinds);
    // The widths stand on both sides of limits of the file format: 8 bytes fill one value position
    // and 9 need a second; 255 is the longest string kept in one segment and 256 takes more. 0 is
    // the number.
    const std::int32_t widths[] = {0, 1, 8, 9, 255, 256};
    const char* const extras[] = {"", ", value labels", ", missing values", ", value labels and missing values"};
    std::vector<TShapeFile> files;
    for (const TShapeFile& kind : kinds) {
        for (int e = 0; e < 4; ++e) {
            TShapeFile f = kind;
            for (std::size_t i = 0; i < f.Vars.size(); ++i) f.Vars[i].Width = widths[i];
            // The bits of e choose the extras in the order of the titles: 0 none, 1 labels, 2
            // missing values, 3 both.
            f.Labels = (e & 1) != 0;
            f.Missing = (e & 2) != 0;
            // The compressions rotate over the files rather than multiply them. With four extras a
            // kind, the next kind starts one compression further on, so three successive kinds
            // pair each extra with each compression.
            f.Save = SaveOptions[files.size() % 3];
            f.Row = kind.Row + extras[e] + " (" + f.Save.substr(1) + ")";
            // The count of files so far numbers the path, so it must be taken before the row is
            // added.
            f.Path = dir.File("shape" + std::to_string(files.size()) + ".sav");
            files.push_back(std::move(f));
        }
    }
    for (TShapeFile& f : ShapeEdgeFiles(dir)) files.push_back(std::move(f));
    return files;
}

std::vector<TShapeFile> ShapeCampaignFiles(const TempDir& dir)
{
    std::vector<TShapeFile> kinds;
    AddUtf8Names(kinds);
    AddLegacyNames(kinds);
    // More sets, each with names of its own characters.
    kinds.push_back(Kind("ISO-8859-1 names with \"ß\"", "ISO-8859-1",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, "Straße Ä"));
    kinds.push_back(Kind("Mac Roman names with \"ß\"", "MACINTOSH",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, "Straße Ä"));
    // The first character of each of these names has a second byte in the ASCII range in CP932;
    // that of 表 and of ソ is the backslash. Code that looks at single bytes would take it for a
    // character of its own.
    kinds.push_back(Kind("CP932 names", "CP932", {{"ー"}, {"タ"}, {"マ"}, {"ミ"}, {"ソフト名前"}, {"表示"}}, "日本語"));
    kinds.push_back(Kind("GBK names", "GBK", {{"项目一"}, {"性别"}, {"年龄"}, {"学校名称"}, {"地区名称代码"}, {"标签"}}, "中文汉字"));
    kinds.push_back(Kind("EUC-KR names", "EUC-KR", {{"항목일"}, {"성별"}, {"나이"}, {"학교이름"}, {"지역명칭"}, {"표지"}}, "한국어"));
    kinds.push_back(Kind("windows-1251 names", "WINDOWS-1251",
                     {{"возраст"}, {"пол"}, {"школа"}, {"город_проживания"}, {"ответ"}, {"д"}}, "Ответ да"));
    kinds.push_back(Kind("ASCII names in ISO-2022-JP", "ISO-2022-JP",
                     {{"num"}, {"answer_code"}, {"s"}, {"respondent_city"}, {"school_district"}, {"vls"}}, "女性場所"));
    // These widths multiply with 14 kinds, 6 names, 5 extras and 3 compressions: 12600 files
    // before the edges, and each further width adds 1260.
    const std::int32_t widths[] = {0, 1, 3, 8, 9, 20, 255, 256, 300, 1000};
    std::vector<TShapeFile> files;
    for (const TShapeFile& kind : kinds) {
        for (std::size_t n = 0; n < kind.Vars.size(); ++n) {
            for (const std::int32_t width : widths) {
                // The fifth: value labels and three missing values.
                for (int e = 0; e < 5; ++e) {
                    for (const char* save : SaveOptions) {
                        TShapeFile f = kind;
                        // The number "id" stands first and so takes the variable label; the value
                        // labels and missing values go on both variables.
                        f.Vars = {{"id"}, {kind.Vars[n].Name, width}};
                        // 4 has neither of the low bits set, so the fifth choice has to be named
                        // in both conditions.
                        f.Labels = (e & 1) != 0 || e == 4;
                        f.Missing = (e & 2) != 0 || e == 4;
                        f.ThreeMissing = e == 4;
                        f.Save = save;
                        f.Row = kind.Row + ": " + kind.Vars[n].Name + " (" +
                                (width == 0 ? std::string("F2.0") : "A" + std::to_string(width)) + ")" +
                                (f.Labels ? ", value labels" : "") +
                                (f.ThreeMissing ? ", three missing values" : f.Missing ? ", missing values" : "") + " " +
                                std::string(save + 1);
                        f.Path = dir.File("c" + std::to_string(files.size()) + ".sav");
                        files.push_back(std::move(f));
                    }
                }
            }
        }
    }
    // And the edges, but those whose file is made from another.
    for (TShapeFile& f : ShapeEdgeFiles(dir))
        if (f.Source.empty()) files.push_back(std::move(f));
    return files;
}

namespace {

// A row of the edges: its syntax, in UTF-8 whatever the set of the file, saved as given.
TShapeFile EdgeFile(const TempDir& dir, std::size_t index, std::string row, const std::string& syntax,
                    const std::string& save, std::vector<std::string> missing, std::size_t cases)
{
    // Vars, Locale and Text stay empty, as the syntax is complete in itself. The missing values
    // are given one entry a variable, in the order of the file, with an empty text where there are
    // none.
    TShapeFile f;
    f.Row = std::move(row) + " (" + save.substr(1) + ")";
    f.Path = dir.File("edge" + std::to_string(index) + ".sav");
    f.Syntax = syntax + "SAVE OUTFILE='" + f.Path + "' " + save + ".\n";
    f.PsppMissing = std::move(missing);
    f.Cases = cases;
    return f;
}

// A number and strings of 4, 12 and 300 bytes, each with the first count of its missing values.
std::string MissingCountSyntax(std::size_t count, std::vector<std::string>& missing)
{
    // The cases below hold these same values in their second to fourth rows, so each missing value
    // that is declared also occurs in the data.
    const std::vector<std::vector<std::string>> values = {
        {"9", "99", "999"}, {"m1", "m2", "m3"}, {"none", "n/a", "x"}, {"none", "n/a", "x"}};
    const char* const names[] = {"num", "s4", "s12", "s300"};
    std::string clause;
    missing.assign(4, "");
    for (std::size_t v = 0; v < 4; ++v) {
        std::string list;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& x = values[v][k];
            // The same values are written twice, as syntax and in the form of a reading. For a
            // count of 2, s12 gets ('none', 'n/a') in the clause and "none"; "n/a", quotes
            // included, in the expected text.
            list += (k == 0 ? "" : ", ") + (v == 0 ? x : "'" + x + "'");
            missing[v] += (k == 0 ? "" : "; ") + (v == 0 ? x : "\"" + x + "\"");
        }
        if (count > 0) clause += std::string(" ") + names[v] + " (" + list + ")";
    }
    return "SET LOCALE='UTF-8'.\nDATA LIST LIST /num (F3.0) s4 (A4) s12 (A12) s300 (A300).\nBEGIN DATA\n"
           "1 'ab' 'alpha' 'a longer text'\n9 'm1' 'none' 'none'\n99 'm2' 'n/a' 'n/a'\n999 'm3' 'x' 'x'\n"
           "END DATA.\n" + (count > 0 ? "MISSING VALUES" + clause + ".\n" : std::string());
}

void AddMissingValueEdges(const TempDir& dir, std::vector<TShapeFile>& files)
{
    std::vector<std::string> written;  // the uncompressed files of two and three values
    for (std::size_t count = 0; count <= 3; ++count) {
        for (const char* save : SaveOptions) {
            std::vector<std::string> missing;
            const std::string syntax = MissingCountSyntax(count, missing);
            files.push_back(EdgeFile(dir, files.size(), std::to_string(count) + " missing values on a number and "
                                                            "strings of 4, 12 and 300 bytes",
                                     syntax, save, missing, 4));
            // With one value the two layouts are the same bytes, a length and then the value, so
            // just two and three values give a file worth rewriting.
            if (count >= 2 && std::string(save) == "/UNCOMPRESSED") written.push_back(files.back().Path);
        }
    }
    for (const std::string& source : written) {
        const auto from = std::find_if(files.begin(), files.end(), [&](const TShapeFile& f) { return f.Path == source; });
        // A copy is taken before the vector grows, since push_back may move the elements and leave
        // the iterator dangling. The copy keeps the expected missing values and the count of
        // cases; paths are stored in the list above for the same reason.
        TShapeFile f = *from;
        // The first character of the source's title is its count of missing values, 2 or 3.
        f.Row = f.Row.substr(0, 1) + " missing values of long strings in the layout of SPSS (one length before all)";
        f.Syntax.clear();
        f.Source = source;
        f.Path = dir.File("edge" + std::to_string(files.size()) + ".sav");
        files.push_back(std::move(f));
    }
    for (const char* save : SaveOptions)
        files.push_back(EdgeFile(
            dir, files.size(), "a number's missing ranges with LO and HI",
            "SET LOCALE='UTF-8'.\nDATA LIST LIST /n1 (F3.0) n2 (F3.0) n3 (F3.0).\nBEGIN DATA\n1 2 1\n5 9 5\n"
            "9 100 9\nEND DATA.\nMISSING VALUES n1 (LO THRU 3) n2 (9 THRU HI) n3 (1 THRU 2, 9).\n",
            save, {"LOWEST THRU 3", "9 THRU HIGHEST", "1 THRU 2; 9"}, 3));
}

// The 8 bytes of system-missing as texts at a value position of strings, whole and with a text
// before and after them.
void AddSystemMissingTexts(const TempDir& dir, std::vector<TShapeFile>& files)
{
    // The bytes are given as characters that take one byte each in the set. In s16 eight letters
    // before them push them into the second value position of 8 bytes; in s24 they fill the first,
    // and the 15 bytes after them still fit the width.
    const auto syntax = [](const std::string& locale, const std::string& bytes) {
        return "SET LOCALE='" + locale + "'.\nDATA LIST LIST /id (F2.0) s8 (A8) s16 (A16) s24 (A24).\nBEGIN DATA\n"
               "1 '" + bytes + "' 'abcdefgh" + bytes + "' '" + bytes + "-tail-text-here'\n"
               "2 'plain' 'plain text' 'more'\nEND DATA.\n";
    };
    // In Latin-1 ÿ is the byte FF and ï is EF, which gives FF six times, EF and FF: the most
    // negative double in little-endian order.
    for (const char* save : SaveOptions)
        files.push_back(EdgeFile(dir, files.size(), "the bytes of system-missing as text in Latin-1",
                                 syntax("ISO-8859-1", "ÿÿÿÿÿÿïÿ"), save, {"", "", "", ""}, 2));
    // In windows-1251 я is FF and п is EF, so other characters give the same eight bytes.
    files.push_back(EdgeFile(dir, files.size(), "the bytes of system-missing as text in windows-1251",
                             syntax("WINDOWS-1251", "яяяяяяпя"), "/ZCOMPRESSED", {"", "", "", ""}, 2));
}

// Strings at the edges of their widths, and labels and formats.
void AddWidthAndFormatEdges(const TempDir& dir, std::vector<TShapeFile>& files)
{
    for (const char* save : {"/UNCOMPRESSED", "/ZCOMPRESSED"})
        files.push_back(EdgeFile(dir, files.size(), "a string of 256 bytes named in ISO-2022-CN",
                                 "SET LOCALE='ISO-2022-CN'.\nDATA LIST LIST / id (F2.0) 教育程度 (A256) i1 (F1.0).\n"
                                 "BEGIN DATA\n1 'abc' 1\n2 '教育' 0\n3 'x' 1\nEND DATA.\n",
                                 save, {"", "", ""}, 3));
    // 32767 bytes is the longest string allowed. RPAD fills both strings to their last byte, so
    // there are no trailing blanks and trimming leaves the full length to be compared.
    files.push_back(EdgeFile(dir, files.size(), "strings filled to 32767 and 32766 bytes",
                             "SET LOCALE='UTF-8'.\nDATA LIST LIST /id (F2.0).\nBEGIN DATA\n1\n2\nEND DATA.\n"
                             "STRING s (A32767) /t (A32766).\nCOMPUTE s = RPAD('a', 32767, 'x').\n"
                             "COMPUTE t = RPAD('b', 32766, 'y').\n",
                             "/COMPRESSED", {"", "", ""}, 2));
    // A string of more than 8 bytes keeps its value labels and missing values in extension
    // records, apart from those of numbers and short strings.
    files.push_back(EdgeFile(dir, files.size(), "value labels and a missing value of a string of 10 bytes",
                             "SET LOCALE='UTF-8'.\nDATA LIST LIST /x (F1.0) s (A10).\nBEGIN DATA\n1 'alpha'\n"
                             "2 'beta'\n3 'none'\nEND DATA.\nVALUE LABELS s 'alpha' 'Alpha label' 'beta' 'Beta label'.\n"
                             "MISSING VALUES s ('none').\n",
                             "/UNCOMPRESSED", {"", "\"none\""}, 3));
    // WRITE FORMATS leaves the print format alone, so id reads as "F2/F8.3" and score as
    // "F5.1/F10.4". The label on the blank string has an empty value once trimmed: "answer||No
    // answer given".
    files.push_back(EdgeFile(dir, files.size(), "labels on the blank string, print and write formats that differ",
                             "SET LOCALE='UTF-8'.\nDATA LIST LIST /id (F2.0) score (F5.1) answer (A4) code (A12).\n"
                             "BEGIN DATA\n1 9.5 ' ' 'x'\n2 3 'a' ' '\n3 100 'b' 'y'\nEND DATA.\n"
                             "WRITE FORMATS id (F8.3) score (F10.4).\n"
                             "VALUE LABELS answer ' ' 'No answer given' 'a' 'Answer a' /code ' ' 'No code'.\n"
                             "MISSING VALUES score (9 THRU HI).\n",
                             "/COMPRESSED", {"", "9 THRU HIGHEST", "", ""}, 3));
}

}  // namespace

std::vector<TShapeFile> ShapeEdgeFiles(const TempDir& dir)
{
    // One vector goes through all three functions, which number their paths by its size; separate
    // vectors would make them write to the same edge0.sav.
    std::vector<TShapeFile> files;
    AddMissingValueEdges(dir, files);
    AddSystemMissingTexts(dir, files);
    AddWidthAndFormatEdges(dir, files);
    return files;
}

std::string WithOneLengthMissingValues(const std::string& bytes)
{
    const std::size_t at = ExtensionRecordAt(bytes, 22, 1);
    // EXPECT_NE records the failure without leaving the function, so the bytes are returned
    // unchanged before the position is used.
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return bytes;
    std::int32_t size = 0;
    // The header of an extension record is four 4-byte integers, the last being the count of
    // elements; with elements of 1 byte it is the length of the data. memcpy copes with any
    // alignment and takes the host's byte order, so the file must have that order.
    std::memcpy(&size, bytes.data() + at + 12, 4);
    const std::string text = bytes.substr(at + 16, static_cast<std::size_t>(size));
    const auto int32 = [&](std::size_t i) {
        std::int32_t v = 0;
        std::memcpy(&v, text.data() + i, 4);
        return static_cast<std::size_t>(v);
    };
    std::string out;
    // An entry is the length of the name, the name, one byte with the count of values, then each
    // value behind its own length. All but the first length are left out, so three values of 8
    // bytes shrink from 36 bytes to 28.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t name = int32(i);
        out += text.substr(i, 4 + name);
        i += 4 + name;
        const auto count = static_cast<unsigned char>(text[i]);
        out += text[i++];
        // The position stays where it is, because the loop reads this length again as that of the
        // first value. The layout holds one length, so the values of a variable must all be
        // equally long.
        out += text.substr(i, 4);  // the length of the first, and of every value
        for (unsigned k = 0; k < count; ++k) {
            const std::size_t length = int32(i);
            out += text.substr(i + 4, length);
            i += 4 + length;
        }
    }
    std::string head = bytes.substr(at, 16);
    // The count in the header must follow the shorter data, or a reader would run on into the next
    // record.
    PutInt32(head, 12, static_cast<std::int32_t>(out.size()));
    // All that follows moves towards the start of the file. That suits files read from front to
    // back, but not a ZCOMPRESSED one, which stores positions within the file.
    return bytes.substr(0, at) + head + out + bytes.substr(at + 16 + text.size());
}

}  // namespace kv::spsstest
