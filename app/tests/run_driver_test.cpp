// The frame of a run: how every run ends, its validation, the options it hands on, the gate after
// CML with its plot entries, and one run at a time.
#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "appglobals.h"
#include "option_test_support.h"
#include "rm_bootstrap.h"
#include "rm_format.h"
#include "run_steps.h"
#include "run_test_support.h"

namespace kv::test {
namespace {

// Compared as a whole line, so it has to stay letter for letter what the run writes.
const std::string InternalErrorLine =
    "   An internal error condition occured during execution of this program - pls. contact program author!";

// The run data of most tests: 240 cases of 8 items with missing and invalid answers.
void PutItemsFrom(TWindowRig& rig, std::int32_t source)
{
    // The source is stored along with the data, and the plot entries depend on it: with 31 a run
    // also offers the entries for simulated data, with 2 it does not.
    PutStoreData(rig, ReadRunData(TestDataPath("run_items.dat")), "items.dat", source);
    CheckFirstItems(rig, 8);
}

void PutItems(TWindowRig& rig) { PutItemsFrom(rig, 2); }

// How every run ends: the closing line with the counts, then the three line breaks; the counts in
// the status bar; the listing and the log shown; the normal cursor.
void ExpectClosed(TWindowRig& rig, const std::string& counts, bool internalError = false)
{
    // This fits a listing that holds a single run, since the closing words are counted over the
    // whole text. A test with several runs has to replace the listing or check it in another way.
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    // The line end of the closing line and the three breaks after it leave four empty strings when
    // the text is split into lines.
    std::vector<std::string> tail = {Closing + counts, "", "", "", ""};
    // The internal error line stands directly below the closing line, ahead of the empty lines.
    if (internalError) tail.insert(tail.begin() + 1, InternalErrorLine);
    // Without this check, the iterator below could point before the start of a short listing. The
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_GE(lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end()), tail);
    EXPECT_EQ(CountLinesWith(lines, "Execution took"), 1);
    EXPECT_EQ(CountLinesWith(lines, "An internal error condition"), internalError ? 1 : 0);
    EXPECT_EQ(rig.Form->StatusText(0), "  " + counts);
    EXPECT_FALSE(rig.Controls().Widget("lst")->isHidden());
    EXPECT_FALSE(rig.Controls().Widget("log")->isHidden());
    // Qt keeps override cursors on a stack, so null means that each one set during the run has
    // been taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// True for exactly one results heading. After two complete runs in one listing this is false, so
// such tests count the headings themselves.
bool HasResults(TWindowRig& rig) { return CountLinesWith(MemoLines(rig, "lst"), "     > Results") == 1; }

// ---- every end of a run ----

struct TEndCase {
    const char* Name;
    void (*Prepare)(TWindowRig& rig);
    const char* Message;  // the one message of the run; "" for none
    const char* Counts;
    bool Results;
    // A row of the table that gives no value here gets the -1 and skips the check.
    std::int32_t Samples = -1;  // the bootstrap samples the run settles on; -1: not looked at
};

void Nothing(TWindowRig&) {}
// The data is loaded but no variable is checked, so the run gets past the test for a data set and
// is refused at the next one.
void NoItems(TWindowRig& rig) { PutStoreData(rig, ReadRunData(TestDataPath("run_items.dat")), "items.dat"); }
// Adds an entry marked [A] to the weight box and selects it through its position at the end. The
// run has to refuse it as not numeric.
void TextWeight(TWindowRig& rig)
{
    PutItems(rig);
    auto* weight = rig.Controls().As<QComboBox>("wghtvarbox");
    weight->addItem(QStringLiteral("[A] name"));
    weight->setCurrentIndex(weight->count() - 1);
}
// The common start of the bootstrap cases: valid data, the bootstrap switched on, and the text
// under test in the box for the number of samples.
void Bootstrap(TWindowRig& rig, const char* samples)
{
    PutItems(rig);
    SetChecked(rig, "opt_do_boot", true);
    SetText(rig, "opt_boot_m", samples);
}
void BootEmpty(TWindowRig& rig) { Bootstrap(rig, ""); }
void BootZero(TWindowRig& rig) { Bootstrap(rig, "0"); }
void BootNegative(TWindowRig& rig) { Bootstrap(rig, "-5"); }
void BootText(TWindowRig& rig) { Bootstrap(rig, "abc"); }
// Typed into the panel of "Bootstrap..." and left with Tab, as a user enters it: the run takes
// the number typed, not an item of the list that begins with it (2000).
void BootTyped(TWindowRig& rig)
{
    Bootstrap(rig, "");
    rig.Controls().As<QPushButton>("do_boot_but")->click();
    ShowWithPage(*rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
    auto* samples = rig.Controls().As<QComboBox>("opt_boot_m");
    // Typed keys stand for real input only while the box has the focus, and the Tab afterwards
    // makes it lose the focus, which is when an edited box takes over its text.
    samples->setFocus();
    QTest::keyClicks(samples, QStringLiteral("2"));
    QTest::keyClick(samples, Qt::Key_Tab);
}
// 200001 is the smallest number above the limit. The answer is queued before the run, because the
// question is asked and answered within the click.
void BootTooManyNo(TWindowRig& rig)
{
    Bootstrap(rig, "200001");
    rig.Prompts.YesNoAnswers.push_back(false);
}
void BootTooManyYes(TWindowRig& rig)
{
    Bootstrap(rig, "200001");
    // Without a split there is nothing to draw samples for. The accepted maximum of 200000 then
    // only has to be recorded, not computed.
    SetChecked(rig, "opt_split_median", false);
    rig.Prompts.YesNoAnswers.push_back(true);
}
void RecodeText(TWindowRig& rig)
{
    PutItems(rig);
    SetChecked(rig, "opt_dichodata", true);
    // The list begins with a valid number, so one bad part is enough to have the whole list
    // refused.
    SetText(rig, "rec0", "1,x,");
}
// The weights are added as a ninth variable behind the eight items. Entry 0 of the weight box
// stands for no weighting, so entry 9 is this variable, and checking the first eight keeps it out
// of the analysis.
void ZeroWeights(TWindowRig& rig)
{
    TRunData data = ReadRunData(TestDataPath("run_items.dat"));
    data.Names.push_back("w");
    for (auto& row : data.Cases) row.push_back(0.0L);
    PutStoreData(rig, data, "items.dat");
    CheckFirstItems(rig, 8);
    rig.Controls().As<QComboBox>("wghtvarbox")->setCurrentIndex(9);
}
void IterationsText(TWindowRig& rig)
{
    PutItems(rig);
    SetText(rig, "rmaxiterbox", "x");
}

// Messages and counted errors are independent. A bad number of samples gives a message but no
// error, weights that sum to zero give an error but no message, and a missing data set gives both.
// A refusal may thus close with 0 errors, and the Results column tells whether the run got
// through.
const TEndCase EndCases[] = {
    {"NoDataSet", Nothing, "No dataset loaded.", "1 error 0 warnings ", false},
    {"NoItems", NoItems, "No items selected for analysis.", "0 errors 0 warnings ", false},
    {"TextWeight", TextWeight, "Weight variable must be numeric.", "0 errors 0 warnings ", false},
    {"BootstrapEmpty", BootEmpty,
     "   *** ERROR: Invalid value for number of bootstrap-samples: . Pls. specify a value between 0001 and 200000",
     "0 errors 0 warnings ", false},
    {"BootstrapZero", BootZero,
     "   *** ERROR: Invalid value for number of bootstrap-samples: 0. Pls. specify a value between 0001 and 200000",
     "0 errors 0 warnings ", false},
    {"BootstrapNegative", BootNegative,
     "   *** ERROR: Invalid value for number of bootstrap-samples: -5. Pls. specify a value between 0001 and 200000",
     "0 errors 0 warnings ", false},
    {"BootstrapText", BootText,
     "   *** ERROR: Invalid value for number of bootstrap-samples: abc. Pls. specify a value between 0001 and 200000",
     "0 errors 0 warnings ", false},
    {"BootstrapTyped", BootTyped, "", "0 errors 0 warnings ", true, 2},
    {"BootstrapTooManyDeclined", BootTooManyNo, "", "0 errors 0 warnings ", false},
    {"BootstrapTooManyAccepted", BootTooManyYes, "", "0 errors 0 warnings ", true, 200000},
    {"RecodeListNoNumber", RecodeText,
     "Invalid codes in \"Recode to 0:\": 1,x,\r\nPls. enter whole numbers separated by commas (at most 63).",
     "0 errors 0 warnings ", false},
    {"WeightsSumToZero", ZeroWeights, "", "1 error 0 warnings ", false},
    {"IterationLimitNoInteger", IterationsText, "'x' is not a valid integer value", "0 errors 0 warnings ", false},
    {"Complete", PutItems, "", "0 errors 0 warnings ", true},
};

class RunEnds : public TRunTest {};

// Each way to end starts from a fresh state, so the counts, the messages and the single closing
// line can come from this run alone.
TEST_P(RunEnds, EveryEndWritesTheClosingLineOnce)
{
    for (const TEndCase& c : EndCases) {
        SCOPED_TRACE(c.Name);
        Restart();
        c.Prepare(Rig());
        ClickRun(Rig());
        // The empty text in the table stands for no message at all, not for one empty message.
        const std::vector<std::string> expected = *c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{};
        EXPECT_EQ(Rig().Prompts.Messages, expected);
        ExpectClosed(Rig(), c.Counts);
        EXPECT_EQ(HasResults(Rig()), c.Results);
        if (c.Samples >= 0) {
            EXPECT_EQ(LrtSettings.Samples, c.Samples);
        }
    }
}

// The counts are planted in the record before the click. The refusal for missing items comes
// before they are set back to zero, so the closing line shows the planted values: singular for 1,
// plural for 0 and 2. An internal count of 3 still writes its line once.
TEST_P(RunEnds, WordsForOneAndTheInternalErrorLineReportTheCountsLeftBefore)
{
    // A run refused in its validation reports the counts of the run before it.
    struct {
        std::int32_t Errors, Warnings, Internal;
        const char* Counts;
    } const cases[] = {
        {1, 0, 0, "1 error 0 warnings "},
        {0, 1, 0, "0 errors 1 warning "},
        {2, 2, 1, "2 errors 2 warnings "},
        {1, 1, 3, "1 error 1 warning "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Counts);
        Restart();
        NoItems(Rig());
        AnalysisData.ErrorCount = c.Errors;
        AnalysisData.WarningCount = c.Warnings;
        AnalysisData.InternalErrorCount = c.Internal;
        ClickRun(Rig());
        ExpectClosed(Rig(), c.Counts, c.Internal > 0);
    }
}

TEST_P(RunEnds, ElapsedTimeComesFromTheClock)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(23, 30, 0));
    // The clock hands out these two times, one for the start and one for the end. They lie 3723004
    // ms apart, which reads 01:02:03:004. The run begins at 23:30 and ends after midnight, so the
    // dates have to be part of the difference.
    Rig().Clock.Queue = {start, start.addMSecs(((1 * 60 + 2) * 60 + 3) * 1000LL + 4)};
    ClickRun(Rig());
    EXPECT_EQ(CountLinesWith(MemoLines(Rig(), "lst"), "   Execution took 01:02:03:004 - 1 error 0 warnings "), 1);
}

TEST_P(RunEnds, TheStartNormalisesRunAndShowsStopInTheDeveloperEdition)
{
    // Even a run refused at once goes through its start.
    TWindowRig& rig = Rig();
    // The three states that the start has to change are first set to the opposite: a bold button,
    // a hidden Stop button and a stop request left over from before.
    QWidget* run = rig.Controls().Widget("RunBut");
    QFont bold = run->font();
    bold.setBold(true);
    run->setFont(bold);
    SetShown(rig.Controls().Widget("stopbut"), false);
    AnalysisData.StopRequested = true;
    ClickRun(rig);
    EXPECT_FALSE(run->font().bold());
    // Edition 0 is the developer edition; in the other one the button stays hidden.
    EXPECT_EQ(IsShown(rig.Controls().Widget("stopbut")), Edition() == 0);
    // A request left standing would carry over into the new run.
    EXPECT_FALSE(AnalysisData.StopRequested);
    ExpectClosed(rig, "1 error 0 warnings ");
}

TEST_P(RunEnds, WhileARunWorksItsMemosAreHiddenUnderTheBusyCursor)
{
    // The question of too many bootstrap samples is asked in the middle of a run.
    TWindowRig& rig = Rig();
    BootTooManyYes(rig);
    // The values start as false and empty, so the expectations after the run also fail if the
    // question is never asked.
    struct {
        bool ListingHidden = false, LogHidden = false, Busy = false;
        std::string Status;
    } seen;
    // The hook is called while the run waits for its answer, the one moment at which the test can
    // look at the window in the middle of a run. It only records; the checks follow once the click
    // has returned.
    rig.Prompts.OnQuestion = [&](const std::string&) {
        seen.ListingHidden = rig.Controls().Widget("lst")->isHidden();
        seen.LogHidden = rig.Controls().Widget("log")->isHidden();
        seen.Busy = QApplication::overrideCursor() != nullptr
                    && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        seen.Status = rig.Form->StatusText(0);
    };
    ClickRun(rig);
    EXPECT_TRUE(seen.ListingHidden);
    EXPECT_TRUE(seen.LogHidden);
    EXPECT_TRUE(seen.Busy);
    EXPECT_EQ(seen.Status, "  Preparing...");
    ExpectClosed(rig, "0 errors 0 warnings ");
}

TEST(RunTexts, ElapsedTimeAndCounts)
{
    // The start has 500 ms of its own, so adding 999 ms passes a full second; the text must depend
    // on the difference alone.
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9, 500));
    struct {
        qint64 Ms;
        const char* Text;
    } const times[] = {
        {0, "00:00:00:000"},
        {999, "00:00:00:999"},
        {((1 * 60 + 2) * 60 + 3) * 1000LL + 4, "01:02:03:004"},
        {((23 * 60 + 59) * 60 + 59) * 1000LL + 999, "23:59:59:999"},
        {25 * 3600 * 1000LL + 61 * 1000LL, "01:01:01:000"},  // a day or more: hours wrap
        {-5000, "00:00:00:000"},                               // a clock set back
    };
    for (const auto& t : times) EXPECT_EQ(ElapsedText(start, start.addMSecs(t.Ms)), t.Text) << t.Ms;
    EXPECT_EQ(RunCountsText(0, 0), "0 errors 0 warnings ");
    EXPECT_EQ(RunCountsText(1, 1), "1 error 1 warning ");
    // The ending follows the number itself and not its last digit: 11 is plural.
    EXPECT_EQ(RunCountsText(2, 11), "2 errors 11 warnings ");
}

