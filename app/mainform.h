// The main window: its page tree, its controls (found through one registry) and the handlers
// that the creation needs. The pages are built in the page_*.cpp files, one per page or area.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "variable_shape.h"
#include "drive_info.h"
#include "controls.h"
#include "rm_record.h"
#include "services.h"
#include "text_data.h"

class QCloseEvent;
class QLabel;
class QFrame;
class QTimer;
class QTabWidget;
class QImage;

namespace kv {

class TTextPaneQt;
class TGridQt;
class THistForm;
class Topenform;
class IPlotCanvas;
class TOverlayPlacement;
class TPlotDrawing;
struct TPlotRoute;
struct TIccPlotOptions;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // edition: 100 the standard build, 0 developer mode. The services and the record must
    // outlive the window; the record's memo references point into the window until it is gone.
    TMainForm(std::int32_t edition, const TServices& services, TRMData& data, QWidget* parent = nullptr);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    TControlRegistry& Controls() { return controls_; }
    const TControlRegistry& Controls() const { return controls_; }
    std::int32_t Edition() const { return edition_; }
    bool DeveloperMode() const { return edition_ == 0; }
    TRMData& Data() { return *data_; }
    const TServices& Services() const { return services_; }

    // The status bar's text panels 0 to 4 and the progress panel along the bottom.
    std::string StatusText(int panel) const;
    void SetStatusText(int panel, const std::string& text);
    QLabel* StatusPanel(int panel) const;
    QFrame* ProgressPanel() const { return progress_; }

    QTimer* AboutTimer() const { return aboutTimer_; }
    // The memo or string grid of that name seen through the interfaces of the computing core.
    TGridQt Grid(const char* name) const;

    // ---- handlers run by the creation ----
    void opt_lcaClick();
    void tabtopClick();
    void AboutTimerTimer();
    void OKButClick();

    // The window's shared file dialogs: a command sets the properties it needs; the others keep
    // the values of the dialog's last use, the proposed file name included.
    TFileDialogSettings SaveDlg{"Save...",
                                "SPSS Data (*.sav)|*.sav|ASCII Data (*.dat)|*.dat|SYNTAX Job (*.job)|*.job|"
                                "PATTERN File (*.pat)|*.pat|All files (*.*)|*.*",
                                1, "", ".", "", true};
    TFileDialogSettings OpenDlg{};

    // Each area below keeps its handlers, its connections and its state in its own files, so
    // that the areas grow apart. Access specifiers are restated per area.

    // ---- loading data: loader, text data, variable lists, file history (data/window/) ----
public:
    // Records a file opened or saved through the window in the file history.
    void AddToHistory(const std::string& fileName);
    // The history's entries, top first.
    std::vector<std::string> HistoryEntries() const;
    // The history dialog, made when first needed; it reads the history file then.
    THistForm& HistoryForm();
    // The SPSS component of the loaded source: a run reads the file it names again. Only the
    // loader opens files in it.
    TSPSSDataFile SPSSData;
    // The variables of the loaded SPSS data set, as the loader read them from SPSSData's file: a
    // run takes values from that file only while it holds these.
    std::vector<TVariableShape> LoadedSpssVariables;

    // Opens a data or job file: kind 1 an SPSS file, 2 a text file for preview, 3 a job file.
    // True only when it was loaded: a failure has shown its one message, a decline none.
    bool LoadDataFile(const std::string& fileName, std::int32_t kind, bool addToHistory);

    // A variable of a data set as the selection lists show it.
    struct TVariableEntry {
        std::string Name;
        std::string Label;
        bool IsString = false;  // offered as weight with "[A] " in front, never as an item
    };
    // Fills usevarlist, wghtvarbox, LRCritList and exportlist (first entry exportFirst) with the
    // variables, after emptying them and the two Martin-Löf lists; no weight is chosen then.
    // String entries cannot be checked as items.
    void FillVariableLists(const std::vector<TVariableEntry>& variables, const std::string& exportFirst);

