// kv_sav_charset_campaign: files in every character set, each read through the component and by
// PSPP (pspp-convert) and compared name by name, value by value and text by text.
//   1. PSPP writes a small file under SET LOCALE with every character set iconv lists (PSPP takes
//      any of them): a name, a variable label and texts in the script of that set where it has
//      one. Where PSPP does not take a name, the file is written in the set it had before.
//   2. A file PSPP wrote in ISO-8859-1 (texts with bytes above 127) is given every character code
//      from 0 to 65001 that iconv has a name for (CP, IBM or WINDOWS- and the code), once without
//      its encoding record (the code decides) and once beside a record naming ISO-8859-1 (PSPP
//      takes the record).
//   3. Every common character of Big5 (A440 to C67E) and every kanji of the first level of
//      Shift_JIS (889F to 9872) is the name of a variable, a thousand variables a file: PSPP writes
//      the short names as the first bytes of these, and the second byte of a character may be one
//      that a parser of names takes for ASCII punctuation.
// Not part of the suite: build it with
//   cmake --build build/plain --target kv_sav_charset_campaign
// and run build/plain/data/kv_sav_charset_campaign. Every file ends up in one of the tallies
// printed at the end; the files read otherwise than PSPP reads them are listed one by one.
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "spss_test_support.h"
#include "spss_text.h"
#include "spssio.h"