// The second run has no items and is refused, but the listing of the first run has already been
// replaced by then. The comparison covers the whole text, so neither old results nor a title may
// remain.
TEST_P(RunEnds, ReplaceListingLeavesARefusedRunItsClosingLineOnly)
{
    TWindowRig& rig = Rig();
    PutItems(rig);
    ClickRun(rig);
    SetChecked(rig, "opt_lst_rep", true);
    CheckEntries(rig, "usevarlist", {});
    ClickRun(rig);
    EXPECT_EQ(MemoLines(rig, "lst"), (std::vector<std::string>{Closing + "0 errors 0 warnings ", "", "", "", ""}));
}

// The weights are summed after the title has been written, unlike the checks of the validation,
// which refuse a run before its title. The listing therefore keeps the title, followed by the
// error, and is brought to the front.
TEST_P(RunEnds, AFailedPreparationShowsTheOutputAndKeepsTheHeader)
{
    ZeroWeights(Rig());
    ClickRun(Rig());
    const std::vector<std::string> lines = MemoLines(Rig(), "lst");
    EXPECT_EQ(CountLinesWith(lines, "K A S T E L V O R N"), 1);
    EXPECT_EQ(CountLinesWith(lines, "*** ERROR: Sum of weights is zero."), 1);
    EXPECT_TRUE(OutputShown(Rig()));
    EXPECT_TRUE(PlotEntries(Rig()).empty());
}