    void OpenSPSSButClick();
    void OpenASCIIButClick();
    void HistoryButClick();
    void ASCIIReadButClick();
    void opt_ascii_txtClick();
    void opt_ascii_hexClick();
    void opt_ascii_decClick();
    void opt_ascii_crlfClick();
    void opt_ascii_lfClick();
    void opt_ascii_crClick();
    void decdotClick();
    void deccomClick();
    void opt_ascii_disClick();
    void opt_ascii_hdrClick();
    void opt_ascii_linenumClick();
    void save_ascii_butClick();
    void asciipreviewChange();
    void incasciifontClick();
    void decasciifontClick();
    void boldasciifontClick();
    void usevarlistExit();
    void AllButClick();
    void NoneBtClick();
    void InvButClick();
    void wghtvarboxChange();
    void DATAGridClick(int column);
    // The split settings (the Martin-Löf lists, the cut-off, the start values) follow the checked
    // items when they changed since they last followed, whatever changed them; the entries of
    // LRCritList and wghtvarbox follow the items and the weight always.
    void FollowItemChecks();
    // The job's ways to the lists, under the rules of the user's: the reason why entry index of
    // usevarlist cannot become an item, or why entry index of wghtvarbox cannot become the
    // weight; empty when it has become so.
    std::string CheckItemEntry(int index);
    std::string ChooseWeight(int index);
    // Whether both Martin-Löf lists offer exactly the checked items, in their order.
    bool MartinLofListsFitItems() const;
    void DAT_GRID_PageEnter();
    void hintbut01Click();
    void Button11Click();
    // READ: true when the values of the text file were read into the record.
    bool ReadTextDataFile();
    // The bounds of reading text: the preview's caps and the limits of a data file's lines and
    // variables, and the size of a job file the editor takes.
    struct TTextFileLimits {
        TPreviewLimits Preview;
        std::int64_t JobFileBytes = 4 * 1024 * 1024;
    };
    void SetTextFileLimits(const TTextFileLimits& limits) { textFileLimits_ = limits; }
private:
    enum class TLoadOutcome { Loaded, Declined, Failed };
    void ConnectLoaderHandlers();
    void ClearDataViews();
    TLoadOutcome LoadSpssFile();
    TLoadOutcome PreviewTextFile(const std::string& fileName);
    TLoadOutcome LoadJobFile(const std::string& fileName);
    void RepeatTextPreview();
    // Whether the checks of usevarlist differ from those usevarlistExit last worked from (always,
    // after the lists were filled anew).
    bool ItemChecksChangedSinceExit() const;
    // A variable has one role: an entry of LRCritList is offered exactly while its variable is
    // neither a checked item nor the weight, an entry of wghtvarbox exactly while its variable is
    // no checked item.
    void EnableOtherRoles();
    // Both Martin-Löf lists anew: one unchecked entry per checked item.
    void FillMartinLofLists();
    // The weight the item list keeps out (1-based; 0 for none) and the weight of the box applied
    // to the lists.
    int WeightKeptOutOfItems() const;
    void ApplyWeight();
    // Why entry w of wghtvarbox cannot be the weight; empty when it can.
    std::string WeightRefusal(int w) const;
    THistForm* histForm_ = nullptr;
    TTextFileLimits textFileLimits_;
    // The checks of usevarlist (one per entry) when usevarlistExit last ran; none after the lists
    // were filled anew.
    std::optional<std::vector<bool>> itemChecksOfLastExit_;
    // The editor's text was saved to the file the panel names and not previewed since.
    bool textSavedSincePreview_ = false;
    // The text file previewed last, by the full path its name had when it was opened: READ and
    // the view options work on that file, whichever folder has become current since.
    std::string textFilePath_;
    // The full path of the file the data set of the window comes from (an SPSS file or a text
    // file); empty for other sources.
    std::string LoadedDataPath() const;

