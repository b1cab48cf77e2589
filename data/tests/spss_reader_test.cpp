// The reader process and its answer: a reader that dies, hangs, babbles or answers too much
// gives the component's refusal as a damaged file and leaves nothing behind; every answer is
// checked field by field, so that no cut or changed byte of it reaches a caller unchecked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "spss_content.h"
#include "spss_reader.h"
#include "spss_test_support.h"
#include "spss_text.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::TempDir;
using spsstest::DamagedText;
using sav::TCell;
using sav::TSavContent;

// Points the layer at another reader for the life of the object. A reader that does not run as
// a service (none of the scripts below does) reads every file as a one-shot reader.
class TReaderOverride {
public:
    explicit TReaderOverride(const std::string& path, double timeLimit = sav::ReaderTimeLimit())
        : timeLimit_(sav::ReaderTimeLimit())
    {
        sav::SetReaderTimeLimit(timeLimit);
        spssSetReaderPath(path);
    }
    ~TReaderOverride()
    {
        sav::SetReaderTimeLimit(timeLimit_);
        spssSetReaderPath(KV_SAV_READER_PATH);
    }
    TReaderOverride(const TReaderOverride&) = delete;
    TReaderOverride& operator=(const TReaderOverride&) = delete;

private:
    double timeLimit_;
};

// A small file of ours: a number and a string, three cases.
std::string SmallFile(const TempDir& dir)
{
    const std::string path = dir.File("small.sav");
    TSPSSDataFile f;
    spsstest::OpenToWrite(f, path);
    f.CreateVariable("x", "the x", false, 8);
    f.CreateVariable("s", "", true, 4);
    f.CommitHeader();
    for (int i = 0; i < 3; ++i) {
        f.Variables[0].ValueNumeric = i + 0.5;
        f.Variables[1].ValueString = std::string(static_cast<std::size_t>(i + 1), 'a');
        f.Post();
    }
    f.Close();
    return path;
}

std::string Script(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.File(name);
    spsstest::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Whether this process has a child that nobody waited for.
bool HasUnwaitedChild()
{
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

TEST(SpssReader, AReaderThatFailsGivesADamagedFileAndLeavesNothing)
{
    TempDir dir;
    const std::string file = SmallFile(dir);
    // The true answer for the file, and answers made from it.
    TSavContent content;
    ASSERT_EQ(sav::ParseSavFile(file, SPSS_KEPT_CASES, content), 0);
    const std::string answer = sav::EncodeSavAnswer(0, content);
    spsstest::WriteBytes(dir.File("answer"), answer);
    TSavContent tooMany = content;
    tooMany.Cases.clear();
    std::vector<TCell> first;
    for (std::size_t i = 0; i < content.Vars.size(); ++i) first.push_back(content.Cases.Cell(0, i));
    for (int k = 0; k <= SPSS_KEPT_CASES; ++k) tooMany.Cases.Add(first, content.Vars);
    tooMany.CaseCount = SPSS_KEPT_CASES + 1;
    spsstest::WriteBytes(dir.File("too-many"), sav::EncodeSavAnswer(0, tooMany));
    const std::string a = "'" + dir.File("answer") + "'";
    struct TCase {
        const char* What;
        std::string Body;
    };
    const TCase cases[] = {
        {"ends with an error", "exit 1"},
        {"is killed by a signal", "kill -SEGV $$"},
        {"says nothing", "exit 0"},
        {"answers nonsense", "echo nonsense"},
        {"answers half", "head -c " + std::to_string(answer.size() / 2) + " " + a},
        {"answers all but the last byte", "head -c " + std::to_string(answer.size() - 1) + " " + a},
        {"answers and goes on", "cat " + a + "; echo more"},
        {"answers and ends with an error", "cat " + a + "; exit 3"},
        {"answers more cases than asked", "cat '" + dir.File("too-many") + "'"},
        {"never answers", "exec sleep 30"},
        {"answers half and never ends", "head -c 40 " + a + "; exec sleep 30"},
    };
    const std::size_t fdsBefore = spsstest::OpenDescriptorCount();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TReaderOverride reader(Script(dir, "reader", c.Body), 1.0);
        const spsstest::TComponentRead r = spsstest::ReadThroughComponent(file);
        EXPECT_TRUE(r.Refused);
        EXPECT_EQ(r.Message, DamagedText);
        EXPECT_EQ(spssOpenFileCount(), 0);
        EXPECT_FALSE(HasUnwaitedChild());
    }
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fdsBefore);

    // The same way with the true answer reads the file: the refusals above are the answers' own.
    const TReaderOverride reader(Script(dir, "reader", "cat " + a));
    const spsstest::TComponentRead r = spsstest::ReadThroughComponent(file);
    ASSERT_FALSE(r.Refused) << r.Message;
    EXPECT_EQ(r.Texts, (std::vector<std::vector<std::string>>{{"0.5", "a"}, {"1.5", "aa"}, {"2.5", "aaa"}}));
}