// ---- validation ----

class RunValidation : public TRunTest {};

// The control handed to RunButClick decides: RunBut stands for a user, who is led to the page
// where the entry is missing, and Go_But for a job, which must not change the page it works from.
TEST_P(RunValidation, RefusalsOfAClickShowWhereToMendAndAJobsStaysOnItsPage)
{
    for (const bool job : {false, true}) {
        SCOPED_TRACE(job ? "job" : "click");
        Restart();
        TWindowRig& rig = Rig();
        NoItems(rig);
        // Starting from the options page makes a change of page visible, as neither refusal leads
        // there.
        ShowPage(rig.Controls().Widget("RM_OPT_VIEW"));
        rig.Form->RunButClick(rig.Controls().Widget(job ? "Go_But" : "RunBut"));
        const auto* pages = rig.Controls().As<QTabWidget>("RMPages");
        EXPECT_EQ(pages->currentWidget(), rig.Controls().Widget(job ? "RM_OPT_VIEW" : "RM_DAT_View"));
        if (!job) {
            EXPECT_EQ(rig.Controls().As<QTabWidget>("DATPages")->currentWidget(), rig.Controls().Widget("DAT_GRID_Page"));
        }

        CheckFirstItems(rig, 8);
        rig.Form->FollowItemChecks();
        SetChecked(rig, "opt_mlt", true);
        SetChecked(rig, "opt_mlt_list", true);
        // The first click may have moved to the data page, so the starting page is set again
        // before the second refusal.
        ShowPage(rig.Controls().Widget("RM_OPT_VIEW"));
        rig.Form->RunButClick(rig.Controls().Widget(job ? "Go_But" : "RunBut"));
        // The message of the first refusal is still in the list, hence the last one is compared.
        EXPECT_EQ(rig.Prompts.Messages.back(), " No items selected for Martin-L\u00f6f-Test.");
        EXPECT_EQ(pages->currentWidget(), rig.Controls().Widget(job ? "RM_OPT_VIEW" : "RM_MOD_View"));
        if (!job) {
            EXPECT_EQ(rig.Controls().As<QTabWidget>("RMDetails")->currentWidget(), rig.Controls().Widget("RMDET_MLT"));
        }
    }
}

