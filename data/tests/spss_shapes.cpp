#include "spss_shapes.h"

#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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
    std::string out(text.size() * 4 + 16, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    bool ok = iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
    ok = ok && iconv(cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok ? static_cast<long>(out.size() - toLeft) : -1;
}

// The first bytes of an ASCII text, at most width of them.
std::string Cut(const std::string& text, std::int32_t width)
{
    return text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

// The values of a string variable of the width: a text of the set where it fits (with more bytes
// where the width has room for them), the missing value and the labelled value.
std::string CaseText(const TShapeFile& f, std::int32_t width)
{
    const long bytes = BytesInSet(f.Text, f.Locale);
    if (bytes < 0 || bytes > width) return Cut("abcdefgh", width);
    std::string text = f.Text;
    if (width - bytes > 40) text += " " + std::string(static_cast<std::size_t>(width - bytes - 20), 'L');
    return text;
}

std::string MissingText(std::int32_t width) { return Cut("mis", width); }
std::string LabelledText(std::int32_t width) { return Cut("lab", width); }

std::string NumberText(double x)
{
    if (x == sav::Sysmis) return " ";
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

// A number as PSPP shows it: system-missing as a blank, else in its shortest form.
std::string PsppNumber(const std::string& text)
{
    double x = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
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
        std::size_t end = field.find("; ", i);
        if (end == std::string::npos) end = field.size();
        std::string item = field.substr(i, end - i);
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

std::string OurMissing(const sav::TVarDef& v)
{
    std::string out;
    for (const sav::TMissingRange& m : v.Missing) {
        std::string item;
        if (v.Type > 0)
            item = "\"" + TrimmedRight(m.Low.Text) + "\"" +
                   (m.Low.Text == m.High.Text ? "" : " THRU \"" + TrimmedRight(m.High.Text) + "\"");
        else
            item = NumberText(m.Low.Number) +
                   (m.Low.Number == m.High.Number ? "" : " THRU " + NumberText(m.High.Number));
        out += (out.empty() ? "" : "; ") + item;
    }
    return out;
}

// The tables of one file in PSPP's CSV output: its "Variables" rows by heading, and its value
// labels.
void ReadPsppTables(const std::vector<std::vector<std::string>>& rows, TShapeReading& r)
{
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
        if (table == "Variables" && row.size() == headings.size()) {
            // A column PSPP leaves out (the labels, where no variable has one) reads as empty.
            std::map<std::string, std::string> field;
            for (std::size_t i = 0; i < row.size(); ++i) field[headings[i]] = row[i];
            r.Read = true;
            r.Names.push_back(field["Name"]);
            r.VarLabels.push_back(field["Label"]);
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

void AddUtf8Names(std::vector<TShapeFile>& kinds)
{
    std::string longest = "answer_of_the_respondent_in_the_first_wave_";
    longest += std::string(64 - longest.size(), 'x');
    kinds.push_back({"names of at most 8 bytes", "UTF-8",
                     {{"num"}, {"s1"}, {"shortvar"}, {"s9"}, {"LongStr"}, {"vls"}}, false, false, "", "Ärger ça", ""});
    kinds.push_back({"names of 9 to 64 bytes", "UTF-8",
                     {{"num_answer_code"}, {"respondent_sex"}, {"respondent_code"}, {"respondent_city"},
                      {"school_district"}, {longest}},
                     false, false, "", "Ärger ça", ""});
    kinds.push_back({"UTF-8 names", "UTF-8",
                     {{"größe_wert"}, {"ñ"}, {"städtename"}, {"名前"}, {"öffentlicher_schulbezirk"}, {"日本語のテキスト"}},
                     false, false, "", "Ärger ça", ""});
}

void AddLegacyNames(std::vector<TShapeFile>& kinds)
{
    kinds.push_back({"Big5 names", "BIG5",
                     {{"年齡性別學校名稱"}, {"項目"}, {"性別"}, {"年齡"}, {"臺灣地區名稱"}, {"標籤甲乙丙丁戊己"}},
                     false, false, "", "漢字臺灣", ""});
    kinds.push_back({"Shift_JIS names", "SHIFT_JIS",
                     {{"日本"}, {"能"}, {"表示"}, {"表題文字列"}, {"ソフト名前"}, {"データ項目"}}, false, false, "",
                     "日本語", ""});
    // No two of these names begin with the same character: PSPP then gives the second the short
    // name _A, which it renames VAR001 when it reads the file, and splits a very long string so.
    kinds.push_back({"ISO-2022-JP names", "ISO-2022-JP",
                     {{"女性"}, {"場所"}, {"書名"}, {"年齢"}, {"表示"}, {"学生番号"}}, false, false, "", "女性場所", ""});
    kinds.push_back({"windows-1252 names with \"ß\"", "WINDOWS-1252",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, false, false, "",
                     "Straße Ä", ""});
}

const char* const SaveOptions[] = {"/UNCOMPRESSED", "/COMPRESSED", "/ZCOMPRESSED"};

}  // namespace

std::string ShapeSyntax(const TShapeFile& f)
{
    std::string names, cases[3], labels, missing;
    for (const TShapeVariable& v : f.Vars) {
        names += " " + v.Name + (v.Width == 0 ? " (F2.0)" : " (A" + std::to_string(v.Width) + ")");
        if (v.Width == 0) {
            cases[0] += " 1";
            cases[1] += " 9";
            cases[2] += " 2";
            labels += " /" + v.Name + " 2 'two " + f.Text + "'";
            missing += " " + v.Name + " (9, 99)";
            continue;
        }
        cases[0] += " '" + CaseText(f, v.Width) + "'";
        cases[1] += " '" + MissingText(v.Width) + "'";
        cases[2] += " '" + LabelledText(v.Width) + "'";
        labels += " /" + v.Name + " '" + LabelledText(v.Width) + "' 'label " + f.Text + "'";
        missing += " " + v.Name + " ('" + MissingText(v.Width) + "')";
    }
    std::string s = "SET LOCALE='" + f.Locale + "'.\nDATA LIST LIST /" + names + ".\nBEGIN DATA\n" + cases[0] + "\n" +
                    cases[1] + "\n" + cases[2] + "\nEND DATA.\nVARIABLE LABELS " + f.Vars.front().Name + " 'Variable " +
                    f.Text + "'.\n";
    if (f.Labels) s += "VALUE LABELS " + labels.substr(2) + ".\n";
    if (f.Missing) s += "MISSING VALUES" + missing + ".\n";
    return s + "SAVE OUTFILE='" + f.Path + "' " + f.Save + ".\n";
}

std::vector<TShapeReading> PsppShapeReadings(const TempDir& dir, const std::vector<std::string>& savs)
{
    // PSPP stops a job after 100 warnings: files of some sets warn of each of their names.
    std::string syntax = "SET MXWARNS=1000000 MXERRS=1000000.\n";
    for (std::size_t i = 0; i < savs.size(); ++i)
        syntax += "ECHO 'KVSHAPE " + std::to_string(i) + "'.\nNEW FILE.\nGET FILE='" + savs[i] +
                  "'.\nDISPLAY DICTIONARY.\nSAVE TRANSLATE /OUTFILE='" +
                  dir.File("shape" + std::to_string(i) + ".csv") + "' /TYPE=CSV /FIELDNAMES /REPLACE.\n";
    WriteBytes(dir.File("shapes.sps"), syntax);
    Run(dir, "pspp -o '" + dir.File("shapes.csv") + "' '" + dir.File("shapes.sps") + "'");
    std::vector<std::vector<std::vector<std::string>>> parts(savs.size());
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
        if (!fs::exists(csv)) {
            readings[i].Read = false;
            continue;
        }
        auto rows = ParseCsv(ReadBytes(csv));
        for (std::size_t c = 1; c < rows.size(); ++c) {
            for (std::string& cell : rows[c]) cell = TrimmedRight(cell);
            readings[i].Cases.push_back(rows[c]);
        }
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
    r.Reports = CheckReaderReports(sav);
    if (result != SPSS_OK) {
        r.Refusal = run.Failure;
        return r;
    }
    r.Read = true;
    for (const sav::TVarDef& v : c.Vars) {
        r.Names.push_back(v.Name);
        r.VarLabels.push_back(v.Label);
        r.Missing.push_back(OurMissing(v));
        const auto set = c.ValueLabels.find(v.LabelSet);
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
            cells.push_back(TrimmedRight(c.Vars[i].Type > 0 ? cell.Text : NumberText(cell.Number)));
        }
        r.Cases.push_back(cells);
    }
    return r;
}

std::string ShapeDifference(const TShapeReading& ours, const TShapeReading& pspp)
{
    if (!ours.Reports.empty()) return "a sanitizer report of the reader: " + ours.Reports;
    if (!pspp.Read) return "PSPP did not read it";
    if (!ours.Read) return "refused: " + ours.Refusal;
    const auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += "[" + x + "]";
        return s;
    };
    if (ours.Names != pspp.Names) return "names " + list(ours.Names) + ", PSPP " + list(pspp.Names);
    if (ours.VarLabels != pspp.VarLabels)
        return "variable labels " + list(ours.VarLabels) + ", PSPP " + list(pspp.VarLabels);
    if (ours.Missing != pspp.Missing) return "missing values " + list(ours.Missing) + ", PSPP " + list(pspp.Missing);
    if (ours.ValueLabels != pspp.ValueLabels)
        return "value labels " + list(ours.ValueLabels) + ", PSPP " + list(pspp.ValueLabels);
    if (ours.Cases != pspp.Cases) {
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
    const std::int32_t widths[] = {0, 1, 8, 9, 255, 256};
    const char* const extras[] = {"", ", value labels", ", missing values", ", value labels and missing values"};
    std::vector<TShapeFile> files;
    for (const TShapeFile& kind : kinds) {
        for (int e = 0; e < 4; ++e) {
            TShapeFile f = kind;
            for (std::size_t i = 0; i < f.Vars.size(); ++i) f.Vars[i].Width = widths[i];
            f.Labels = (e & 1) != 0;
            f.Missing = (e & 2) != 0;
            f.Save = SaveOptions[files.size() % 3];
            f.Row = kind.Row + extras[e] + " (" + f.Save.substr(1) + ")";
            f.Path = dir.File("shape" + std::to_string(files.size()) + ".sav");
            files.push_back(std::move(f));
        }
    }
    return files;
}

std::vector<TShapeFile> ShapeCampaignFiles(const TempDir& dir)
{
    std::vector<TShapeFile> kinds;
    AddUtf8Names(kinds);
    AddLegacyNames(kinds);
    // More sets, each with names of its own characters.
    kinds.push_back({"ISO-8859-1 names with \"ß\"", "ISO-8859-1",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, false, false, "",
                     "Straße Ä", ""});
    kinds.push_back({"Mac Roman names with \"ß\"", "MACINTOSH",
                     {{"straßenname"}, {"maß"}, {"größe"}, {"fußweg_länge"}, {"ß"}, {"außen"}}, false, false, "",
                     "Straße Ä", ""});
    kinds.push_back({"CP932 names", "CP932", {{"ー"}, {"タ"}, {"マ"}, {"ミ"}, {"ソフト名前"}, {"表示"}}, false, false, "",
                     "日本語", ""});
    kinds.push_back({"GBK names", "GBK", {{"项目一"}, {"性别"}, {"年龄"}, {"学校名称"}, {"地区名称代码"}, {"标签"}}, false,
                     false, "", "中文汉字", ""});
    kinds.push_back({"EUC-KR names", "EUC-KR", {{"항목일"}, {"성별"}, {"나이"}, {"학교이름"}, {"지역명칭"}, {"표지"}}, false,
                     false, "", "한국어", ""});
    kinds.push_back({"windows-1251 names", "WINDOWS-1251",
                     {{"возраст"}, {"пол"}, {"школа"}, {"город_проживания"}, {"ответ"}, {"д"}}, false, false, "",
                     "Ответ да", ""});
    kinds.push_back({"ASCII names in ISO-2022-JP", "ISO-2022-JP",
                     {{"num"}, {"answer_code"}, {"s"}, {"respondent_city"}, {"school_district"}, {"vls"}}, false, false,
                     "", "女性場所", ""});
    const std::int32_t widths[] = {0, 1, 3, 8, 9, 20, 255, 256, 300, 1000};
    std::vector<TShapeFile> files;
    for (const TShapeFile& kind : kinds) {
        for (std::size_t n = 0; n < kind.Vars.size(); ++n) {
            for (const std::int32_t width : widths) {
                for (int e = 0; e < 4; ++e) {
                    for (const char* save : SaveOptions) {
                        TShapeFile f = kind;
                        f.Vars = {{"id"}, {kind.Vars[n].Name, width}};
                        f.Labels = (e & 1) != 0;
                        f.Missing = (e & 2) != 0;
                        f.Save = save;
                        f.Row = kind.Row + ": " + kind.Vars[n].Name + " (" +
                                (width == 0 ? std::string("F2.0") : "A" + std::to_string(width)) + ")" +
                                (f.Labels ? ", value labels" : "") + (f.Missing ? ", missing values" : "") + " " +
                                std::string(save + 1);
                        f.Path = dir.File("c" + std::to_string(files.size()) + ".sav");
                        files.push_back(std::move(f));
                    }
                }
            }
        }
    }
    return files;
}

}  // namespace kv::spsstest
