// kv_sav_layout_campaign: mutants of PSPP-written files in the layout of their cases (the case
// count and where the file ends, the variable records and the dictionary's end, very-long-string
// records, the case size and compression code of the header, the formats of the variables, the
// bytecode), each read through the component and by PSPP (pspp-convert) and compared value by
// value; one PSPP refuses is noted. Not part of the suite: build it with
//   cmake --build build/plain --target kv_sav_layout_campaign
// and run
//   build/plain/data/kv_sav_layout_campaign [seed] [mutants] [folder to keep the differences in]
// (defaults 1, 3000). A mutant we read must be read by PSPP with the same names and values; one we
// refuse must say why. The exit code is 1 when a mutant was read otherwise than PSPP reads it.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spss_mutation.h"
#include "spss_test_support.h"
#include "spss_text.h"
#include "spssio.h"

namespace {

using namespace kv::spsstest;

std::int32_t Int32At(const std::string& b, std::size_t at)
{
    std::int32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

struct TSource {
    std::string Name;
    std::string Bytes;
    TSavLayout Layout;
    std::vector<std::size_t> VarRecords;  // offsets of the variable records
    std::vector<std::string> ShortNames;  // of those that are no continuation
};

// PSPP writes the sources: many cases of eight value positions with a string; eight numbers;
// a very long string between numbers; short, medium and very long strings among numbers.
std::vector<TSource> MakeSources(const TempDir& dir)
{
    std::string mixed;
    for (int c = 0; c < 20; ++c)
        mixed += std::to_string(c) + " 'a" + std::to_string(c) + "' '" +
                 std::string(static_cast<std::size_t>(c % 9), 'm') +
                 "' '" + std::string(static_cast<std::size_t>(c * 13 % 240), 'L') + "' " + std::to_string(c % 2) + "\n";
    const char* const options[] = {"/UNCOMPRESSED", "/COMPRESSED", "/ZCOMPRESSED"};
    std::string syntax;
    std::vector<std::string> names;
    auto save = [&](const std::string& stem, int option) {
        names.push_back(stem + std::to_string(option));
        syntax += "SAVE OUTFILE='" + dir.File(names.back() + ".sav") + "' " + options[option] + ".\n";
    };
    syntax += std::string("DATA LIST LIST ") + LayoutVariables + ".\nBEGIN DATA\n" + LayoutCaseLines(120) +
              "END DATA.\n";
    for (int k = 0; k < 3; ++k) save("cases", k);
    syntax += "DATA LIST LIST /I1 TO I8 (F1.0).\nBEGIN DATA\n"
              "1 0 1 0 1 0 1 1\n0 1 1 0 0 1 1 0\n1 1 1 1 0 0 0 0\nEND DATA.\n";
    for (int k = 0; k < 2; ++k) save("numbers", k);
    syntax += "DATA LIST LIST /id (F2.0) long (A300) after (F1.0).\nBEGIN DATA\n1 '" + std::string(200, 'a') +
              "' 0\n2 short 1\n3 '' 1\nEND DATA.\n";
    for (int k = 0; k < 2; ++k) save("long", k);
    syntax += "DATA LIST LIST /n (F3.0) a (A3) b (A9) v (A600) e (F1.0).\nBEGIN DATA\n" + mixed + "END DATA.\n";
    for (int k = 0; k < 2; ++k) save("mixed", k);
    RunPsppSyntax(dir, syntax);
    std::vector<TSource> sources;
    for (const std::string& name : names) {
        TSource s;
        s.Name = name;
        s.Bytes = ReadBytes(dir.File(name + ".sav"));
        s.Layout = LayoutOf(s.Bytes);
        if (!s.Layout.Ok) return {};
        for (const auto& [start, end] : s.Layout.Records) {
            if (Int32At(s.Bytes, start) != 2) continue;
            s.VarRecords.push_back(start);
            if (Int32At(s.Bytes, start + 4) == -1) continue;
            std::string shortName = s.Bytes.substr(start + 24, 8);
            while (!shortName.empty() && shortName.back() == ' ') shortName.pop_back();
            s.ShortNames.push_back(shortName);
        }
        sources.push_back(std::move(s));
    }
    return sources;
}

// ---- Mutations of the layout ---------------------------------------------------------------------

template <class T, std::size_t N>
T Pick(const T (&items)[N], TMutationRandom& random)
{
    return items[random.Below(N)];
}

std::string CaseCountMutation(const TSource& s, std::string& b, TMutationRandom& random)
{
    const std::int32_t cases = Int32At(b, 80);
    const std::int32_t counts[] = {-1, -1, -1, cases, cases - 1, cases + 1, 0};
    const std::int32_t count = Pick(counts, random);
    PutInt32(b, 80, count);
    std::string what = "count " + std::to_string(count);
    const std::size_t data = s.Layout.DataStart;
    if (b.size() < data) return what;  // another mutation took bytes away
    switch (random.Below(5)) {
    case 0:
    case 1: {  // cut near the end or anywhere in the cases
        const std::size_t span = b.size() - data;
        const std::size_t cut =
            random.Below(2) == 0 ? random.Below(std::min<std::size_t>(span, 80) + 1) : random.Below(span + 1);
        b.resize(b.size() - cut);
        what += ", cut by " + std::to_string(cut);
        break;
    }
    case 2: {  // bytes added at the end
        const std::size_t extra = random.Below(17);
        for (std::size_t k = 0; k < extra; ++k) b.push_back(static_cast<char>(random.Below(256)));
        what += ", " + std::to_string(extra) + " bytes added";
        break;
    }
    case 3: {  // a code of the bytecode changed
        const unsigned char codes[] = {0, 1, 100, 252, 253, 254, 255};
        if (b.size() > data) {
            const std::size_t at = data + random.Below(b.size() - data);
            b[at] = static_cast<char>(Pick(codes, random));
            what += ", byte " + std::to_string(at) + " = " + std::to_string(static_cast<unsigned char>(b[at]));
        }
        break;
    }
    default: break;
    }
    return what;
}

std::string LongStringMutation(const TSource& s, std::string& b, TMutationRandom& random)
{
    const int widths[] = {0, 1, 8, 9, 16, 200, 251, 252, 253, 255, 256, 257, 300, 504, 505, 600, 1000, 32767, 40000};
    const std::size_t existing = b.find("=00");
    if (existing != std::string::npos && existing < s.Layout.DataStart && random.Below(3) == 0) {
        char digits[8];
        const int width = Pick(widths, random);
        std::snprintf(digits, sizeof digits, "%05d", width % 100000);
        b.replace(existing + 1, 5, digits);
        return "existing entry width " + std::string(digits);
    }
    std::string text;
    const std::size_t entries = 1 + random.Below(3);
    std::string what = "record";
    for (std::size_t k = 0; k < entries; ++k) {
        std::string name =
            random.Below(8) == 0 ? std::string("NOSUCH") : s.ShortNames[random.Below(s.ShortNames.size())];
        if (random.Below(6) == 0)
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int width = random.Below(4) == 0 ? static_cast<int>(random.Below(1300)) : Pick(widths, random);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", width % 100000);
        text += name + "=" + digits + std::string("\0\t", 2);
        what += " " + name + "=" + digits;
    }
    b.insert(s.Layout.Records.back().first, VeryLongStringRecord(text));
    return what;
}

std::string DictionaryMutation(const TSource& s, std::string& b, TMutationRandom& random)
{
    const std::size_t record = s.VarRecords[random.Below(s.VarRecords.size())];
    switch (random.Below(5)) {
    case 0: {  // the end record before another record
        const auto [endStart, endEnd] = s.Layout.Records.back();
        const std::string end = b.substr(endStart, endEnd - endStart);
        const std::size_t before = s.Layout.Records[random.Below(s.Layout.Records.size() - 1)].first;
        b.erase(endStart, endEnd - endStart);
        b.insert(before, end);
        return "end record moved to " + std::to_string(before);
    }
    case 1:
    case 2: {  // a width
        const std::int32_t widths[] = {-1, -1, 0, 1, 8, 9, 24, 255, 256, 300, -2};
        const std::int32_t width =
            random.Below(4) == 0 ? static_cast<std::int32_t>(random.Below(256)) : Pick(widths, random);
        PutInt32(b, record + 4, width);
        return "width at " + std::to_string(record) + " = " + std::to_string(width);
    }
    case 3: {  // the header's case size
        const std::int32_t slots = s.Layout.CaseSlots;
        const std::int32_t sizes[] = {-1, slots - 1, slots + 1, 0, 1, slots * 2};
        const std::int32_t size = Pick(sizes, random);
        PutInt32(b, 68, size);
        return "case size " + std::to_string(size);
    }
    default: {  // a variable record dropped or doubled (without its label or missing values)
        const std::string var = b.substr(record, 32);
        if (Int32At(b, record + 8) != 0 || Int32At(b, record + 12) != 0) return "nothing";
        if (random.Below(2) == 0) {
            b.erase(record, 32);
            return "variable record at " + std::to_string(record) + " dropped";
        }
        b.insert(record, var);
        return "variable record at " + std::to_string(record) + " doubled";
    }
    }
}

std::string NeighbourMutation(const TSource& s, std::string& b, TMutationRandom& random)
{
    if (random.Below(2) == 0) {
        const std::int32_t codes[] = {0, 1, 2, 3, 5, -1, 256};
        const std::int32_t code = Pick(codes, random);
        PutInt32(b, 72, code);
        return "compression " + std::to_string(code);
    }
    // A print or write format: its type (A on a number, F on a string, a date) or its width.
    const std::size_t record = s.VarRecords[random.Below(s.VarRecords.size())];
    const std::size_t at = record + (random.Below(2) == 0 ? 16 : 20);
    const std::uint8_t types[] = {1, 5, 2, 0, 20, 40, 255};
    const std::size_t part = random.Below(3);  // decimals, width, type
    const std::uint8_t value = part == 2 ? Pick(types, random) : static_cast<std::uint8_t>(random.Below(256));
    b[at + part] = static_cast<char>(value);
    return "format byte " + std::to_string(at + part) + " = " + std::to_string(value);
}

struct TMutantFile {
    std::string Source;
    std::string What;
    std::string Path;
};

// ---- Comparison ----------------------------------------------------------------------------------

double NumberOf(const std::string& text, bool& ok)
{
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    ok = r.ec == std::errc() && r.ptr == text.data() + text.size();
    return v;
}

// Where two readers of a text differ by design, not by the layout: PSPP's text ends at a zero
// byte, which ReadStat passes by (PSPP's is then the start of ours), and PSPP shows a byte that
// begins no character as "?", where ReadStat drops it or we take it as the Latin-1 character of
// its value.
bool TextArtifact(const std::string& ours, const std::string& pspp)
{
    if (pspp.size() < ours.size() && ours.compare(0, pspp.size(), pspp) == 0) return true;
    std::string mine, theirs;
    std::copy_if(ours.begin(), ours.end(), std::back_inserter(mine),
                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::copy_if(pspp.begin(), pspp.end(), std::back_inserter(theirs), [](char c) { return c != '?'; });
    return mine == theirs;
}

// How our read differs from PSPP's; empty when it does not. Cells PSPP shows in a format of
// dates or times are counted apart.
std::string Difference(const TComponentRead& ours, const TPsppCases& pspp, int& uncomparable)
{
    if (pspp.Rows.empty()) return "PSPP gave no names";
    if (pspp.Rows[0].size() != ours.Names.size())
        return "variables: ours " + std::to_string(ours.Names.size()) + ", PSPP " + std::to_string(pspp.Rows[0].size());
    for (std::size_t i = 0; i < ours.Names.size(); ++i)
        if (kv::sav::FoldName(ours.Names[i]) != kv::sav::FoldName(pspp.Rows[0][i]))
            return "name " + std::to_string(i) + ": ours " + ours.Names[i] + ", PSPP " + pspp.Rows[0][i];
    if (static_cast<std::int64_t>(pspp.Rows.size()) - 1 != ours.Count)
        return "cases: ours " + std::to_string(ours.Count) + ", PSPP " + std::to_string(pspp.Rows.size() - 1);
    for (std::size_t c = 0; c < ours.Numbers.size(); ++c) {
        const auto& row = pspp.Rows[c + 1];
        if (row.size() != ours.Names.size()) return "case " + std::to_string(c) + " has another number of fields";
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string where = "case " + std::to_string(c) + " " + ours.Names[i] + ": ours ";
            if (ours.IsString[i]) {
                // The component hands out at most 254 bytes of a text.
                const std::string theirs = kv::sav::CutBytes(row[i], 254);
                const std::string& mine = ours.Texts[c][i];
                if (mine == theirs) continue;
                if (TextArtifact(mine, theirs)) {
                    ++uncomparable;
                    continue;
                }
                return where + "[" + mine + "], PSPP [" + row[i] + "]";
            }
            // System-missing, not a number and the infinities all read as our system-missing.
            const bool missing = row[i] == " " || row[i] == "nan" || row[i] == "-nan" || row[i] == "inf" ||
                                 row[i] == "-inf";
            bool number = false;
            const double v = missing ? Lowest : NumberOf(row[i], number);
            if (!missing && !number) {
                ++uncomparable;
                continue;
            }
            if (ours.Numbers[c][i] != v) return where + ours.Texts[c][i] + ", PSPP " + row[i];
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    SendReaderReportsToFolder();
    kv::spssSetReaderPath(KV_SAV_READER_PATH);
    const std::uint64_t seed = CommandNumber(argc, argv, 1, 1);
    const auto count = static_cast<int>(CommandNumber(argc, argv, 2, 3000));
    const std::string keep = argc > 3 ? argv[3] : "";
    const TempDir dir;
    const std::vector<TSource> sources = MakeSources(dir);
    if (sources.empty()) {
        std::fprintf(stderr, "PSPP could not write the sources\n");
        return 2;
    }
    TMutationRandom random(seed);
    std::map<std::string, int> tally;
    std::map<std::string, int> reasons;
    int differences = 0, uncomparable = 0;
    constexpr int Batch = 100;
    for (int first = 0; first < count; first += Batch) {
        std::vector<TMutantFile> batch;
        std::vector<std::string> paths;
        for (int k = first; k < std::min(count, first + Batch); ++k) {
            const TSource& s = sources[random.Below(sources.size())];
            std::string bytes = s.Bytes;
            std::string what;
            const std::size_t families = 1 + (random.Below(4) == 0 ? 1 : 0);
            for (std::size_t f = 0; f < families; ++f) {
                switch (random.Below(4)) {
                case 0: what += CaseCountMutation(s, bytes, random); break;
                case 1: what += LongStringMutation(s, bytes, random); break;
                case 2: what += DictionaryMutation(s, bytes, random); break;
                default: what += NeighbourMutation(s, bytes, random); break;
                }
                what += "; ";
            }
            TMutantFile m{s.Name, what, dir.File("m" + std::to_string(k) + ".sav")};
            WriteBytes(m.Path, bytes);
            paths.push_back(m.Path);
            batch.push_back(std::move(m));
        }
        // pspp-convert of each, three at a time.
        std::string list;
        for (const std::string& p : paths) list += p + "\n";
        WriteBytes(dir.File("list.txt"), list);
        Run(dir, "xargs -P 3 -I{} sh -c \"pspp-convert '{}' '{}.csv' 2>'{}.err'\" < '" + dir.File("list.txt") + "'");
        for (const TMutantFile& m : batch) {
            kv::TSPSSDataFile component;
            const TComponentRead ours = ReadThroughComponent(m.Path, &component);
            TPsppCases pspp;
            pspp.Warnings = ReadBytes(m.Path + ".err");
            const bool psppRead = std::filesystem::exists(m.Path + ".csv");
            if (psppRead) pspp.Rows = ParseCsv(ReadBytes(m.Path + ".csv"));
            std::string fault;
            if (ours.Refused) {
                const std::string& reason = component.OpenFailure();
                ++tally[reason.empty() ? "refused without a reason" : "refused"];
                if (reason.empty()) fault = "refused without a reason: " + ours.Message;
                ++reasons[reason.substr(0, 60)];
                if (psppRead && pspp.Warnings.empty()) {
                    ++tally["  of which PSPP reads without a word"];
                    std::printf("note: %s (%s): refused, PSPP reads without a word: %s\n", m.Source.c_str(),
                                m.What.c_str(), reason.c_str());
                }
                else if (psppRead) ++tally["  of which PSPP reads with a warning"];
            } else if (!psppRead) {
                // Nothing to compare with: shown for a look of one's own.
                ++tally["read, PSPP refuses (not compared)"];
                std::printf("note: %s (%s): read, PSPP refuses: %s\n", m.Source.c_str(), m.What.c_str(),
                            pspp.Warnings.c_str());
            } else {
                fault = Difference(ours, pspp, uncomparable);
                if (fault.empty()) {
                    ++tally[pspp.Warnings.empty() ? "read equal" : "read equal, PSPP warns"];
                    if (PsppFindsAPartialCase(pspp.Warnings)) ++tally["  of which PSPP says the file ends early"];
                } else {
                    ++tally["read with differences"];
                }
            }
            if (!ours.ReaderReports.empty()) fault += " a sanitizer report of the reader: " + ours.ReaderReports;
            if (fault.empty()) continue;
            ++differences;
            std::printf("%s (%s): %s\n", m.Source.c_str(), m.What.c_str(), fault.c_str());
            if (!keep.empty())
                std::filesystem::copy_file(m.Path, keep + "/" + std::filesystem::path(m.Path).filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        std::fflush(stdout);
    }
    std::printf("seed %llu, %d mutants:\n", static_cast<unsigned long long>(seed), count);
    for (const auto& [what, n] : tally) std::printf("  %-45s %d\n", what.c_str(), n);
    std::printf("  cells not compared (a number PSPP shows as a date or time, a text with control characters"
                " up to PSPP's end): %d\n", uncomparable);
    std::printf("reasons of the refusals:\n");
    for (const auto& [what, n] : reasons) std::printf("  %5d  %s\n", n, what.c_str());
    return differences == 0 ? 0 : 1;
}
