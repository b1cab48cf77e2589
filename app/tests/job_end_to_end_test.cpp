// A job file run in the window from GO to its end line: two replications of a simulation study,
// their data files (checked by PSPP), their runs in the listing and the CML estimates of the
// second one (checked by R, oracles/job_replication_cml.R), a Monte Carlo row for each run. The
// same seed gives the same files.
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "../../data/tests/spss_test_support.h"
#include "appglobals.h"
#include "kv_random.h"
#include "option_test_support.h"
#include "output_test_support.h"
#include "rm_format.h"

namespace kv::test {
namespace {

// R (psychotools, tight tolerance) on the second replication's data (autosave/rm240305140709.dat),
// from oracles/job_replication_cml.R (printed in job_replication_cml.out): the difficulties of rm01
// to rm10, summing to zero. The run stops its CML iterations at the default precision 0.00001, so
// its estimates agree to a few units of 1e-6.
const long double RSigma[10] = {-2.0898620323L, -1.6336177025L, -0.9785920501L, -0.7323747733L, -0.0995856574L,
                                0.1503506620L,  0.5739258464L,  1.1531202334L,  1.5399928112L,  2.1166426627L};

struct TJobRun {
    std::string Rep1Dat;
    std::string Rep2Dat;
};

void RunTwoReplications(TJobRun& run)
{
    TOutputRig t;
    ClearAnalysisResults(AnalysisData);
    AnalysisData.DataSource = 0;
    AnalysisData.DataFileName.clear();
    AnalysisData.Title.clear();
    t.Prompts().FileAnswers = {std::string(KV_APP_TEST_DATA) + "/two_replications.job"};
    t.Click("OpenJOBBut");
    t.Click("Go_But");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    EXPECT_EQ(t.Prompts().Questions, std::vector<std::string>{});

    run.Rep1Dat = FileBytes(t.Path("autosave/simrep1.dat"));
    run.Rep2Dat = FileBytes(t.Path("autosave/rm240305140709.dat"));

    // The data set of the first replication: a header, 500 cases, CR LF.
    const std::vector<std::string> lines = SplitCrLf(run.Rep1Dat);
    EXPECT_EQ(lines.size(), 501u);
    std::vector<std::string> header = {"ID"};
    for (int i = 1; i <= 10; ++i) header.push_back("rm" + FormatIntZeroPad(i, 2));
    header.insert(header.end(), {"KSI", "GRP"});
    if (!lines.empty()) {
        EXPECT_EQ(Words(lines[0]), header);
    }

    // The .sav file beside it holds the same values, as PSPP reads them.
    KV_REQUIRE_PSPP();
    spsstest::TempDir dir;
    const spsstest::TPsppCases sav = spsstest::PsppCases(dir, t.Path("autosave/simrep1.sav"));
    EXPECT_EQ(sav.Rows.size(), lines.size());
    for (std::size_t r = 0; r < std::min(sav.Rows.size(), lines.size()); ++r) {
        const std::vector<std::string> words = Words(lines[r]);
        ASSERT_EQ(sav.Rows[r].size(), words.size()) << r;
        for (std::size_t c = 0; c < words.size(); ++c) {
            if (r == 0)
                EXPECT_EQ(sav.Rows[r][c], words[c]);
            else
                EXPECT_EQ(ParseFloat(sav.Rows[r][c]), ParseFloat(words[c])) << r << " " << c;
        }
    }

    // The runs in the listing under their titles, the trace in the log.
    const std::string listing = Ss(t.Controls().As<QPlainTextEdit>("lst")->toPlainText());
    EXPECT_NE(listing.find("      rep1\n"), std::string::npos);
    EXPECT_NE(listing.find("      rep2\n"), std::string::npos);
    const std::vector<std::string> log = t.MemoLines("log");
    const auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("[24-03-05 14:07:09|    2] tit rep1; sim mod=rm nitems=10 max=2 equi nobs=0500 seed=000123 gen"));
    EXPECT_TRUE(has(" NOTE: Seed was 123"));
    EXPECT_TRUE(has("[24-03-05 14:07:09|    6] end"));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) {
                  return l.rfind("[24-03-05 14:07:09|-----] Batch Job finished. (Duration: ", 0) == 0;
              }),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("SYNTAX ERROR") != std::string::npos; }), 0);

    // The record holds the second run: its CML difficulties are R's.
    EXPECT_EQ(AnalysisData.Title, "rep2");
    EXPECT_TRUE(AnalysisData.CmlOk[0]);
    EXPECT_EQ(AnalysisData.ItemCount, 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(static_cast<double>(AnalysisData.CmlSigma[i][0]), static_cast<double>(RSigma[i - 1]), 5e-5) << i;
    EXPECT_NEAR(static_cast<double>(AnalysisData.CmlLogLikelihood), -1672.2991914757, 1e-6);

    // logmc=on before the first run: one Monte Carlo row per run, numbered, the last one the
    // record's. CML difficulties sum to zero, so each row's do to its printed digits.
    TGridQt mc(t.Controls().As<QTableWidget>("mcgrid"));
    ASSERT_EQ(mc.RowCount(), 3);
    ASSERT_EQ(mc.ColCount(), 12);
    EXPECT_EQ(mc.Cell(0, 0), "sample");
    EXPECT_EQ(mc.Cell(11, 0), "loglik");
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(TrimBlanks(mc.Cell(0, r)), std::to_string(r));
        long double sum = 0;
        for (int i = 1; i <= 10; ++i) sum += ParseFloat(mc.Cell(i, r));
        EXPECT_NEAR(static_cast<double>(sum), 0.0, 10 * 0.5e-5);
        EXPECT_LT(ParseFloat(mc.Cell(11, r)), 0.0L);
    }
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(mc.Cell(i, 2), FormatExt(AnalysisData.CmlSigma[i][0], 8, 5)) << i;
        EXPECT_NEAR(static_cast<double>(ParseFloat(mc.Cell(i, 2))), static_cast<double>(RSigma[i - 1]), 6e-5) << i;
    }
    EXPECT_NEAR(static_cast<double>(ParseFloat(mc.Cell(11, 2))), -1672.2991914757, 1e-6);
    EXPECT_NE(mc.Cell(1, 1), mc.Cell(1, 2));
}