    // ---- simulation (data/window/) ----
public:
    // GENERATE: a simulated data set of the model on the shown sheet (its tag), in the record,
    // the data grid and the variable lists; also the job language's "gen" (GenerateSimulatedSet).
    void GenButClick();
    // The DEFINE buttons and the GLLAMM grids.
    void def_rmClick();
    void deflcaClick();
    void gutt_defbutClick();
    void gllamm_defClick();
    void gllamm_squareClick();
    void gllamm_posClick();
    // The page's small handlers: the model tag, the captions of the ability parameters, the
    // dependent controls, the seed box and the marks of the next step.
    void SIMPagesChange();
    void simshapeChange();
    void simobsChange();
    void sim_p1Change();
    void sim_p2Change();
    void simseedboxChange();
    void simnoneitemsChange();
    void simrmparSetEditText();
    void SimAnzChange();
    void SimRangeChange();
    void simtypChange();
    void opt_mvgenClick();
    void opt_splitClick();
    void opt_split_groupClick();
    void opt_split_latinClick();
    void simseedfixClick();
    void simseedranClick();
    void newseedbutClick();
private:
    void ConnectSimulationHandlers();
    // GENERATE's work: false when it refused the settings (its message shown) and made no set.
    bool GenerateSimulatedSet();
    bool GenerateRandomSet(std::int32_t cases);
    bool GenerateRaschSet(std::int32_t cases);
    bool GenerateClassSet(std::int32_t cases);
    bool GenerateGuttmanSet(std::int32_t cases);
    bool ReadAbilityBounds(struct TAbilitySettings& ability);
    bool ReadAbilityShape(std::int32_t items, struct TAbilitySettings& ability);
    void ShowSimulatedSet(std::int32_t model);
    void ListSimulatedVariables(std::int32_t model);
    void FinishSimulation(std::int32_t model);
    std::int32_t SimPositionGroups(std::int32_t items) const;

    // ---- export, SPSS browser, open dialog, drive information (data/window/) ----
public:
    void exp_butClick();
    void exp_asciiClick();
    void exp_spssClick();
    void exportallClick();
    void exportnoneClick();
    void exportinvClick();
    void refreshbutClick();
    void drivemeasureChange();
    void drivesbutClick();
    // EXT. PREVIEW: the open dialog, then the chosen file loaded as SPSS or text data.
    void nc_butClick();
    // The open dialog, made when first needed.
    Topenform& OpenForm();
    // The volumes the drive table, the browser's volume box and the open dialog's drive tabs list;
    // tests put their own in place (it must outlive the window).
    void SetVolumeSource(IVolumeSource& source) { volumes_ = &source; }
    // The last scan of the drive table.
    TDriveInfoArray DriveRecords;
    // The SPSS file browser: its toggle, the file list's events, its OPEN button and the units.
    void spss_preview_butClick();
    void FileListBox1Change();
    void FileListBox1Click();
    void FileListBox1DblClick();
    void OpenSPSSPrevbutClick();
    void opt_byteClick();
    void opt_kiloClick();
    void opt_megaClick();
    void opt_gigaClick();
    void opt_mvtreatChange();
    // The browser's volume box and folder list: the chosen volume's root or the chosen folder is
    // listed.
    void DriveComboBox2Change();
    void DirectoryListBox2Change();
    // Lists a folder in the browser: its volume, the folders down to it and below it, its .sav
    // files (none selected).
    void BrowseFolder(const std::string& folder);
    // The folder the browser lists; empty until it is first shown.
    const std::string& BrowsedFolder() const { return browsedFolder_; }
private:
    void ConnectExportHandlers();
    void WriteDriveRows();
    IVolumeSource& Volumes();
    IVolumeSource* volumes_ = nullptr;
    void ConnectBrowserHandlers();
    void BuildSpssBrowser(TFormBuilder& p);
    std::string BrowsedFilePath() const;
    void ShowPreviewSize();
    std::string browsedFolder_;
    std::int64_t previewBytes_ = -1;  // the size of the file shown last; -1 before the first
    Topenform* openForm_ = nullptr;

