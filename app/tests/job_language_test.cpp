// The job-language interpreter through a recording host: the table of job lines and their
// actions (tests/data/job_cases.txt), and the trace a job leaves around its lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "job_language.h"
#include "job_test_support.h"
#include "rm_format.h"

namespace kv::test {
namespace {

// One case of the table. Host rows go to Prepare before the job starts, Lines are handed to RunJob
// as one job, and the last three fields are compared with what the host has recorded afterwards. A
// case without an errors or warnings row expects zero of them.
struct TJobCase {
    std::string Name;
    std::vector<std::string> Host;
    std::vector<std::string> Lines;
    std::vector<std::string> Actions;
    int Errors = 0;
    int Warnings = 0;
};

// A row "== name" opens a case, and the rows after it are a field name, a tab and a value that go
// into the case opened last. Rows for job, do and host add up in file order, while a second errors
// or warnings row replaces the first.
std::vector<TJobCase> ReadJobCases()
{
    // Binary mode leaves the bytes as they are, so a row ended by \r\n would keep the \r in its
    // value and no longer match.
    std::ifstream in(std::string(KV_APP_TEST_DATA) + "/job_cases.txt", std::ios::binary);
    EXPECT_TRUE(in.good());
    std::vector<TJobCase> cases;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        if (row.rfind("== ", 0) == 0) {
            cases.push_back(TJobCase{row.substr(3), {}, {}, {}, 0, 0});
            continue;
        }
        const std::size_t tab = row.find('\t');
        // Checked before cases.back() below, which needs at least one case. A row ahead of the
        // first "== " is reported and skipped.
        if (cases.empty() || tab == std::string::npos) {
            ADD_FAILURE() << "bad row: " << row;
            continue;
        }
        // Only the first tab splits the row, so a value may hold further tabs.
        const std::string field = row.substr(0, tab), value = row.substr(tab + 1);
        TJobCase& c = cases.back();
        if (field == "job")
            c.Lines.push_back(value);
        else if (field == "do")
            c.Actions.push_back(value);
        else if (field == "host")
            c.Host.push_back(value);
        else if (field == "errors")
            c.Errors = ParseInt(value);
        else if (field == "warnings")
            c.Warnings = ParseInt(value);
        else
            ADD_FAILURE() << "bad field: " << row;
    }
    return cases;
}

// The first word picks the setting and the rest is read in the form that setting takes. An unknown
// word fails the test instead of leaving the host unchanged in silence.
void Prepare(TRecordingJobHost& host, const std::string& setting)
{
    std::istringstream words(setting);
    std::string what, name;
    words >> what;
    if (what == "checked") {
        words >> name;
        host.CheckedControls.insert(name);
    } else if (what == "list") {
        words >> name;
        std::string rest;
        std::getline(words, rest);
        rest = TrimBlanks(rest);
        std::vector<std::string> entries;
        // Splits at each bar: "a|b" gives "a" and "b", and "a|" gives "a" and an empty entry.
        // Without a bar the whole rest is one entry, so a list row with nothing after its name
        // makes one empty entry, not an empty list.
        for (std::size_t b = 0;;) {
            const std::size_t bar = rest.find('|', b);
            entries.push_back(rest.substr(b, bar == std::string::npos ? std::string::npos : bar - b));
            if (bar == std::string::npos) break;
            b = bar + 1;
        }
        host.Lists[name] = entries;
    } else if (what == "grid") {
        int cols = 0, rows = 0;
        words >> name >> cols >> rows;
        host.GridSizes[name] = {cols, rows};
    } else if (what == "refuseitem" || what == "refuseweight") {
        int entry = 0;
        std::string reason;
        words >> entry;
        std::getline(words, reason);
        (what == "refuseitem" ? host.ItemRefusals : host.WeightRefusals)[entry] = TrimBlanks(reason);
    } else if (what == "runfail") {
        int n = 0;
        words >> n;
        host.FailingRuns.insert(n);
    } else if (what == "failfolder") {
        host.FailFolder = true;
    } else if (what == "failfiles") {
        host.FailFiles = true;
    } else if (what == "title") {
        // Reads one word only, so a title with a blank in it would be cut at the blank.
        words >> host.TitleText;
    } else if (what == "refusegen") {
        host.RefuseGeneration = true;
    } else {
        ADD_FAILURE() << "bad host setting: " << setting;
    }
}

TEST(JobLanguageTable, EveryCaseDoesWhatItsLinesSay)
{
    const std::vector<TJobCase> cases = ReadJobCases();
    // Keeps a table that was not found or was cut short from passing with few or no cases.
    ASSERT_GT(cases.size(), 60u);
    for (const TJobCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new host for each case, so switches, titles and counts do not carry over.
        TRecordingJobHost host;
        for (const std::string& h : c.Host) Prepare(host, h);
        RunJob(host, c.Lines);
        EXPECT_EQ(host.Actions(), c.Actions);
        EXPECT_EQ(host.Errors, c.Errors);
        EXPECT_EQ(host.Warnings, c.Warnings);
    }
}

// ---- the trace around the lines ----------------------------------------------------------------

TEST(JobLanguageTrace, ThreeLineJobEchoesStepsAndEnds)
{
    TRecordingJobHost host;
    host.DataFile = "/data/x.sav";
    host.JobFile = "/jobs/a.job";
    RunJob(host, {"tit First;", "* note", "beep"});
    const std::vector<std::string> expected = {
        "log [24-03-05 14:07:09|00000] Kastelvorn - Batch Job /data/x.sav",
        "status 0  Job started at <24-03-05 14:07:09>",
        "progress 0.0000",
        "log [24-03-05 14:07:09|    1] tit first;",
        "title [first]",
        "progress 0.2500",
        "status 4 /jobs/a.job - line 1 (25.0%) first",
        "events",
        "log [24-03-05 14:07:09|    2] * note",
        "log [24-03-05 14:07:09|    3] beep",
        "progress 0.7500",
        "status 4 /jobs/a.job - line 3 (75.0%) first",
        "events",
        "progress hidden",
        "status 0  Batch Job finished. (Duration: <0 ms>)",
        "status 4 /jobs/a.job",
        "log [24-03-05 14:07:09|-----] Batch Job finished. (Duration: <0 ms>)\r\n\r\n",
        "beep",
    };
    EXPECT_EQ(host.Trace, expected);
}

TEST(JobLanguageTrace, EmptyJobOnlySaysSo)
{
    TRecordingJobHost host;
    RunJob(host, JobLines(""));
    EXPECT_EQ(host.Trace, std::vector<std::string>{"message No lines found."});
}

TEST(JobLanguageTrace, InvalidSeedEndsThroughTheClosingSteps)
{
    TRecordingJobHost host;
    RunJob(host, {"x", "sim seed=abc", "run"});
    ASSERT_GE(host.Trace.size(), 4u);
    // The last four entries are the closing steps. Only the beginnings are compared, because the
    // duration follows them.
    const std::vector<std::string> tail(host.Trace.end() - 4, host.Trace.end());
    EXPECT_EQ(tail[0], "progress hidden");
    EXPECT_EQ(tail[1].rfind("status 0  Batch Job finished.", 0), 0u) << tail[1];
    EXPECT_EQ(tail[3].rfind("log [24-03-05 14:07:09|-----] Batch Job finished.", 0), 0u) << tail[3];
    EXPECT_EQ(host.Runs, 0);
}

TEST(JobLanguageTrace, WithoutLogSyntaxNoLineIsEchoed)
{
    TRecordingJobHost host;
    // Removes opt_logsyntax, which the host has switched on from the start.
    host.CheckedControls.clear();
    RunJob(host, {"sav=all"});
    for (const std::string& t : host.Trace) EXPECT_EQ(t.find("|    1]"), std::string::npos) << t;
}

TEST(JobLanguageLines, LineEndsOfEveryKindAndNoLineAfterTheLastBreak)
{
    // \r\n counts as one break, and a single \n or \r as one each.
    EXPECT_EQ(JobLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(JobLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(JobLines("").empty());
}

}  // namespace
}  // namespace kv::test