// The selection is complete at first, and the run passes. With part II emptied it still passes
// while the Rasch model is off, and is refused as soon as the model is on again. One empty part is
// enough for the message.
TEST_P(RunValidation, MartinLofSelectionIsAskedOnlyWithBothListsAndTheRaschModel)
{
    TWindowRig& rig = Rig();
    PutItems(rig);
    SetChecked(rig, "opt_mlt", true);
    SetChecked(rig, "opt_mlt_list", true);
    // Each of the eight items in one part: i1 to i4 in part I, i5 to i8 in part II.
    for (const char* list : {"MLCritList1", "MLCritList2"}) {
        auto* widget = rig.Controls().As<QListWidget>(list);
        // The character at index 10 is the digit at the end of the list name. An item is checked
        // when both comparisons agree: i2 in the first list, where both are true, and i6 in the
        // second, where both are false.
        for (int i = 1; i <= 8; ++i) AddCheckItem(widget, "i" + std::to_string(i), (i <= 4) == (list[10] == '1'));
    }
    ClickRun(rig);
    EXPECT_TRUE(rig.Prompts.Messages.empty());
    CheckEntries(rig, "MLCritList2", {});
    SetChecked(rig, "opt_rm", false);
    ClickRun(rig);
    EXPECT_TRUE(rig.Prompts.Messages.empty());
    SetChecked(rig, "opt_rm", true);
    ClickRun(rig);
    EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{" No items selected for Martin-L\u00f6f-Test."});
}

// The two boxes are cleared before the run, and the number of samples is unreadable. That they are
// checked afterwards shows that the bootstrap switches on what it needs before its number is
// examined.
TEST_P(RunValidation, BootstrapChecksCmlAndTheLikelihoodRatioTestEvenWhenRefused)
{
    TWindowRig& rig = Rig();
    SetChecked(rig, "opt_cml1", false);
    SetChecked(rig, "opt_lrt1", false);
    BootText(rig);
    ClickRun(rig);
    EXPECT_EQ(rig.Prompts.Messages.size(), 1u);
    EXPECT_TRUE(IsChecked(rig.Controls(), "opt_cml1"));
    EXPECT_TRUE(IsChecked(rig.Controls(), "opt_lrt1"));
}

// Settings of a bootstrap that runs no sample: no split is chosen.
void BootstrapWithoutSplits(TWindowRig& rig, const char* samples)
{
    Bootstrap(rig, samples);
    SetChecked(rig, "opt_split_median", false);
}

// The limit itself passes without a question. One more asks, and after a yes the run goes on with
// 200000, not with the number entered.
TEST_P(RunValidation, BootstrapCountsAtTheLimitAndBeyond)
{
    TWindowRig& rig = Rig();
    BootstrapWithoutSplits(rig, "200000");
    ClickRun(rig);
    EXPECT_TRUE(rig.Prompts.Questions.empty());
    EXPECT_EQ(LrtSettings.Samples, 200000);
    EXPECT_TRUE(HasResults(rig));

    SetText(rig, "opt_boot_m", "200001");
    rig.Prompts.YesNoAnswers.push_back(true);
    ClickRun(rig);
    EXPECT_EQ(rig.Prompts.Questions,
              std::vector<std::string>{
                  "   *** WARNING: Too many bootstrap samples requested (200001). Continue with maximum value of 200000?"});
    EXPECT_EQ(LrtSettings.Samples, 200000);
    // The second run is appended to the listing of the first, so two headings are expected.
    EXPECT_EQ(CountLinesWith(MemoLines(rig, "lst"), "     > Results"), 2);
}

TEST_P(RunValidation, BootstrapSettingsAreWrittenFromTheirBoxes)
{
    TWindowRig& rig = Rig();
    // The leading blank must not disturb the reading of the number; 500 is expected below.
    BootstrapWithoutSplits(rig, " 500");
    rig.Controls().As<QComboBox>("opt_boot_alg")->setCurrentIndex(2);
    SetText(rig, "opt_boot_mean", "0.5");
    SetText(rig, "opt_boot_vari", "2.25");
    SetChecked(rig, "opt_boot_log", false);
    SetChecked(rig, "opt_boot_h1", false);
    SetChecked(rig, "opt_boot_n0250", true);
    SetChecked(rig, "opt_boot_ncust", true);
    SetText(rig, "opt_boot_custn", "321");
    ClickRun(rig);
    const TLrtSettings& s = LrtSettings;
    EXPECT_EQ(s.Tag, 99);
    EXPECT_EQ(s.Samples, 500);
    EXPECT_EQ(s.Algorithm, 2);
    // Both values, 0.5 and 2.25, have an exact binary form, so they can be compared for equality
    // without a tolerance.
    EXPECT_EQ(s.Mean, 0.5L);
    EXPECT_EQ(s.Variance, 2.25L);
    EXPECT_TRUE(s.AutoCorrect);
    EXPECT_FALSE(s.LogDetails);
    EXPECT_TRUE(s.H0);
    EXPECT_FALSE(s.H1);
    const bool sizes[9] = {true, false, true, false, false, false, false, false, true};
    for (std::int64_t i = 0; i < 9; ++i) EXPECT_EQ(s.SampleSizes[i], sizes[i]) << i;
    EXPECT_EQ(s.CustomSize, 321);

    // Each round first puts readable numbers into both boxes and then spoils one of them, so the
    // message can only be about that box.
    for (const auto& [box, text] : {std::pair{"opt_boot_mean", "0.5"}, std::pair{"opt_boot_vari", "1"}}) {
        SetText(rig, "opt_boot_mean", "0");
        SetText(rig, "opt_boot_vari", "1");
        SetText(rig, box, "x");
        rig.Prompts.Messages.clear();
        ClickRun(rig);
        EXPECT_EQ(rig.Prompts.Messages,
                  std::vector<std::string>{std::string("   *** ERROR: Invalid value for ")
                                           + (std::string(box) == "opt_boot_mean" ? "mean" : "variance") + ": x"})
            << text;
    }
}