TEST(SpssReader, TheServiceOutlivesItsChildrenAndComesBackWhenItDies)
{
    TempDir dir;
    const std::string file = SmallFile(dir);
    const pid_t service = sav::ReaderServicePid();
    ASSERT_GT(service, 0);
    // Children that end on damaged files, one that ReadStat may crash among them, leave it as it
    // was.
    for (const char* damaged : {"vls_nul_segment.sav", "label_length_huge.sav", "vls_nul_iconv.sav"})
        spsstest::ReadThroughComponent(std::string(KV_DAMAGED_SAV_DIR) + "/" + damaged);
    EXPECT_EQ(sav::ReaderServicePid(), service);
    EXPECT_FALSE(spsstest::ReadThroughComponent(file).Refused);

    // A service that died is noticed and started anew; the file is read all the same.
    const std::size_t fds = spsstest::OpenDescriptorCount();
    ::kill(service, SIGKILL);
    const spsstest::TComponentRead r = spsstest::ReadThroughComponent(file);
    EXPECT_FALSE(r.Refused) << r.Message;
    EXPECT_EQ(r.Count, 3);
    EXPECT_GT(sav::ReaderServicePid(), 0);
    EXPECT_NE(sav::ReaderServicePid(), service);
    EXPECT_FALSE(HasUnwaitedChild());
    EXPECT_EQ(spsstest::OpenDescriptorCount(), fds);
}