    // ---- analysis run: driver, listing blocks (app/run_*.cpp) ----
public:
    // The values one run reads before its reset and hands to its later steps.
    struct TRunState {
        QDateTime Start;
        bool FromJob = false;              // started by the job language (Go_But)
        std::int32_t GammaCode = 0;        // opt_gamma: algorithm of the symmetric functions
        bool LrtAutoCorrect = false;       // opt_lrt_auto
        long double CutOffValue = 0.0L;    // opt_cutoffvalue
        std::int32_t BootstrapCount = 0;   // m; 0 without bootstrap
        std::int32_t RandomSplitCount = 0; // random_count; "none" is 0
        ITextPane* DataListing = nullptr;  // lst with opt_dat2lst, else log
        std::int32_t TestNumber = 0;       // shared by the split tests and the Martin-Löf test
        TRecodeList RecodeToZero{};        // rec0 and rec1, read in the validation
        TRecodeList RecodeToOne{};
    };
    // RUN: one analysis from the selected data to the closing line. Sender is RunBut for a click
    // and Go_But when the job language runs. The closing line is written on every path; a run
    // error is raised again after it.
    void RunButClick(const QObject* Sender);
    // Copies the selected items, criteria and weight of the loaded data set into the raw matrix
    // of the record; false after a read failure or for an unknown source code.
    bool LoadAnalysisData(std::int32_t Source);
    // One run or job at a time. While a run or job processes pending events, every command that
    // could change what it uses is refused (handlers.h), a second RUN, GO, Exit or close among
    // them: this returns true after writing the refusal to status panel 0.
    bool RefuseWhileBusy();
    // The one message-processing service of runs and jobs (latent class counts, bootstrap
    // samples, job lines): processes pending events with the busy mark set and the user's input
    // locked out of the controls.
    void ProcessPendingEvents();
    // The last step of a run or job: input still waiting from its time, a click that came after its
    // last message-processing point, is taken as at such a point (refused), not as a new command
    // once the window is free. Panel 0 keeps what the run or job wrote there at its end.
    void RefuseWaitingInput();
    bool Busy() const { return busyDepth_ > 0; }
    // From the start of a run or job to its end, its message-processing points included. What
    // moves the focus or posts an event meanwhile, the run's own page switches among them, is no
    // request of the user: the hooks on events pass it over (HookEvents).
    bool RunOrJobActive() const { return runDepth_ > 0 || Busy(); }
private:
    void ConnectRunHandlers();
    void RunSteps(TRunState& Run);
    void CloseRun(const TRunState& Run);
    void FollowMethodsInPlotSwitches();
    bool ValidateRun(TRunState& Run);
    bool ValidateBootstrap(TRunState& Run);
    bool ValidateNplmOptions();
    void CopyRunOptions();
    void ListRunHeader(const TRunState& Run);
    void ListDataSteps(TRunState& Run);
    void SetMethodSwitches();
    void RunRaschEstimations(const TRunState& Run);
    void RunNplmEstimation();
    void ListRunResults();
    void AddRaschPlotEntries();
    void ShowRunStatus(const std::string& text);
    // The blocks after the estimations, one file each (run_modelfit.cpp, run_splits.cpp,
    // run_martinlof.cpp, run_mcgrid.cpp, run_multitest.cpp, run_lca.cpp, run_ctt.cpp); each file
    // says what its block receives.
    void RunModelFitBlock(TRunState& Run);
    void RunSplitTests(TRunState& Run);
    void RunMartinLofTest(TRunState& Run);
    void AddMonteCarloRow(TRunState& Run);
    void ListMultipleTestNote(TRunState& Run);
    // The column (1..k) of the analysed matrix that each entry of the Martin-Löf lists stands
    // for, 0 for an entry whose variable the run does not take: the lists hold the checked entries
    // of usevarlist, the run only the enabled ones among the data set's variables.
    std::vector<std::int32_t> MartinLofEntryColumns() const;
    // The message that refuses the lists of the Martin-Löf test when an item of the run stands in
    // both parts or in neither; empty for a sound selection.
    std::string MartinLofSelectionError() const;
    // False when a class count yields no solution: the run then ends at once.
    bool RunLatentClassAnalyses(TRunState& Run);
    void RunClassicalStatistics(TRunState& Run);
    // One more in a depth (busyDepth_, runDepth_) while it lives.
    class TDepthMark {
    public:
        explicit TDepthMark(int& depth) : depth_(depth) { ++depth_; }
        ~TDepthMark() { --depth_; }
        TDepthMark(const TDepthMark&) = delete;
        TDepthMark& operator=(const TDepthMark&) = delete;

    private:
        int& depth_;
    };
    int busyDepth_ = 0;
    int runDepth_ = 0;