// The word none is a valid entry that asks for no random split. Unreadable text is refused only
// while the random splits are switched on; otherwise the box is not looked at and the run
// completes.
TEST_P(RunValidation, RandomSplitCountNoneMeansNoneAndIsCheckedOnlyForRandomSplits)
{
    TWindowRig& rig = Rig();
    PutItems(rig);
    struct {
        const char* Count;
        bool Random;
        const char* Message;
    } const cases[] = {
        {"none", false, ""}, {"none", true, ""}, {"abc", false, ""},
        {"abc", true, "Invalid number of random splits: abc"}, {"3", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Count) + (c.Random ? " random" : ""));
        SetText(rig, "random_count", c.Count);
        SetChecked(rig, "opt_rnd", c.Random);
        rig.Prompts.Messages.clear();
        // The rounds share one window and its listing grows, so the headings are counted before
        // and after: a refused run adds none, a complete one adds exactly one.
        const int before = CountLinesWith(MemoLines(rig, "lst"), "     > Results");
        ClickRun(rig);
        const std::vector<std::string> expected = *c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{};
        EXPECT_EQ(rig.Prompts.Messages, expected);
        EXPECT_EQ(CountLinesWith(MemoLines(rig, "lst"), "     > Results"), before + (*c.Message ? 0 : 1));
    }
}

// The settings outlive a run, as they are kept outside the window. A run without the bootstrap
// must therefore clear what the one before it has set, both the autocorrection and the number of
// samples.
TEST_P(RunValidation, AutocorrectionBelongsToTheRunThatBootstraps)
{
    TWindowRig& rig = Rig();
    BootstrapWithoutSplits(rig, " 100");
    ClickRun(rig);
    EXPECT_TRUE(LrtSettings.AutoCorrect);
    EXPECT_EQ(LrtSettings.Samples, 100);
    SetChecked(rig, "opt_do_boot", false);
    ClickRun(rig);
    EXPECT_FALSE(LrtSettings.AutoCorrect);
    EXPECT_EQ(LrtSettings.Samples, 0);
}

TEST_P(RunValidation, OptionsOfTheRunReachTheRecord)
{
    TWindowRig& rig = Rig();
    PutItems(rig);
    // The blanks around the title are expected back unchanged; the title is not trimmed.
    SetText(rig, "titlebox", " T ");
    SetText(rig, "subtitlebox", "S");
    SetText(rig, "rmaxiterbox", "12");
    // An unreadable precision does not refuse the run. It reaches the record as the missing value,
    // unlike an unreadable iteration limit, which ends the run with a message.
    SetText(rig, "rprecbox", "abc");
    SetText(rig, "gprecbox", "0.5");
    SetChecked(rig, "opt_printlabels", false);
    SetChecked(rig, "opt_annotate", true);
    // A number that a fresh record would not have, so that 42 afterwards shows the run counted on
    // from it.
    AnalysisData.RunCount = 41;
    ClickRun(rig);
    const TRMData& d = AnalysisData;
    EXPECT_EQ(d.Title, " T ");
    EXPECT_EQ(d.Subtitle, "S");
    EXPECT_EQ(d.MaxIterations, 12);
    EXPECT_EQ(d.ConvergenceCriterion, MissingValue);
    EXPECT_EQ(d.GammaPrecision, 0.5L);
    EXPECT_FALSE(d.PrintLabels);
    EXPECT_TRUE(d.Annotate);
    EXPECT_EQ(d.RunCount, 42);
    EXPECT_EQ(d.RunItemCount, 8);
    // Of the 240 cases in the file, 229 take part in the run.
    EXPECT_EQ(d.RunObservationCount, 229);
}

// ---- method switches, the gate and the plot entries ----

class RunGate : public TRunTest {};

// No data is loaded here, so each click ends in a refusal; the plot boxes have to follow the
// method boxes all the same. opt_corrnij counts only together with opt_expl, and opt_uml1 and
// opt_uml2 only together with opt_uml.
TEST_P(RunGate, PlotSwitchesFollowTheMethods)
{
    TWindowRig& rig = Rig();
    struct {
        const char* Methods;  // checked method boxes
        const char* On;       // plot boxes enabled and checked afterwards
    } const cases[] = {
        {"opt_cml1 opt_warm", "plot_cml1 plot_warm"},
        {"opt_expl", "plot_pair"},
        {"opt_expl opt_corrnij", "plot_pair plot_corr"},
        {"opt_corrnij", ""},
        {"opt_uml opt_uml1 opt_uml2", "plot_uml1 plot_uml2"},
        {"opt_uml1 opt_uml2", ""},
        {"opt_mchi opt_prox", "plot_mchi plot_prox"},
    };
    const std::vector<std::string> methods = {"opt_cml1", "opt_warm", "opt_expl", "opt_corrnij", "opt_uml",
                                              "opt_uml1", "opt_uml2", "opt_mchi", "opt_prox"};
    const std::vector<std::string> plots = {"plot_cml1", "plot_pair", "plot_corr", "plot_uml1",
                                            "plot_uml2", "plot_mchi", "plot_warm", "plot_prox"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Methods);
        // Each box is set in each round, so nothing is left over from the round before. The blanks
        // around the list and the name make the search find whole words: opt_uml is not found
        // inside opt_uml1.
        for (const std::string& m : methods)
            SetChecked(rig, m.c_str(), std::string(" ") .append(c.Methods).append(" ").find(" " + m + " ") != std::string::npos);
        ClickRun(rig);
        for (const std::string& p : plots) {
            const bool on = std::string(" ").append(c.On).append(" ").find(" " + p + " ") != std::string::npos;
            EXPECT_EQ(rig.Controls().Widget(p)->isEnabled(), on) << p;
            EXPECT_EQ(IsChecked(rig.Controls(), p), on) << p;
            // The box for the plot's value is enabled and disabled together with its switch.
            EXPECT_EQ(rig.Controls().Widget(p + "_val")->isEnabled(), on) << p;
        }
    }
}