TEST(SpssReader, AReaderThatCannotBeStartedIsNamed)
{
    TempDir dir;
    const std::string file = SmallFile(dir);
    const TReaderOverride reader(dir.File("no-such-reader"));
    const spsstest::TComponentRead r = spsstest::ReadThroughComponent(file);
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(r.Message, "SPSS File Mode Error: The reader of SPSS files (kv_sav_reader) could not be started");
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// ---- The answer ------------------------------------------------------------------------------

// A content with every kind of field: strings and numbers, labels, missing values and ranges,
// value labels of both kinds, notes, a weight and a renamed variable.
TSavContent RichContent()
{
    TSavContent c;
    sav::TVarDef x;
    x.Name = "x";
    x.Label = "Z\xC3\xA4hler";
    x.ColumnWidth = 10;
    x.Print = {5, 10, 3};
    x.Write = {5, 8, 2};
    x.LabelSet = "labels0";
    x.Missing = {{TCell{9, ""}, TCell{9, ""}}, {TCell{-DBL_MAX / 4, ""}, TCell{-1, ""}}};
    x.Measure = 3;
    x.Alignment = 2;
    sav::TVarDef s;
    s.Name = "VAR001";
    s.Type = 6;
    s.Print = s.Write = {1, 6, 0};
    s.LabelSet = "labels1";
    s.Missing = {{TCell{sav::Sysmis, "zz"}, TCell{sav::Sysmis, "zz"}}};
    sav::TVarDef d;
    d.Name = "Day";
    d.Print = d.Write = {20, 11, 0};
    c.Vars = {x, s, d};
    c.Renamed = {{1, "x"}};
    c.ValueLabels["labels0"] = {{TCell{1, ""}, "one"}, {TCell{2, ""}, "two"}};
    c.ValueLabels["labels1"] = {{TCell{sav::Sysmis, "abc"}, "letters"}};
    c.Notes = {"A note.", "Another \xE2\x82\xAC"};
    c.FileLabel = "File label";
    c.WeightIndex = 0;
    c.Compression = 1;
    for (const std::vector<TCell>& row :
         {std::vector<TCell>{TCell{1.25, ""}, TCell{sav::Sysmis, "abc"}, TCell{13166064000.0, ""}},
          std::vector<TCell>{TCell{sav::Sysmis, ""}, TCell{sav::Sysmis, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F  "},
                             TCell{sav::Sysmis, ""}},
          std::vector<TCell>{TCell{DBL_MAX, ""}, TCell{sav::Sysmis, ""}, TCell{-86400, ""}}})
        c.Cases.Add(row, c.Vars);
    c.CaseCount = 7;
    return c;
}

bool SameCell(const TCell& a, const TCell& b) { return a.Number == b.Number && a.Text == b.Text; }

TEST(SpssReaderAnswer, EveryFieldComesBackAsItWent)
{
    const TSavContent c = RichContent();
    TSavContent back;
    ASSERT_EQ(sav::DecodeSavAnswer(sav::EncodeSavAnswer(0, c), SPSS_KEPT_CASES, back), 0);
    ASSERT_EQ(back.Vars.size(), c.Vars.size());
    for (std::size_t i = 0; i < c.Vars.size(); ++i) {
        const sav::TVarDef& a = c.Vars[i];
        const sav::TVarDef& b = back.Vars[i];
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Type, a.Type);
        EXPECT_EQ(b.Label, a.Label);
        EXPECT_EQ(b.ColumnWidth, a.ColumnWidth);
        EXPECT_EQ(sav::FormatString(b.Print), sav::FormatString(a.Print));
        EXPECT_EQ(sav::FormatString(b.Write), sav::FormatString(a.Write));
        EXPECT_EQ(b.LabelSet, a.LabelSet);
        EXPECT_EQ(b.Measure, a.Measure);
        EXPECT_EQ(b.Alignment, a.Alignment);
        ASSERT_EQ(b.Missing.size(), a.Missing.size());
        for (std::size_t m = 0; m < a.Missing.size(); ++m) {
            EXPECT_TRUE(SameCell(b.Missing[m].Low, a.Missing[m].Low));
            EXPECT_TRUE(SameCell(b.Missing[m].High, a.Missing[m].High));
        }
    }
    ASSERT_EQ(back.Cases.size(), c.Cases.size());
    for (std::size_t r = 0; r < c.Cases.size(); ++r)
        for (std::size_t i = 0; i < c.Vars.size(); ++i) EXPECT_TRUE(SameCell(back.Cases.Cell(r, i), c.Cases.Cell(r, i))) << r << "," << i;
    EXPECT_EQ(back.CaseCount, c.CaseCount);
    EXPECT_EQ(back.Compression, c.Compression);
    EXPECT_EQ(back.Notes, c.Notes);
    EXPECT_EQ(back.FileLabel, c.FileLabel);
    EXPECT_EQ(back.WeightIndex, c.WeightIndex);
    ASSERT_EQ(back.Renamed.size(), 1u);
    EXPECT_EQ(back.Renamed[0].Index, 1);
    EXPECT_EQ(back.Renamed[0].FileName, "x");
    ASSERT_EQ(back.ValueLabels.size(), c.ValueLabels.size());
    for (const auto& [name, labels] : c.ValueLabels) {
        ASSERT_EQ(back.ValueLabels[name].size(), labels.size()) << name;
        for (std::size_t l = 0; l < labels.size(); ++l) {
            EXPECT_TRUE(SameCell(back.ValueLabels[name][l].Value, labels[l].Value));
            EXPECT_EQ(back.ValueLabels[name][l].Label, labels[l].Label);
        }
    }
    // A failed parse comes back as its result, with its reason; a reason that is no text, or one
    // longer than an answer carries, makes the answer a broken one.
    for (const std::int32_t result : {SPSS_FILE_OERROR, SPSS_FILE_RERROR, SPSS_INVALID_FILE, SPSS_FILE_DAMAGED}) {
        std::string reason = "x";
        const std::string answer = sav::EncodeSavAnswer(result, c, "Why: \xE2\x82\xAC.");
        EXPECT_EQ(sav::DecodeSavAnswer(answer, SPSS_KEPT_CASES, back, &reason), result);
        EXPECT_EQ(reason, "Why: \xE2\x82\xAC.");
    }
    std::string reason = "x";
    EXPECT_EQ(sav::DecodeSavAnswer(sav::EncodeSavAnswer(0, c), SPSS_KEPT_CASES, back, &reason), 0);
    EXPECT_EQ(reason, "");
    // The writer cuts a long reason to what an answer carries.
    const std::string longer(sav::MaxReasonBytes + 5, 'r');
    EXPECT_EQ(sav::DecodeSavAnswer(sav::EncodeSavAnswer(SPSS_FILE_DAMAGED, c, longer), SPSS_KEPT_CASES, back, &reason),
              SPSS_FILE_DAMAGED);
    EXPECT_EQ(reason, longer.substr(0, sav::MaxReasonBytes));
    std::string answer = sav::EncodeSavAnswer(SPSS_FILE_RERROR, c, "ab");
    answer.replace(answer.size() - 2, 2, std::string("a\0", 2));
    EXPECT_EQ(sav::DecodeSavAnswer(answer, SPSS_KEPT_CASES, back, &reason), SPSS_FILE_DAMAGED);
    EXPECT_EQ(reason, "");
}

// What every decoded content holds, whatever the answer was.
void ExpectSound(const TSavContent& c, std::int64_t maxCases)
{
    ASSERT_FALSE(c.Vars.empty());
    std::set<std::string> names;
    for (const sav::TVarDef& v : c.Vars) {
        EXPECT_FALSE(v.Name.empty());
        EXPECT_TRUE(names.insert(sav::FoldName(v.Name)).second) << v.Name;
        EXPECT_TRUE(v.Type >= 0 && v.Type <= sav::MaxStringLength);
    }
    EXPECT_LE(static_cast<std::int64_t>(c.Cases.size()), maxCases);
    EXPECT_LE(static_cast<std::int64_t>(c.Cases.size()), c.CaseCount);
    EXPECT_TRUE(c.WeightIndex >= -1 && c.WeightIndex < static_cast<std::int64_t>(c.Vars.size()));
    for (std::size_t r = 0; r < c.Cases.size(); ++r) {
        for (std::size_t i = 0; i < c.Vars.size(); ++i) {
            const TCell cell = c.Cases.Cell(r, i);
            EXPECT_TRUE(std::isfinite(cell.Number));
            EXPECT_TRUE(sav::IsUtf8(cell.Text));
            EXPECT_EQ(cell.Text.find('\0'), std::string::npos);
            EXPECT_EQ(c.Cases.IsText(i), c.Vars[i].Type > 0);
            if (c.Vars[i].Type == 0) {
                EXPECT_EQ(cell.Text, "");
            }
        }
    }
}

TEST(SpssReaderAnswer, NumbersOfCasesComeBackToTheBit)
{
    // Whole numbers that a case sends short, those just beyond, and every other kind of number.
    const double numbers[] = {0.0, 1.0, 253.0, 254.0, 255.0, 256.0, -0.0, -1.0, 0.5, 252.999999999,
                              sav::Sysmis, -DBL_MAX, DBL_MAX, DBL_MIN, 4294967296.0, -2147483647.0};
    TSavContent c;
    sav::TVarDef x;
    x.Name = "x";
    sav::TVarDef s;
    s.Name = "s";
    s.Type = 3;
    c.Vars = {x, s};
    for (const double v : numbers) c.Cases.Add({TCell{v, ""}, TCell{sav::Sysmis, "a"}}, c.Vars);
    c.CaseCount = static_cast<std::int64_t>(c.Cases.size());
    TSavContent back;
    ASSERT_EQ(sav::DecodeSavAnswer(sav::EncodeSavAnswer(0, c), SPSS_KEPT_CASES, back), 0);
    ASSERT_EQ(back.Cases.size(), std::size(numbers));
    for (std::size_t r = 0; r < std::size(numbers); ++r) {
        const double got = back.Cases.Number(r, 0);
        EXPECT_EQ(std::memcmp(&got, &numbers[r], sizeof got), 0) << numbers[r] << " came back as " << got;
        EXPECT_EQ(back.Cases.Text(r, 1), "a");
    }
}

TEST(SpssReaderAnswer, EveryCutOrChangedByteIsRefusedOrGivesASoundContent)
{
    const std::string answer = sav::EncodeSavAnswer(0, RichContent());
    constexpr std::int64_t MaxCases = 3;
    for (std::size_t len = 0; len < answer.size(); ++len) {
        TSavContent c;
        ASSERT_EQ(sav::DecodeSavAnswer(answer.substr(0, len), MaxCases, c), SPSS_FILE_DAMAGED) << len;
    }
    // Each byte set to values that change lengths, counts, tags, signs and exponents.
    int decoded = 0;
    for (std::size_t at = 0; at < answer.size(); ++at) {
        for (const unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x43, 0x45}) {
            std::string changed = answer;
            changed[at] = static_cast<char>(value);
            TSavContent c;
            const std::int32_t r = sav::DecodeSavAnswer(changed, MaxCases, c);
            if (r == 0) {
                ++decoded;
                ASSERT_NO_FATAL_FAILURE(ExpectSound(c, MaxCases)) << at << " = " << int(value);
            } else {
                EXPECT_TRUE(r == SPSS_FILE_DAMAGED || r == SPSS_FILE_OERROR || r == SPSS_FILE_RERROR ||
                            r == SPSS_INVALID_FILE || r == SPSS_NO_MEMORY)
                    << at << " = " << int(value) << ": " << r;
            }
        }
    }
    EXPECT_GT(decoded, 100);  // changed texts and numbers that are still well-formed
}

}  // namespace
}  // namespace kv