    // ---- option handlers (app/options_*.cpp) ----
public:
    // The handlers that only enable and disable are rows of EnablingRules() (options_rules.h),
    // run by the events of their masters; those below do more.
    void delta_itemClick();
    void delta_setautovalueClick();
    void def_oplm_butClick();
    void def_2plm_butClick();
    void def_3plm_butClick();
    void def_rmpg_butClick();
    void opt_lca_lo_incClick();
    void opt_lca_lo_decClick();
    void opt_lca_hi_incClick();
    void opt_lca_hi_decClick();
    void opt_lca_eqClick();
    void MLCritList1Click();
    void MLCritList2Click();
    void inv_lrt_butClick();
    // index: the item of the criteria list that was clicked or toggled by the space key.
    void LRCritListClick(int index);
    void pairhelpbutClick();
    void do_boot_butClick();
    void opt_boot_closebutClick();
    void opt_boot_ncustClick();
    // Checks the custom bootstrap sample size when the focus has left its box for another
    // control of the window.
    void opt_boot_custnExit();
    void random_newseedClick();
    void start_showClick();
    void startval_closeClick();
    void startval_randbutClick();
    void startvaldefaultbutClick();
    // False once the window is being destroyed: its widgets still send events then (a closing
    // window gives up the focus), while the window's members are gone. Event hooks check it.
    std::shared_ptr<const bool> AliveFlag() const { return alive_.Flag; }
private:
    struct TAliveFlag {
        std::shared_ptr<bool> Flag = std::make_shared<bool>(true);
        TAliveFlag() = default;
        TAliveFlag(const TAliveFlag&) = delete;
        TAliveFlag& operator=(const TAliveFlag&) = delete;
        ~TAliveFlag() { *Flag = false; }
    };
    TAliveFlag alive_;
    void ConnectOptionHandlers();
    void RunEnablingRule(const char* handler);
    void ConnectEnablingRules();
    void ConnectCheckLists();
    void ConnectKeyFilters();
    void ConnectCustomSampleSize();
    bool custnExitPending_ = false;

    // ---- output panels, autosave and shutdown, navigation, utilities (app/outputs*.cpp) ----
public:
    // Writes the listing, log, job, patterns, the detail panes whose results mark is set and
    // simulated data under one base name (app/autosave.cpp); true when every attempted file was
    // written. withHeader and withFirstCol apply to the data grid's text file only. Quiet: failed
    // files go to the log instead of message boxes.
    bool AutoSaveAll(bool quiet, bool withHeader, bool withFirstCol);
signals:
    // Exit or the close of the window went through: the program is to end. The program entry
    // quits the message loop on it; nothing asks again afterwards.
    void QuitRequested();
protected:
    // The window's close box or system menu (FormClose).
    void closeEvent(QCloseEvent* event) override;
private:
    void ConnectOutputHandlers();
    // Output panels (app/outputs.cpp).
    void ClearButClick();
    void save_output_butClick();
    void IncFontClick();
    void DecFontClick();
    void Button4Click();
    void listboldClick();
    void clearlogbutClick();
    void savelogbutClick();
    void dot2comma2Click();
    void DecLogFontClick();
    void IncLogFontClick();
    void ClearPatButClick();
    void SavePatButClick();
    void decpatfontClick();
    void incpatfontClick();
    void ClearLRTButClick();
    void SaveLRTButClick();
    void dot2commaClick();
    void addheaderClick();
    void ClearAICButClick();
    void SaveAICButClick();
    void dot2com_aicClick();
    void savemcgridClick();
    void clearmcgridClick();
    void OutputFontButClick();
    bool SaveGridSav(const char* grid, const std::string& fileName, bool quiet = false);
    void LogWarning(const std::string& line, bool counted);
    // Autosave and shutdown (app/autosave.cpp).
    void SaveAllButClick();
    void ExitButClick();
    void EndProgram();
    bool quitting_ = false;
    // Navigation, project folder, window miscellany (app/navigation.cpp).
    void AboutButClick();
    void asdfasdfMouseDown();
    void ShowHintsBoxClick();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ExpandQuickNaviClick();
    void NaviGridSelectCell(int col, int row);
    void setprojbutClick();
    void path_cancelClick();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void path_okClick();
    void useprojnameClick();
    void newprojdirClick();
    void Button14Click();
    void Button15Click();
    void dec_hlp_fontClick();
    void inc_hlp_fontClick();
    void boldhelpfontClick();
    void opt_print_dataClick();
    void opt_print_patClick();
    void snapbutClick();
    void stopbutClick();
    void CreateLinkButClick();
    void quicksimbutClick();
    void freqbutClick();
    void ConnectNavigationHandlers();
    void ShowProjectFolder(const std::string& path);
    // Detail-page utilities (app/utilities.cpp).
    void pattbutClick();
    void xbutClick();
    void dualbutClick();
    void facbutClick();
    void nukbutClick();
    void rinkbutClick();
    void pchibutClick();
    void gamma_ok_butClick();
    void gamma_go_butClick();
    void normtestbutClick();
    void ConnectUtilityHandlers();