namespace {

using namespace kv::spsstest;

// Whether iconv can write the UTF-8 text in the character set and read it back unchanged.
bool Encodable(const std::string& charset, const std::string& text)
{
    iconv_t to = iconv_open(charset.c_str(), "UTF-8");
    if (to == reinterpret_cast<iconv_t>(-1)) return false;
    std::string out(text.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* put = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(to, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                    iconv(to, nullptr, nullptr, &put, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(to);
    if (!ok) return false;
    out.resize(out.size() - outLeft);
    iconv_t back = iconv_open("UTF-8", charset.c_str());
    if (back == reinterpret_cast<iconv_t>(-1)) return false;
    std::string again(out.size() * 4 + 16, '\0');
    in = out.data();
    inLeft = out.size();
    put = again.data();
    outLeft = again.size();
    const bool backOk = iconv(back, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(back);
    again.resize(again.size() - outLeft);
    return backOk && again == text;
}

// The characters of a two-byte set from the code first to the code last (lead byte high), each in
// UTF-8; codes that are no character are passed by.
std::vector<std::string> CharactersOf(const std::string& charset, unsigned first, unsigned last)
{
    std::vector<std::string> chars;
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return chars;
    for (unsigned code = first; code <= last; ++code) {
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        char out[8];
        char* in = bytes;
        std::size_t inLeft = sizeof bytes;
        char* put = out;
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &put, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0)
            chars.emplace_back(out, sizeof out - outLeft);
    }
    iconv_close(cd);
    return chars;
}

bool IconvKnows(const std::string& charset)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// The contents of a file: the name of its first variable, that variable's label and the two
// values of its string variable txt.
struct TContent {
    std::string Name, Label, Texts[2];
};

// The first content whose texts the character set holds; plain ASCII where it holds none.
TContent ContentFor(const std::string& charset)
{
    static const TContent scripts[] = {
        {"Größe", "Étiquette d'été", {"Ärger", "ça va"}},
        {"Łódź", "Čeština úl", {"Żółw", "Šest"}},
        {"Привет", "Метка тест", {"Мир", "Ёж"}},
        {"Γειά", "Ετικέτα", {"κόσμε", "Ωμέγα"}},
        {"Türkçe", "Etiket ğş", {"İyi", "çığ"}},
        {"Eesti", "Latviešu ķē", {"Lietuvių", "õun"}},
        {"שלום", "תווית", {"עולם", "אבג"}},
        {"مرحبا", "تسمية", {"عالم", "سلام"}},
        {"Việt", "Tiếng Việt", {"Đông", "ngữ"}},
        {"项目", "性别标签", {"中文", "汉字测试"}},
        {"項目", "標籤", {"漢字", "臺灣"}},
        {"日本", "日本語ラベル", {"カナ", "ひらがな"}},
        {"항목", "성별", {"한국어", "글자"}},
    };
    for (const TContent& c : scripts)
        if (Encodable(charset, c.Name) && Encodable(charset, c.Label) && Encodable(charset, c.Texts[0]) &&
            Encodable(charset, c.Texts[1]))
            return c;
    return {"Item", "Label", {"abc", "def"}};
}

// The names iconv lists, each once.
std::vector<std::string> IconvCharsets(const TempDir& dir)
{
    const TCommandResult r = Run(dir, "sh -c \"iconv -l > '" + dir.File("iconv.txt") + "'\"");
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::string name;
    for (const char c : ReadBytes(dir.File("iconv.txt")) + "\n") {
        if (c == ',' || c == '\n' || c == ' ') {
            while (!name.empty() && name.back() == '/') name.pop_back();
            if (!name.empty() && seen.insert(name).second && IconvKnows(name)) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (r.ExitCode != 0) std::fprintf(stderr, "iconv -l failed\n");
    return names;
}

// The encoding record's name and the integer record's code of a file PSPP wrote.
std::string CharsetOf(const std::string& bytes, std::int32_t& code)
{
    code = -1;
    const std::size_t info = ExtensionRecordAt(bytes, 3, 4);
    if (info != std::string::npos && info + 48 <= bytes.size()) std::memcpy(&code, bytes.data() + info + 44, 4);
    const std::size_t record = ExtensionRecordAt(bytes, 20, 1);
    if (record == std::string::npos || record + 16 > bytes.size()) return {};
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data() + record + 12, 4);
    return bytes.substr(record + 16, static_cast<std::size_t>(std::max(length, 0)));
}

struct TFile {
    std::string What;
    std::string Path;
    TContent Written;  // what was written, where it is known
    bool HasContent = false;
};

// How our read of a file differs from PSPP's, strictly: names, counts, and every value as the
// text it reads as (the numbers here are 0 and 1; the component hands out at most 254 bytes of a
// text); empty when it does not.
std::string Difference(const TComponentRead& ours, const std::vector<std::vector<std::string>>& pspp)
{
    if (pspp.empty()) return "PSPP gave no names";
    if (pspp[0].size() != ours.Names.size()) return "variables differ in number";
    for (std::size_t i = 0; i < ours.Names.size(); ++i)
        if (kv::sav::FoldName(ours.Names[i]) != kv::sav::FoldName(pspp[0][i]))
            return "name " + std::to_string(i) + ": ours [" + ours.Names[i] + "], PSPP [" + pspp[0][i] + "]";
    if (static_cast<std::int64_t>(pspp.size()) - 1 != ours.Count) return "case counts differ";
    for (std::size_t c = 0; c < ours.Texts.size(); ++c) {
        const auto& row = pspp[c + 1];
        if (row.size() != ours.Names.size()) return "a case of PSPP's has another number of fields";
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string theirs = ours.IsString[i] ? kv::sav::CutBytes(row[i], 254) : row[i];
            const std::string& mine = ours.Texts[c][i];
            if (mine != theirs)
                return "case " + std::to_string(c) + " " + ours.Names[i] + ": ours [" + mine + "], PSPP [" + row[i] + "]";
        }
    }
    return {};
}

struct TTally {
    std::map<std::string, int> Counts;
    std::map<std::string, std::vector<std::string>> Who;
    void Add(const std::string& outcome, const std::string& what)
    {
        ++Counts[outcome];
        Who[outcome].push_back(what);
    }
};

// A reason of ours without the name of the character set it names, so that reasons tally.
std::string ReasonKind(std::string reason)
{
    const std::string named = "character set ";
    const std::size_t from = reason.find(named);
    const std::size_t to = reason.find(", in which");
    if (from != std::string::npos && to != std::string::npos && to > from)
        reason.replace(from + named.size(), to - from - named.size(), "...");
    return reason;
}

// Reads each file through the component and with pspp-convert, and tallies the outcome. Where
// PSPP says that the file names no character set it knows, or takes a set for the file that iconv
// does not know (ibm-813, windows-737, ...), it reads the texts as UTF-8: that is tallied apart.
void Compare(const std::vector<TFile>& files, const TempDir& dir, TTally& tally, int& differences)
{
    std::string list;
    for (const TFile& f : files) list += f.Path + "\n";
    WriteBytes(dir.File("list.txt"), list);
    Run(dir, "xargs -P 4 -I{} sh -c \"timeout 20 pspp-convert '{}' '{}.csv' 2>'{}.err'\" < '" + dir.File("list.txt") + "'");
    for (const TFile& f : files) {
        kv::TSPSSDataFile component;
        const TComponentRead ours = ReadThroughComponent(f.Path, &component);
        const bool psppRead = std::filesystem::exists(f.Path + ".csv");
        const std::string warnings = ReadBytes(f.Path + ".err");
        const std::string reason = ReasonKind(component.OpenFailure());
        const std::string psppGuesses =
            warnings.find("does not indicate its own character encoding") != std::string::npos
                ? "PSPP knows no set for the file (reads UTF-8): "
            : warnings.find("cannot create a converter for") != std::string::npos
                ? "PSPP takes a set iconv does not know (reads the bytes as UTF-8): "
                : "";
        if (ours.Refused && !psppRead) {
            tally.Add("both refuse: " + reason, f.What);
        } else if (ours.Refused) {
            tally.Add(psppGuesses + (warnings.empty() ? "we refuse, PSPP reads: " : "we refuse, PSPP reads with a warning: ") +
                          reason,
                      f.What);
        } else if (!psppRead) {
            tally.Add("we read, PSPP refuses", f.What + " (" + warnings.substr(0, warnings.find('\n')) + ")");
        } else if (!psppGuesses.empty()) {
            const bool equal = Difference(ours, ParseCsv(ReadBytes(f.Path + ".csv"))).empty();
            tally.Add(psppGuesses + (equal ? "read equal" : "we read in the set of the code"), f.What);
        } else {
            std::string fault = Difference(ours, ParseCsv(ReadBytes(f.Path + ".csv")));
            if (fault.empty() && f.HasContent && component.Variables[0].VarLabel != f.Written.Label)
                fault = "label: ours [" + component.Variables[0].VarLabel + "], written [" + f.Written.Label + "]";
            if (fault.empty()) {
                tally.Add(warnings.empty() ? "read equal" : "read equal, PSPP warns", f.What);
            } else {
                tally.Add("read otherwise than PSPP reads it", f.What);
                std::printf("%s: %s\n", f.What.c_str(), fault.c_str());
                ++differences;
            }
        }
    }
}

void Print(const char* title, const TTally& tally)
{
    std::printf("%s\n", title);
    for (const auto& [outcome, n] : tally.Counts) {
        std::printf("  %5d  %s\n", n, outcome.c_str());
        if (outcome.rfind("read equal", 0) == 0) continue;
        std::string who;
        for (const std::string& w : tally.Who.at(outcome)) who += (who.empty() ? "" : ", ") + w;
        std::printf("         %s\n", who.c_str());
    }
}

}  // namespace

int main()
{
    kv::spssSetReaderPath(KV_SAV_READER_PATH);
    const TempDir dir;
    int differences = 0;

    // 1. Every character set PSPP takes.
    const std::vector<std::string> charsets = IconvCharsets(dir);
    std::string scripts;
    std::vector<TFile> files;
    for (std::size_t k = 0; k < charsets.size(); ++k) {
        const TContent c = ContentFor(charsets[k]);
        TFile f{charsets[k], dir.File("e" + std::to_string(k) + ".sav"), c, true};
        const std::string script = dir.File("e" + std::to_string(k) + ".sps");
        WriteBytes(script, "SET LOCALE='" + charsets[k] + "'.\nDATA LIST LIST /" + c.Name +
                               " i2 (F1.0) txt (A24).\nBEGIN DATA\n1 0 '" + c.Texts[0] + "'\n0 1 '" + c.Texts[1] +
                               "'\nEND DATA.\nVARIABLE LABELS " + c.Name + " \"" + c.Label + "\".\nSAVE OUTFILE='" +
                               f.Path + "'.\n");
        scripts += script + "\n";
        files.push_back(std::move(f));
    }
    // One run of PSPP for each: under some character sets PSPP does not come to an end.
    WriteBytes(dir.File("scripts.txt"), scripts);
    Run(dir, "xargs -P 4 -I{} sh -c \"timeout 20 pspp -o '{}.txt' '{}' >/dev/null 2>&1\" < '" +
                 dir.File("scripts.txt") + "'");
    std::vector<TFile> written;
    TTally byLocale;
    for (TFile& f : files) {
        if (!std::filesystem::exists(f.Path)) {
            byLocale.Add("PSPP wrote nothing (it does not take the set, or did not end within 20 s)", f.What);
            continue;
        }
        std::int32_t code = 0;
        const std::string record = CharsetOf(ReadBytes(f.Path), code);
        // A name PSPP did not take leaves the file in the set before it, with other texts.
        f.HasContent = IconvKnows(record) && ContentFor(record).Name == f.Written.Name;
        f.What += " (" + record + ", code " + std::to_string(code) + ")";
        written.push_back(f);
    }
    Compare(written, dir, byLocale, differences);
    Print("Files PSPP writes under SET LOCALE with each character set iconv lists:", byLocale);

    // 2. Every character code iconv has a name for, from a file written in ISO-8859-1.
    const std::string source = dir.File("latin1.sav");
    WriteBytes(dir.File("latin1.sps"), "SET LOCALE='ISO-8859-1'.\nDATA LIST LIST /item i2 (F1.0) txt (A24).\n"
                                       "BEGIN DATA\n1 0 'Größe Ärger ça été'\n0 1 'ñ ü ß þ ÿ ± µ'\nEND DATA.\n"
                                       "VARIABLE LABELS item \"Étiquette d'été ÀÉÎÕÜ\".\nSAVE OUTFILE='" + source + "'.\n");
    Run(dir, "pspp '" + dir.File("latin1.sps") + "'");
    const std::string bytes = ReadBytes(source);
    std::vector<TFile> coded;
    for (std::int32_t code = 0; code <= 65001; ++code) {
        const std::string n = std::to_string(code);
        if (!IconvKnows("CP" + n) && !IconvKnows("IBM" + n) && !IconvKnows("WINDOWS-" + n)) continue;
        for (const bool withRecord : {false, true}) {
            TFile f{"code " + n + (withRecord ? " beside ISO-8859-1" : ""),
                    dir.File("c" + n + (withRecord ? "r" : "") + ".sav"), {}, false};
            WriteBytes(f.Path, WithCharset(bytes, code, withRecord ? "ISO-8859-1" : ""));
            coded.push_back(f);
        }
    }
    TTally byCode;
    Compare(coded, dir, byCode, differences);
    Print("A file written in ISO-8859-1 with every character code iconv names:", byCode);

    // 3. Every character of a range of a two-byte set as a name.
    struct TRange {
        const char* Charset;
        unsigned First, Last;
    };
    const TRange ranges[] = {{"BIG5", 0xA440, 0xC67E}, {"SHIFT_JIS", 0x889F, 0x9872}};
    std::vector<TFile> named;
    std::string syntax;
    for (const TRange& r : ranges) {
        const std::vector<std::string> names = CharactersOf(r.Charset, r.First, r.Last);
        syntax += "SET LOCALE='" + std::string(r.Charset) + "'.\n";
        for (std::size_t from = 0; from < names.size(); from += 1000) {
            std::string list, values;
            for (std::size_t k = from; k < names.size() && k < from + 1000; ++k) {
                list += " " + names[k];
                values += " 1";
            }
            TFile f{std::string(r.Charset) + " characters " + std::to_string(from + 1) + " on",
                    dir.File("n" + std::to_string(named.size()) + ".sav"), {}, false};
            syntax += "DATA LIST LIST /" + list + " (F1.0).\nBEGIN DATA\n" + values + "\nEND DATA.\nSAVE OUTFILE='" +
                      f.Path + "'.\n";
            named.push_back(f);
        }
        std::printf("%s: %zu characters\n", r.Charset, names.size());
    }
    WriteBytes(dir.File("names.sps"), syntax);
    Run(dir, "pspp '" + dir.File("names.sps") + "'");
    TTally byName;
    Compare(named, dir, byName, differences);
    Print("Every character of a range of Big5 and Shift_JIS as a name:", byName);
    return differences == 0 ? 0 : 1;
}