TEST(JobEndToEnd, TwoReplicationsRepeatFromTheirSeed)
{
    const std::uint32_t seed = GetRandSeed();
    TJobRun first, second;
    RunTwoReplications(first);
    RunTwoReplications(second);
    EXPECT_FALSE(first.Rep1Dat.empty());
    EXPECT_EQ(first.Rep1Dat, second.Rep1Dat);
    EXPECT_EQ(first.Rep2Dat, second.Rep2Dat);
    EXPECT_NE(first.Rep1Dat, first.Rep2Dat);
    LogMcRows = false;
    SetRandSeed(seed);
    ClearAnalysisResults(AnalysisData);
}

// GENERATE refuses 9999 cases in the second line of a job typed and started by the user, and an
// item's difficulty that is no number in the third: each line ends there, counted and logged, and
// its run does not analyse the 10 items and 300 cases that the first line generated. The refusal's
// own box is shown, and the job goes on to its end.
TEST(JobEndToEnd, RefusedGenerationEndsItsLineBeforeItsRun)
{
    const std::uint32_t seed = GetRandSeed();
    TOutputRig t;
    ClearAnalysisResults(AnalysisData);
    AnalysisData.ErrorCount = 0;
    ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
    auto* editor = t.Controls().As<QPlainTextEdit>("job");
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("sim mod=rm nitems=10 max=2 equi nobs=0300 gen"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("sim mod=rm nitems=20 max=2 equi nobs=9999 gen est=rm run"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("sim mod=rm def item=01 sig=x.xxx nobs=0300 gen est=rm run"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("tit after;"));
    QTest::mouseClick(t.Controls().Widget("Go_But"), Qt::LeftButton);

    EXPECT_EQ(t.Prompts().Messages,
              (std::vector<std::string>{" *** ERROR: Too many observations requested (9999) A maximum of 5000 can be processed",
                                        "Error reading difficulty (sigma) for item 1: x.xxx"}));
    EXPECT_EQ(AnalysisData.ItemCount, 10);
    EXPECT_EQ(AnalysisData.CaseCount, 300);
    EXPECT_EQ(t.MemoLines("lst"), std::vector<std::string>{});
    EXPECT_EQ(AnalysisData.ErrorCount, 2);
    const std::vector<std::string> log = t.MemoLines("log");
    for (const char* number : {"2", "3"})
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             " *** SYNTAX ERROR in job line " + std::string(number)
                                 + ": No data generated (GEN refused). Rest of line skipped."),
                  1)
            << number;
    EXPECT_EQ(AnalysisData.Title, "after");
    EXPECT_EQ(t.Rig.Form->StatusText(0).rfind(" Batch Job finished.", 0), 0u);
    // Back to the editor before the window closes: the refusal left the focus in the sample-size
    // box, whose focus-out reports a change of entry to its handler, and must not do so while the
    // window is being destroyed.
    editor->setFocus();
    SetRandSeed(seed);
    ClearAnalysisResults(AnalysisData);
    AnalysisData.ErrorCount = 0;
    AnalysisData.Title.clear();
}

}  // namespace
}  // namespace kv::test