    // ---- job language: interpreter, editor, builder (app/job_*.cpp) ----
public:
    // GO!: runs the job as the editor holds it when pressed (app/job_interpreter.cpp).
    void Go_ButClick();
    // The job editor and its file (app/job_editor.cpp).
    const std::string& JobFileName() const { return jobFileName_; }
    void jobChange();
    void CloseJobButClick();
    void OpenJOBButClick();
    void SAVEJobButClick();
    void savejobasbutClick();
    void SyntaxHelpClick();
    void decjobfontClick();
    void incjobfontClick();
    void jobboldClick();
    void syn_repl_butClick();
    void Button16Click();
    void Button13Click();
    // The syntax builder and the example jobs (app/job_builder.cpp).
    void buildbutClick();
    void Button5Click();
    void syngenbutClick();
private:
    friend class TJobWindowHost;
    void ConnectJobHandlers();
    // The close step of the editor: false when the user kept the unsaved text.
    bool CloseJob();
    // Appends lines to the editor, hidden while it fills.
    void AppendJobLines(const std::vector<std::string>& lines);
    // The commands of a job that lead into other areas: one analysis run (a run error is raised
    // again), and opening a data file as the open buttons do (kind 1 SPSS, 2 text).
    void RunJobAnalysis();
    bool OpenJobDataFile(const std::string& fileName, int kind);
    std::string jobFileName_;

