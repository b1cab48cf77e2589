// The analysis run: RUN from the loaded data to the closing line, and the one-run-at-a-time
// guard with the message processing that runs and jobs share.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string_view>
#include <utility>

#include "appglobals.h"
#include "handlers.h"
#include "mainform.h"
#include "rm_bootstrap.h"
#include "rm_format.h"
#include "rm_prepare.h"
#include "run_steps.h"

namespace kv {

namespace {

// Carries one analysis from the RUN click, or from a job's Go_But, to the closing line in the
// listing. RunButClick turns away a second start, sets up cursor and bootstrap hook, and calls
// RunSteps, which validates, loads, prepares, estimates and tests in that order. CloseRun then
// follows on success, early return and exception alike. Choices made in validation travel in
// TRunState, while data, options and results sit in the shared TRMData record, and the bootstrap
// settings in the global LrtSettings.
constexpr std::string_view InternalErrorLine =
    "\r\n   An internal error condition occured during execution of this program - pls. contact program author!";

// An empty list gives false, so callers treat it like a list with nothing checked.
bool AnyItemChecked(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (IsItemChecked(list->item(i))) return true;
    return false;
}

// The window's message processing serves the bootstraps of this run, and no run after the window
// is gone.
class TBootstrapHook {
public:
    // The former callback is moved into saved_ before the new one is stored; in the other order it
    // would be lost. Hooks must end in the reverse order of their creation, which local variables
    // do by themselves.
    explicit TBootstrapHook(std::function<void()> process) : saved_(std::move(BootstrapEnvironment.ProcessMessages))
    {
        BootstrapEnvironment.ProcessMessages = std::move(process);
    }
    ~TBootstrapHook() { BootstrapEnvironment.ProcessMessages = std::move(saved_); }
    // A copy would put a callback back a second time, so the hook stays with the scope that made
    // it.
    TBootstrapHook(const TBootstrapHook&) = delete;
    TBootstrapHook& operator=(const TBootstrapHook&) = delete;

private:
    std::function<void()> saved_;
};

}  // namespace

// The button passes itself as the sender, which lets RunButClick tell this start from one by
// Go_But. RunButClick rethrows the error of a failed run, so the call goes through Guarded.
void TMainForm::ConnectRunHandlers()
{
    auto* run = C<QPushButton>("RunBut");
    connect(run, &QPushButton::clicked, this, [this, run] { Guarded(services_, [this, run] { RunButClick(run); }); });
}

// Returns true when the caller must give up, and has then already told the user why in panel 0.
bool TMainForm::RefuseWhileBusy()
{
    if (!Busy()) return false;
    SetStatusText(0, "  Busy: wait until the current run or job has ended.");
    return true;
}

// The hook installed by RunButClick calls this during bootstraps. The depth mark covers the whole
// event processing, so a handler started from inside it can find out through RefuseWhileBusy that
// a run is under way.
void TMainForm::ProcessPendingEvents()
{
    const TDepthMark busy(busyDepth_);
    ProcessEventsWithInputLocked(this);
}

void TMainForm::RefuseWaitingInput()
{
    // The run or job has ended and said so in panel 0: what is refused now must not leave the
    // idle window saying that it is busy.
    const std::string ended = StatusText(0);
    {
        const TDepthMark busy(busyDepth_);
        ProcessEventsWithInputLocked(this, TPendingEvents::WaitingAndPosted);
    }
    // A refused click has written the busy text into panel 0, so the text saved before the events
    // were processed goes back.
    SetStatusText(0, ended);
}

// The run occupies the window's thread, so a normal update would wait for the next event
// processing. The repaint makes the text visible at once.
void TMainForm::ShowRunStatus(const std::string& text)
{
    SetStatusText(0, text);
    StatusPanel(0)->repaint();
}

void TMainForm::RunButClick(const QObject* Sender)
{
    // A click taken up while a run or job waits for its pending events would run a second
    // analysis over the record that the first one is still using.
    if (RefuseWhileBusy()) return;
    const TDepthMark active(runDepth_);

    TRunState run;
    run.Start = services_.Clock->Now();
    // A missing sender counts as a start outside a job. The flag keeps validation from switching
    // pages during a job, and leaves the waiting input to the job's own end.
    run.FromJob = Sender != nullptr && Sender == controls_.Widget("Go_But");
    auto* runBut = C<QPushButton>("RunBut");
    QFont font = runBut->font();
    font.setBold(false);
    runBut->setFont(font);
    if (DeveloperMode()) SetShown(controls_.Widget("stopbut"), true);
    data_->StopRequested = false;
    data_->RunCount = AddInt32(data_->RunCount, 1);

    // From here on the closing step runs however the run ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared outside the try block, so the hook is still in place during CloseRun and is removed
    // when the method is left, also by an exception.
    const TBootstrapHook hook([this] { ProcessPendingEvents(); });
    try {
        RunSteps(run);
    } catch (...) {
        // The run's own error is the one the user must see; a second one from the closing step
        // would only hide it.
        try {
            CloseRun(run);
        } catch (...) {
        }
        if (!run.FromJob) RefuseWaitingInput();
        throw;
    }
    CloseRun(run);
    // A job takes the input of its runs when it ends.
    if (!run.FromJob) RefuseWaitingInput();
}

// Each early return leaves the closing line, the status text and the showing of the two text panes
// to CloseRun, which RunButClick calls afterwards.
void TMainForm::RunSteps(TRunState& Run)
{
    TRMData& d = *data_;
    C<QPlainTextEdit>("lst")->hide();
    C<QPlainTextEdit>("log")->hide();
    ShowRunStatus("  Preparing...");

    FollowMethodsInPlotSwitches();
    ClearPlot("Select item from list...");
    C<QListWidget>("SelectPlotBox")->clear();
    if (IsChecked(controls_, "opt_lst_rep")) ListingOf(d).Clear();

    // Validation comes before ClearAnalysisResults, so a refused run does not reach the clearing
    // of the earlier results or the loading of data.
    if (!ValidateRun(Run)) return;

    ClearAnalysisResults(d);
    // Also sets the error and warning counters to zero, so it has to come before loading and
    // preparation, whose errors would otherwise be wiped out.
    CopyRunOptions();

    // A source that cannot be read (a data file changed or removed since it was loaded) would
    // leave a part-filled raw matrix behind: the run ends instead of analysing it.
    if (!LoadAnalysisData(d.DataSource)) {
        ShowPage(controls_.Widget("RM_OUT_View"));
        return;
    }
    // PrepareData receives d but not Run, so the lists parsed during validation have to be in the
    // record before it is called.
    d.RecodeToZero = Run.RecodeToZero;
    d.RecodeToOne = Run.RecodeToOne;

    ListRunHeader(Run);
    if (!PrepareData(d, C<QComboBox>("opt_mvtreat")->currentIndex(), ParseFloat(TextOf(controls_, "opt_p_repl")))) {
        ShowPage(controls_.Widget("RM_OUT_View"));
        return;
    }
    d.RunItemCount = d.ItemCount;
    d.RunObservationCount = d.ObservationCount;
    ListDataSteps(Run);

    SetMethodSwitches();
    if (d.DoRaschModel) RunRaschEstimations(Run);
    if (d.DoNplm) RunNplmEstimation();
    ListRunResults();

    // The model tests need a CML solution from this very run: CopyRunOptions has set CmlOk[0] to
    // false. If CML fails with 200 bootstrap samples requested, the error line below is written;
    // with 0 samples the tests are left out without a line.
    if (d.DoRaschModel && d.DoCml && d.CmlOk[0]) {
        AddRaschPlotEntries();
        RunModelFitBlock(Run);
        RunSplitTests(Run);
        RunMartinLofTest(Run);
        AddMonteCarloRow(Run);
        ListMultipleTestNote(Run);
    } else if (d.DoRaschModel && d.DoCml && Run.BootstrapCount > 0) {
        ListingOf(d).Append("\r\n       *** ERROR: CML-estimation failed. No bootstrap analysis can be performed.\r\n");
    }

    // A false result ends the run here, before the classical statistics, the two empty lines and
    // the change to the output page.
    if (d.DoLca && !RunLatentClassAnalyses(Run)) return;
    if (d.DoCtt) RunClassicalStatistics(Run);

    AppendLines(ListingOf(d), {"", ""});
    ShowPage(controls_.Widget("RM_OUT_View"));
}

// Must run once for each RunButClick that has set the wait cursor: Qt keeps override cursors on a
// stack, and restoreOverrideCursor takes off one. It also shows the listing and log panes that
// RunSteps hid.
void TMainForm::CloseRun(const TRunState& Run)
{
    const TRMData& d = *data_;
    const std::string counts = RunCountsText(d.ErrorCount, d.WarningCount);
    ITextPane& listing = ListingOf(*data_);
    std::string closing = "   Execution took " + ElapsedText(Run.Start, services_.Clock->Now()) + " - " + counts;
    if (d.InternalErrorCount > 0) closing += InternalErrorLine;
    listing.Append(closing);
    listing.Append("\r\n\r\n\r\n");
    SetStatusText(0, "  " + counts);
    C<QPlainTextEdit>("lst")->show();
    C<QPlainTextEdit>("log")->show();
    QApplication::restoreOverrideCursor();
}

// ---- validation --------------------------------------------------------------------------------

bool TMainForm::ValidateRun(TRunState& Run)
{
    // The first check that fails shows its message and ends validation with false. Accepted
    // choices are stored in Run or, for the bootstrap, in LrtSettings; they reach the record only
    // later in RunSteps.
    TRMData& d = *data_;
    IPromptService& prompts = *services_.Prompts;
    if (d.DataSource == 0) {
        d.ErrorCount = AddInt32(d.ErrorCount, 1);
        prompts.ShowMessage("No dataset loaded.");
        return false;
    }
    auto* items = C<QListWidget>("usevarlist");
    if (!AnyItemChecked(items)) {
        prompts.ShowMessage("No items selected for analysis.");
        if (!Run.FromJob) {
            ShowPage(controls_.Widget("RM_DAT_View"));
            ShowPage(controls_.Widget("DAT_GRID_Page"));
            items->setFocus();
        }
        return false;
    }
    // Searching backwards from position 0 makes this a test of the beginning only: "[A]group" is
    // refused, while "group[A]" passes.
    if (TextOf(controls_, "wghtvarbox").rfind("[A]", 0) == 0) {
        prompts.ShowMessage("Weight variable must be numeric.");
        return false;
    }

    Run.GammaCode = C<QComboBox>("opt_gamma")->currentIndex();
    Run.LrtAutoCorrect = IsChecked(controls_, "opt_lrt_auto");
    Run.CutOffValue = ParseFloat(TextOf(controls_, "opt_cutoffvalue"));
    // Lists chosen for other items say nothing about these; the test itself says so and is left out.
    const bool byLists = IsChecked(controls_, "opt_rm") && IsChecked(controls_, "opt_mlt")
                         && IsChecked(controls_, "opt_mlt_list") && MartinLofListsFitItems();
    // Both lists need at least one checked item; one empty side is enough to refuse the run. This
    // comes before MartinLofSelectionError, whose empty text means that the selection is accepted.
    if (byLists && (!AnyItemChecked(C<QListWidget>("MLCritList1")) || !AnyItemChecked(C<QListWidget>("MLCritList2")))) {
        prompts.ShowMessage(" No items selected for Martin-L\u00f6f-Test.");
        if (!Run.FromJob) {
            ShowPage(controls_.Widget("RM_MOD_View"));
            ShowPage(controls_.Widget("MOD_RM_Page"));
            ShowPage(controls_.Widget("RMDET_MLT"));
            controls_.Widget("opt_mlt")->setFocus();
        }
        return false;
    }
    if (byLists) {
        if (const std::string refusal = MartinLofSelectionError(); !refusal.empty()) {
            prompts.ShowMessage(refusal);
            return false;
        }
    }
    if (!ValidateBootstrap(Run)) return false;

    C<QListWidget>("SelectPlotBox")->clear();
    // "none", the list's first entry, asks for no random split; the count matters only when
    // random splits are chosen.
    const std::string randomText = TextOf(controls_, "random_count");
    const std::int32_t randomCount = Trimmed(randomText) == "none" ? 0 : ParseInt(randomText);
    // Text that gives no number stops the run only if opt_rnd is checked. Otherwise the count
    // becomes 0 and validation goes on.
    if (randomCount == MissingInt) {
        if (IsChecked(controls_, "opt_rnd")) {
            prompts.ShowMessage("Invalid number of random splits: " + randomText);
            return false;
        }
        Run.RandomSplitCount = 0;
    } else {
        Run.RandomSplitCount = randomCount;
    }

    // With opt_dichodata off, these zeros are what RunSteps later copies into the record, and the
    // texts in rec0 and rec1 are not read.
    Run.RecodeToZero[0] = 0;
    Run.RecodeToOne[0] = 0;
    if (IsChecked(controls_, "opt_dichodata")) {
        const struct {
            const char* Box;
            TRecodeList* List;
        } lists[] = {{"rec0", &Run.RecodeToZero}, {"rec1", &Run.RecodeToOne}};
        for (const auto& list : lists) {
            const std::string text = TextOf(controls_, list.Box);
            if (!ParseRecodeList(text, *list.List)) {
                prompts.ShowMessage(RecodeListError(CaptionOf(controls_.Entry(list.Box)), text));
                return false;
            }
        }
    }
    return ValidateNplmOptions();
}

bool TMainForm::ValidateBootstrap(TRunState& Run)
{
    // The settings are global and outlive the run, so whatever this method leaves unset keeps its
    // value from an earlier run.
    TLrtSettings& s = LrtSettings;
    // Autocorrection belongs to the bootstrap chosen in this run: a run without one must not
    // split with the correction of the last bootstrap run.
    s.AutoCorrect = false;
    if (!IsChecked(controls_, "opt_do_boot")) {
        s.Samples = 0;
        Run.BootstrapCount = 0;
        return true;
    }
    // The bootstrap builds on the CML estimation, so choosing it switches on both methods,
    // whatever the user had set. The boxes are not switched back here afterwards.
    C<QAbstractButton>("opt_cml1")->setChecked(true);
    C<QAbstractButton>("opt_lrt1")->setChecked(true);

    IPromptService& prompts = *services_.Prompts;
    const std::string text = TextOf(controls_, "opt_boot_m");
    std::int32_t m = ParseInt(text);
    const std::string range = ". Pls. specify a value between 0001 and " + IntText(MaxBootstrapSamples);
    if (m == MissingInt) {
        prompts.ShowMessage("   *** ERROR: Invalid value for number of bootstrap-samples: " + text + range);
        return false;
    }
    if (m < 1) {
        prompts.ShowMessage("   *** ERROR: Invalid value for number of bootstrap-samples: " + IntText(m) + range);
        return false;
    }
    // A count one above the maximum asks the user: Yes goes on with the maximum itself, No refuses
    // the run. The maximum is accepted without a question.
    if (m > MaxBootstrapSamples) {
        if (!prompts.AskYesNo("   *** WARNING: Too many bootstrap samples requested (" + IntText(m)
                              + "). Continue with maximum value of " + IntText(MaxBootstrapSamples) + "?"))
            return false;
        m = MaxBootstrapSamples;
    }

    s.Tag = 99;
    s.Samples = m;
    s.Algorithm = C<QComboBox>("opt_boot_alg")->currentIndex();
    // Ties each box to the name used in its message and to the field it fills, so that one loop
    // reads both values.
    const struct {
        const char* Box;
        const char* Name;
        long double* Field;
    } moments[] = {{"opt_boot_mean", "mean", &s.Mean}, {"opt_boot_vari", "variance", &s.Variance}};
    for (const auto& moment : moments) {
        const std::string value = TextOf(controls_, moment.Box);
        *moment.Field = ParseFloat(value);
        if (IsMissing(*moment.Field)) {
            prompts.ShowMessage("   *** ERROR: Invalid value for " + std::string(moment.Name) + ": " + value);
            return false;
        }
    }
    s.AutoCorrect = IsChecked(controls_, "opt_boot_ac");
    s.LogDetails = IsChecked(controls_, "opt_boot_log");
    s.H0 = IsChecked(controls_, "opt_boot_h0");
    s.H1 = IsChecked(controls_, "opt_boot_h1");
    // The position in this list is the index in SampleSizes: opt_boot_norig is 0, opt_boot_n0500
    // is 3 and opt_boot_ncust is 8. A new size in the middle would shift all later ones.
    const char* const sizes[] = {"opt_boot_norig", "opt_boot_n0100", "opt_boot_n0250", "opt_boot_n0500", "opt_boot_n0750",
                                 "opt_boot_n1000", "opt_boot_n2500", "opt_boot_n5000", "opt_boot_ncust"};
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(sizes)); ++i)
        s.SampleSizes[i] = IsChecked(controls_, sizes[i]);
    if (IsChecked(controls_, "opt_boot_ncust")) s.CustomSize = ParseInt(TextOf(controls_, "opt_boot_custn"));
    // Set only after every check has passed, so RunSteps sees a positive count only for a
    // bootstrap that was accepted in full.
    Run.BootstrapCount = m;
    return true;
}