TEST_P(RunGate, WithoutCmlNoResultsEntriesOrErrorFollow)
{
    // CML unchecked, or checked but disabled: either way it is not chosen.
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "unchecked");
        Restart();
        TWindowRig& rig = Rig();
        PutItems(rig);
        // The flag is used twice: the first round has the box unchecked and enabled, the second
        // has it checked and disabled.
        SetChecked(rig, "opt_cml1", disabled);
        rig.Controls().Widget("opt_cml1")->setEnabled(!disabled);
        // Another method is switched on, so the run has work to do and its heading proves that the
        // run went past the estimations. Leaving out CML is a choice, so no error may be reported.
        SetChecked(rig, "opt_expl", true);
        ClickRun(rig);
        const std::vector<std::string> lines = MemoLines(rig, "lst");
        EXPECT_FALSE(AnalysisData.DoCml);
        EXPECT_EQ(CountLinesWith(lines, "> CML"), 0);
        EXPECT_EQ(CountLinesWith(lines, "> PAIR"), 1);
        EXPECT_FALSE(HasResults(rig));
        EXPECT_EQ(CountLinesWith(lines, "ERROR"), 0);
        EXPECT_TRUE(PlotEntries(rig).empty());
        ExpectClosed(rig, "0 errors 0 warnings ");
    }
}

TEST_P(RunGate, AFailedCmlWithBootstrapSamplesNamesTheLostBootstrap)
{
    TWindowRig& rig = Rig();
    // An item that every case answers with 1 stops CML without autocorrection.
    TRunData data = ReadRunData(TestDataPath("run_items.dat"));
    for (auto& row : data.Cases) row[0] = 1.0L;
    PutStoreData(rig, data, "items.dat");
    CheckFirstItems(rig, 8);
    // Both rounds use the same data and window. The additional error line must appear only in the
    // round that asked for samples, and neither round may go on to the results.
    for (const bool bootstrap : {false, true}) {
        SCOPED_TRACE(bootstrap ? "bootstrap" : "none");
        SetChecked(rig, "opt_do_boot", bootstrap);
        SetText(rig, "opt_boot_m", " 100");
        SetChecked(rig, "opt_split_median", false);
        // The second run replaces the listing of the first, so the lines counted below belong to
        // the current round.
        SetChecked(rig, "opt_lst_rep", true);
        ClickRun(rig);
        const std::vector<std::string> lines = MemoLines(rig, "lst");
        EXPECT_FALSE(AnalysisData.CmlOk[0]);
        EXPECT_EQ(CountLinesWith(lines, "       *** ERROR: CML-estimation failed. No bootstrap analysis can be performed."),
                  bootstrap ? 1 : 0);
        EXPECT_FALSE(HasResults(rig));
        EXPECT_TRUE(PlotEntries(rig).empty());
    }
}