    // ---- plots: list, dispatcher, options (plots/window/) ----
public:
    // Prepares the plot image for a new plot: a one-pixel black frame on white and the title; shows
    // the image's size in PlotDim. A run calls it before it fills the plot list anew.
    void ClearPlot(const std::string& title = std::string());
    // The dispatcher: draws the plot of the selected line of the plot list (nothing when none is
    // selected). Every option of the plot pages redraws through it.
    void SelectPlotBoxClick();
    // An arrow head on the plot image, in black (the routines draw theirs on their own canvas with
    // drawarrow of plot_frame.h).
    void drawarrow(int x, int y, char dir);
    // The shared colour dialog, opening with the colour chosen last; none when cancelled.
    std::optional<QColor> PickColour();
    void DrawEmptyPlot();
    void SavePlotButClick();
    void plot2clipClick();
    void ExpandbutClick();
    void SelBoxPlotFontincClick();
    void SelBoxPlotFontdecClick();
    // Runs once the plot panel's size has settled after a change: the picture is emptied (the next
    // drawing makes one of the new size) and the selected plot drawn again.
    void PlotPanelResize();
    // The plot families; each draws on the image that ClearPlot prepared, with the options of its page.
    void DrawItemEstimatesPlot();
    void DrawPersonEstimatesPlot();
    void DrawSplitScatterPlot(std::int32_t lrtNo);
    void DrawSimCmlScatterPlot(const TItemVector& sim, const TItemVector& cml);
    void DrawBootstrapHistogram(std::int32_t lrtNo, std::int32_t variant);
    void DrawPersonFitHistogram();
    void DrawEmpiricalIccPlot();
    void DrawEstimatedIccPlot();
    void DrawSimulatedIccPlot();
    void DrawInformationPlot();
    void DrawLcaProfilePlot(std::int32_t solution);
    void DrawLcaAllocationHistogram(std::int32_t solution);
    // The handlers of the plot options that do more than redraw (the others are rows of a table in
    // plots/window/plot_options.cpp). The selection buttons of the check lists redraw once.
    void Button12Click();
    void Button17Click();
    void Button18Click();
    void cl_allClick();
    void cl_invClick();
    void cl_noneClick();
    void nextbutClick();
    void prevbutClick();
    void drawcustomClick();
    void aicallbutClick();
    void aicinvbutClick();
    void aicnonbutClick();
    void AIC_BarCountChange();
    // Bound to no control: the first three set the boxes of page 0, whose own handlers redraw.
    void plot_allClick();
    void plot_noneClick();
    void plot_invClick();
    void plot_specClick();
    void opt_infominExit();
    void opt_infomaxExit();
    // A colour panel of the plot options pressed: it takes the colour chosen in the shared colour
    // dialog and the plot is redrawn; a cancelled dialog changes nothing.
    void PlotColourPanelClick(const char* panel);
    // The picture on the plot page (empty before the first drawing and after a resize).
    const QImage& PlotPicture() const;
    // One drawing on the plot image (a canvas while it lives); every call also goes to the recorder
    // when one is set (tests watch the drawing through it).
    std::unique_ptr<TPlotDrawing> PlotDrawing();
    void SetPlotRecorder(IPlotCanvas* recorder) { plotRecorder_ = recorder; }
    // The redraw that waits for the plot panel's size to settle, made now when one is waiting
    // (tests, which must not wait for it).
    void FlushPlotResize();
    // A new data set has replaced the one a run's plot lines were drawn from: those lines go, with
    // the item and class lists of their options and the picture.
    void ForgetEarlierPlots();
private:
    void ConnectPlotHandlers();
    void ConnectPlotOptionHandlers();
    void ShowPlotOptionControls(const TPlotRoute& route);
    // A plot control with the label declared in front of it.
    void ShowPlotControl(const char* name, bool shown);
    // A typed entry the plot cannot use: the message, and the focus to the box.
    void RefusePlotEntry(const char* box, const std::string& message);
    // The number of bins of the histograms (opt_barcount); none after a refusal.
    std::optional<std::int32_t> PlotBarCount();
    // The options of the ICC plots over the trait, with the half width of ICCMaxBox; none after a
    // refusal.
    std::optional<TIccPlotOptions> TraitIccOptions();
    IPlotCanvas* plotRecorder_ = nullptr;
    QTimer* plotResizeTimer_ = nullptr;
    TOverlayPlacement* plotListPlacement_ = nullptr;
    bool plotListExpanded_ = false;
    QColor colourDialogColour_{0, 0, 0};
    // Whether the plot list's selection changed since the last mouse press on it.
    bool plotSelectedSincePress_ = false;

private:
    void FormCreate();
    void BuildFrame();
    void BuildQuickNavigation(QWidget* parent);
    void BuildAboutPanel(QWidget* parent);
    void BuildStatusBar();
    void ConnectHandlers();

    // One per page or area (page_*.cpp).
    void BuildSyntaxView(QWidget* page);
    void BuildDataView(QWidget* page);
    void BuildSimulationPage(QWidget* page);
    void BuildModelView(QWidget* page);
    void BuildRaschPage(QWidget* page);
    void BuildNplmPage(QWidget* page);
    void BuildLcaPage(QWidget* page);
    void BuildCttPages(QWidget* cttPage, QWidget* descPage);
    void BuildOutputView(QWidget* page);
    void BuildPlotPage(QWidget* page);
    void BuildDetailPages(QWidget* page);
    void BuildOptionsView(QWidget* page);
    void BuildHelpView(QWidget* page);

    // Creation steps with tables of their own (mainform_create.cpp).
    void ShowDeveloperControls();
    void FillAboutMemo();
    void PlaceAboutPanel();
    void FillNavigationGrid();
    void ProposeStamps();
    void ShowLimits();
    void CheckScreen();
    void BindMemos();
    void FillSimulationLists();
    void FillRemainingLists();
    void ColourClassPanels();

    template <class T>
    T* C(const char* name) const { return controls_.As<T>(name); }

    std::int32_t edition_;
    TServices services_;
    TRMData* data_;
    TControlRegistry controls_;
    QTimer* aboutTimer_ = nullptr;
    QFrame* progress_ = nullptr;
    QLabel* statusPanels_[5] = {};
    std::unique_ptr<TTextPaneQt> lstPane_, logPane_, patPane_, det1Pane_, det2Pane_;
};

}  // namespace kv