// ---- reset and options ---------------------------------------------------------------------------

void TMainForm::CopyRunOptions()
{
    TRMData& d = *data_;
    d.Title = TextOf(controls_, "titlebox");
    d.Subtitle = TextOf(controls_, "subtitlebox");
    d.MaxIterations = StrToIntChecked(TextOf(controls_, "rmaxiterbox"));
    d.ConvergenceCriterion = ParseFloat(TextOf(controls_, "rprecbox"));
    d.GammaPrecision = ParseFloat(TextOf(controls_, "gprecbox"));
    d.TraceItems = IsChecked(controls_, "opt_printitersig");
    d.TracePersons = IsChecked(controls_, "opt_printiterksi");
    d.PrintGamma = IsChecked(controls_, "opt_print_gamma");
    // Cleared for each run, because RunSteps takes a true value as leave to start the model tests.
    d.CmlOk[0] = false;
    d.LrtAutoCorrect = IsChecked(controls_, "opt_lrt_auto");
    d.Annotate = IsChecked(controls_, "opt_annotate");
    d.PrintLabels = IsChecked(controls_, "opt_printlabels");
    d.InternalErrorCount = 0;
    d.ErrorCount = 0;
    d.WarningCount = 0;
}

// Sets the plot switches anew at each run, so a plot the user had unchecked comes back if its
// method is on. With opt_expl on and opt_corrnij off, plot_pair ends enabled and checked,
// plot_corr disabled and unchecked.
void TMainForm::FollowMethodsInPlotSwitches()
{
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    const std::pair<const char*, bool> enabled[] = {
        {"plot_pair", on("opt_expl")},
        {"plot_corr", on("opt_expl") && on("opt_corrnij")},
        {"plot_uml1", on("opt_uml1") && on("opt_uml")},
        {"plot_uml2", on("opt_uml2") && on("opt_uml")},
        {"plot_mchi", on("opt_mchi")},
        {"plot_cml1", on("opt_cml1")},
        {"plot_warm", on("opt_warm")},
        {"plot_prox", on("opt_prox")},
    };
    for (const auto& [name, state] : enabled) controls_.Widget(name)->setEnabled(state);
    // Reads the widget's real state instead of the table's: isEnabled is also false when a parent
    // widget is disabled, and the switch is then unchecked even if its method is on.
    for (const auto& [name, state] : enabled) C<QAbstractButton>(name)->setChecked(controls_.Widget(name)->isEnabled());
    // Each switch needs a companion control with the same name plus "_val", as plot_warm has
    // plot_warm_val, which is enabled together with it.
    for (const char* name : {"plot_cml1", "plot_pair", "plot_corr", "plot_uml1", "plot_uml2", "plot_mchi", "plot_warm",
                             "plot_prox"})
        controls_.Widget(std::string(name) + "_val")->setEnabled(controls_.Widget(name)->isEnabled());
}

}  // namespace kv