// Source 31 gives the full list, including the two entries for simulated data; the expected list
// for source 2 is made from it by leaving these out.
TEST_P(RunGate, PlotEntriesItemListsAndReferenceSample)
{
    for (const std::int32_t source : {2, 31}) {
        SCOPED_TRACE(source);
        Restart();
        TWindowRig& rig = Rig();
        PutItemsFrom(rig, source);
        ClickRun(rig);
        std::vector<std::string> expected = {"[0000] Difficulty Estimates (Sigma)", "[1000] Ability Estimates (Ksi)",
                                             "[2000] Sim. x CML", "[4010] Emp. ICC", "[4020] Est. ICC",
                                             "[4030] Sim. ICC", "[8000] Information Function"};
        if (source != 31) {
            // The later position goes first. Erasing position 2 first would move the entry for the
            // simulated ICC from 5 to 4.
            expected.erase(expected.begin() + 5);
            expected.erase(expected.begin() + 2);
        }
        // The model tests follow the entries of the estimations.
        expected.push_back("[2010] Split by median split");
        EXPECT_EQ(PlotEntries(rig), expected);

        const auto* info = rig.Controls().As<QComboBox>("opt_infoitem");
        const auto* draw = rig.Controls().As<QListWidget>("opt_drawitem");
        EXPECT_EQ(ItemsOf(info), (std::vector<std::string>{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"}));
        EXPECT_EQ(info->currentIndex(), 0);
        ASSERT_EQ(draw->count(), 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Ss(draw->item(i)->text()), "i" + std::to_string(i + 1));
            EXPECT_TRUE(IsItemChecked(draw->item(i)));
        }

        // 5000 sums of k-1 = 7 squared normal deviates: their mean lies within six standard
        // errors (sqrt(2 * 7 / 5000)) of 7.
        const TRMData& d = AnalysisData;
        // Element 0 holds the number of values, and the values themselves follow from element 1
        // on.
        EXPECT_EQ(d.McChiSquare[0], 5000.0L);
        long double sum = 0.0L;
        for (std::int64_t r = 1; r <= 5000; ++r) sum += d.McChiSquare[r];
        // The standard error is the square root of 14 / 5000, about 0.053, so the mean may lie
        // between roughly 6.68 and 7.32. That is wide enough for random numbers and still narrow
        // enough to notice a wrong number of degrees of freedom.
        EXPECT_NEAR(static_cast<double>(sum / 5000.0L), 7.0, 6.0 * std::sqrt(14.0 / 5000.0));
    }
}

TEST_P(RunGate, ProbabilitiesGoToTheLog)
{
    TWindowRig& rig = Rig();
    PutItems(rig);
    ClickRun(rig);
    // The log keeps growing from run to run, so only the lines added by the second run, the one
    // with the probabilities, are measured.
    const std::size_t before = MemoLines(rig, "log").size();
    SetChecked(rig, "opt_print_prob", true);
    ClickRun(rig);
    // One line per observation at least.
    EXPECT_GE(MemoLines(rig, "log").size(), before + 229);
}

// ---- n-parametric models ----

class RunNplm : public TRunTest {};

// The basis of the n-parametric tests: the Rasch model is off, all four kinds of parameters are
// free, and 30 iterations keep the runs short. A test then checks another button, which takes the
// place of the free one in its box.
void PutNplm(TWindowRig& rig)
{
    PutItems(rig);
    SetChecked(rig, "opt_rm", false);
    SetChecked(rig, "opt_nplm", true);
    for (const char* name : {"beta_free", "delta_free", "gamma_free", "theta_free", "beta_start_rm", "birn_alg1"})
        SetChecked(rig, name, true);
    SetText(rig, "rmaxiterbox", "30");
}

// A constant of 0 and a free parameter both leave zeros in the record, so the flag has to tell
// them apart. The first run expects it to be set; the second, with guessing free again, expects a
// limit of 0 and the flag cleared.
TEST_P(RunNplm, ConstantZeroGuessingIsHeldAtZero)
{
    TWindowRig& rig = Rig();
    PutNplm(rig);
    SetChecked(rig, "gamma_const", true);
    SetText(rig, "gamma_constvalue", "0");
    ClickRun(rig);
    // A reference to the record shared by the runs, so the checks after the second click read the
    // new values through it.
    const TRMData& d = AnalysisData;
    EXPECT_TRUE(d.NplmGammaFixed);
    EXPECT_EQ(d.NplmGammaConstant, 0.0L);
    for (std::int64_t i = 1; i <= 8; ++i) EXPECT_EQ(d.NplmGamma[i], 0.0L) << i;

    SetChecked(rig, "gamma_free", true);
    SetChecked(rig, "delta_const", true);
    SetText(rig, "delta_constvalue", "1.5");
    ClickRun(rig);
    EXPECT_FALSE(d.NplmGammaFixed);
    EXPECT_EQ(d.NplmGammaLimit, 0.0L);
    EXPECT_TRUE(d.NplmDeltaFixed);
    for (std::int64_t i = 1; i <= 8; ++i) EXPECT_EQ(d.NplmDelta[i], 1.5L) << i;
}

// The message names the box and ends with the text as entered; for an empty box it ends after the
// colon and the blank. The value is needed because the matching button is chosen, so the button is
// checked before the click.
TEST_P(RunNplm, EmptyOrUnreadableValuesRefuseTheRunNamingTheBox)
{
    struct {
        const char* Radio;
        const char* Box;
        const char* Text;
        const char* Message;
    } const cases[] = {
        {"beta_range", "beta_rangevalue", "", "Invalid value for the range of the item difficulties (nPLM): "},
        {"gamma_const", "gamma_constvalue", "x", "Invalid value for the constant guessing parameter (nPLM): x"},
        {"delta_range", "delta_rangevalue", "1..2", "Invalid value for the range of the item discriminations (nPLM): 1..2"},
        {"theta_range", "theta_rangevalue", "", "Invalid value for the range of the ability parameters (nPLM): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        Restart();
        PutNplm(Rig());
        SetChecked(Rig(), c.Radio, true);
        SetText(Rig(), c.Box, c.Text);
        ClickRun(Rig());
        EXPECT_EQ(Rig().Prompts.Messages, std::vector<std::string>{c.Message});
        EXPECT_FALSE(HasResults(Rig()));
    }
}

// The second run has to clear the flag again, since the record keeps its contents from one run to
// the next.
TEST_P(RunNplm, PrintIterationsFollowsItsBoxInEveryRun)
{
    TWindowRig& rig = Rig();
    PutNplm(rig);
    SetChecked(rig, "birn_printit", true);
    ClickRun(rig);
    EXPECT_TRUE(AnalysisData.NplmPrintIterations);
    SetChecked(rig, "birn_printit", false);
    ClickRun(rig);
    EXPECT_FALSE(AnalysisData.NplmPrintIterations);
}

// The abilities are to be fixed at the CML values, so the run performs CML although its box is not
// checked. The item difficulties start from another choice than the Rasch model, which leaves the
// fixed abilities as the reason.
TEST_P(RunNplm, FixedCmlAbilitiesCallForCml)
{
    TWindowRig& rig = Rig();
    PutNplm(rig);
    SetChecked(rig, "opt_rm", true);
    SetChecked(rig, "opt_cml1", false);
    SetChecked(rig, "beta_start_1", true);
    SetChecked(rig, "theta_fix_rm", true);
    ClickRun(rig);
    const TRMData& d = AnalysisData;
    EXPECT_TRUE(d.DoCml);
    EXPECT_TRUE(d.CmlOk[0]);
    EXPECT_EQ(d.NplmThetaLimit, -1.0L);
    // Every observation starts (and stays) at the ML estimate of its raw score.
    for (std::int64_t v = 1; v <= d.ObservationCount; ++v) {
        const std::int32_t r = d.RawScore[v][0];
        // Raw scores of 0 and 8 are left out, since a case with no or all items solved has no
        // finite maximum likelihood estimate.
        if (r > 0 && r < 8) {
            EXPECT_EQ(d.NplmTheta[v], d.CmlKsi[r][0]) << v;
        }
    }
}

TEST_P(RunNplm, AFailedItemReadsAsMissingInTheResults)
{
    TWindowRig& rig = Rig();
    PutNplm(rig);
    SetChecked(rig, "opt_rm", true);
    // So steep a discrimination gives probabilities of exactly 0 or 1 at the fixed abilities:
    // every location step fails and keeps its start value.
    SetChecked(rig, "delta_const", true);
    SetText(rig, "delta_constvalue", "1000");
    SetChecked(rig, "gamma_const", true);
    SetText(rig, "gamma_constvalue", "0");
    SetChecked(rig, "theta_fix_rm", true);
    ClickRun(rig);
    const TRMData& d = AnalysisData;
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    // Ends the test when the heading is missing, as the row iterator below would otherwise be
    // moved beyond the end of the listing.
    ASSERT_EQ(CountLinesWith(lines, "     > Results"), 1);
    // The row of the first item is five lines below the heading, and the loop moves down one line
    // per item.
    auto row = std::find(lines.begin(), lines.end(), "     > Results") + 5;
    for (std::int64_t i = 1; i <= 8; ++i, ++row) {
        SCOPED_TRACE(*row);
        ASSERT_TRUE(IsMissing(d.NplmBetaSE[i]));
        // The start value stays in the record; the table shows ".", the held discrimination and
        // guessing parameter.
        EXPECT_FALSE(IsMissing(d.NplmBeta[i]));
        // Three columns of eight places: a dot for the failed location, then 1000.00 and 0.00 for
        // the two constants, followed by the item name.
        const std::string expected = FormatExt(MissingValue, 8, 2) + FormatExt(1000.0L, 8, 2) + FormatExt(0.0L, 8, 2);
        EXPECT_NE(row->find(expected + "    i" + std::to_string(i)), std::string::npos);
    }
}

// ---- one run at a time ----

class RunOneAtATime : public TRunTest {};

TEST_P(RunOneAtATime, ClicksTakenUpWhileARunProcessesEventsAreRefused)
{
    TWindowRig& rig = Rig();
    // The window has to be visible from the start, or its visibility at the end could not show
    // that closing it was refused.
    rig.Form->show();
    BootstrapWithoutSplits(rig, "200001");
    rig.Prompts.YesNoAnswers.push_back(true);
    // The run processes its pending events while its question waits, as a bootstrap sample and a
    // class count do.
    std::vector<bool> busy;
    rig.Prompts.OnQuestion = [&busy, &rig](const std::string&) {
        ASSERT_TRUE(BootstrapEnvironment.ProcessMessages);
        // This call fires the four timers queued below, in the middle of the run: a second run,
        // the Exit button, closing the window, and the look at the status bar.
        BootstrapEnvironment.ProcessMessages();
        // By now the events have been processed, so false is expected. The window counts as busy
        // while events are being handled, not for the whole length of a run.
        busy.push_back(rig.Form->Busy());
    };
    std::vector<std::string> statusSeen;
    QTimer::singleShot(0, rig.Controls().As<QPushButton>("RunBut"), &QPushButton::click);
    QTimer::singleShot(0, rig.Controls().As<QPushButton>("ExitBut"), &QPushButton::click);
    QTimer::singleShot(0, rig.Form.get(), [&rig] { rig.Form->close(); });
    int quits = 0;
    // Counts the requests to quit, which would show that the Exit click or the closing of the
    // window had gone through.
    QObject::connect(rig.Form.get(), &TMainForm::QuitRequested, [&quits] { ++quits; });
    // Queued last, so that it sees the status text left by the three refusals and can try
    // RefuseWhileBusy itself while events are handled.
    QTimer::singleShot(0, rig.Form.get(), [&] {
        statusSeen.push_back(rig.Form->StatusText(0));
        statusSeen.push_back(rig.Form->RefuseWhileBusy() ? "refused" : "taken");
    });
    ClickRun(rig);
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    EXPECT_EQ(CountLinesWith(lines, "K A S T E L V O R N"), 1);
    EXPECT_EQ(CountLinesWith(lines, "Execution took"), 1);
    // A second run would have asked its own question about the samples.
    EXPECT_EQ(rig.Prompts.Questions.size(), 1u);
    EXPECT_EQ(busy, std::vector<bool>{false});
    EXPECT_EQ(statusSeen,
              (std::vector<std::string>{"  Busy: wait until the current run or job has ended.", "refused"}));
    EXPECT_TRUE(rig.Form->isVisible());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(rig.Form->Busy());
    ExpectClosed(rig, "0 errors 0 warnings ");
}

// Busy is true inside ProcessPendingEvents even without a run, and false again as soon as the call
// returns. Outside it nothing is refused, and the status bar keeps its ready text.
TEST_P(RunOneAtATime, OutsideARunNothingIsRefused)
{
    TWindowRig& rig = Rig();
    EXPECT_FALSE(rig.Form->Busy());
    EXPECT_FALSE(rig.Form->RefuseWhileBusy());
    bool inside = false;
    QTimer::singleShot(0, rig.Form.get(), [&] { inside = rig.Form->Busy(); });
    rig.Form->ProcessPendingEvents();
    EXPECT_TRUE(inside);
    EXPECT_FALSE(rig.Form->Busy());
    EXPECT_EQ(rig.Form->StatusText(0), "  Ready!");
    // A job's own run call is no second run.
    PutItems(rig);
    // The job calls the run directly and not through the event queue, so it is accepted and
    // completes.
    rig.Form->RunButClick(rig.Controls().Widget("Go_But"));
    EXPECT_TRUE(HasResults(rig));
}

INSTANTIATE_TEST_SUITE_P(Editions, RunEnds, ::testing::Values(100, 0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, RunValidation, ::testing::Values(100, 0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, RunGate, ::testing::Values(100, 0), EditionName);
// The n-parametric tests run in edition 0 only, because their tab belongs to the developer
// edition. The other suites of the run driver have to hold in both editions.
INSTANTIATE_TEST_SUITE_P(Editions, RunNplm, ::testing::Values(0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, RunOneAtATime, ::testing::Values(100, 0), EditionName);

}  // namespace
}  // namespace kv::test
