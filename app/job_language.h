// The job language: a job is a list of text lines that set the window's options, define and
// generate simulated data, start runs and save results. The interpreter reads the lines and acts
// through a small host, so that the window and the tests (a recording host) run the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// A moment of the host's clock, local time.
struct TJobMoment {
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Msec = 0;
    std::int64_t MsecsSinceEpoch = 0;
};

// What a job acts on. Controls are named by their objectName.
class IJobHost {
public:
    virtual ~IJobHost() = default;

    // ---- controls ----
    virtual bool Checked(const std::string& control) const = 0;
    // A check box or radio button set as by a click: its click handler runs when its state changes.
    virtual void SetChecked(const std::string& control, bool checked) = 0;
    // The text of an edit box or editable list, set as if typed (its change handler runs).
    virtual void SetText(const std::string& control, const std::string& text) = 0;
    // The selected entry of a list, set without further effect.
    virtual void SelectEntry(const std::string& control, int index) = 0;
    // The entries of a list or check list.
    virtual std::vector<std::string> Entries(const std::string& control) const = 0;
    // Entry index of usevarlist made an item as the user makes it: an entry the user cannot check
    // (a string variable, the weight) is refused with the reason; empty when it is checked.
    virtual std::string CheckItem(int index) = 0;
    // After items were checked: the lists and boxes that follow the items follow them, as when the
    // user leaves the item list.
    virtual void FollowItems() = 0;
    // Entry index of wghtvarbox made the weight as the user makes it (the items and criteria
    // follow): a checked item is refused with the reason; empty when it is the weight.
    virtual std::string ChooseWeight(int index) = 0;
    // Brings a sheet of a page control to the front, running no handler.
    virtual void ShowSheet(const std::string& sheet) = 0;
    virtual void SetTag(const std::string& control, std::int32_t tag) = 0;
    virtual int GridRows(const std::string& grid) const = 0;
    virtual int GridCols(const std::string& grid) const = 0;
    virtual void SetGridSize(const std::string& grid, int cols, int rows) = 0;
    virtual void SetCell(const std::string& grid, int col, int row, const std::string& text) = 0;
    // Presses a button: its click handler runs (also when the button is disabled).
    virtual void Press(const std::string& button) = 0;

    // ---- the analysis record and the program's state ----
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;       // the record's title and titlebox
    virtual void SetSubtitle(const std::string& subtitle) = 0; // the record's subtitle and subtitlebox
    virtual std::string DataFileName() const = 0;
    virtual void SetLogMcRows(bool on) = 0;
    virtual void SetSeed(std::uint32_t seed) = 0;
    virtual void CountError() = 0;
    virtual void CountWarning() = 0;

    // ---- commands ----
    // One analysis run started by the job; a run error is raised as an exception.
    virtual void Run() = 0;
    virtual void AutoSaveAll() = 0;
    // Makes the folder when it is missing; false when it is still missing afterwards.
    virtual bool MakeFolder(const std::string& folder) = 0;
    virtual bool SaveGridText(const std::string& fileName, bool withHeader) = 0;
    virtual bool SaveGridSav(const std::string& fileName) = 0;
    virtual void ClearListing() = 0;
    // Opens a data file as the user does: kind 1 an SPSS file, 2 a text file (previewed, then
    // read). False when it was not loaded.
    virtual bool OpenDataFile(const std::string& fileName, int kind) = 0;

    // ---- trace and progress ----
    virtual void Log(const std::string& text) = 0;
    virtual void SetStatus(int panel, const std::string& text) = 0;
    virtual std::string JobFileName() const = 0;
    // The progress panel, shown with the fraction of its full width (at least one pixel).
    virtual void ShowProgress(double fraction) = 0;
    virtual void HideProgress() = 0;
    virtual void ProcessEvents() = 0;
    virtual TJobMoment Now() const = 0;
    // The locale's date-and-time form of a moment, and its long time form of a time of day.
    virtual std::string LocaleDateTime(const TJobMoment& moment) const = 0;
    virtual std::string LocaleTime(std::int64_t msecOfDay) const = 0;
    virtual void Beep() = 0;
    // A message box.
    virtual void ShowMessage(const std::string& text) = 0;

    // GENERATE pressed: its click handler runs. False when it made no data set (it refused the
    // settings with its message, or failed), so that the earlier data set is still the one loaded.
    virtual bool Generate() = 0;
};

// The lines of a job text (CR LF, LF or CR); a line break at the very end starts no further line.
std::vector<std::string> JobLines(const std::string& text);

// Runs the job: every line in order, until the last one or a line holding the word "end". The
// lines are those the job had when it started.
void RunJob(IJobHost& host, const std::vector<std::string>& lines);

// "yy-mm-dd hh:nn:ss" and "yymmddhhnnss" of a moment.
std::string JobLogStamp(const TJobMoment& moment);
std::string JobFileStamp(const TJobMoment& moment);

// A title as part of a file name: every character that a file name cannot hold safely (folder
// separators, drive colons, wildcards, quotes, control characters) becomes "_".
std::string SafeFileNamePart(const std::string& text);

// A keyword as a whole word of the line: no letter or digit right before it, and none after it
// when it ends in a letter or digit; a leading or trailing blank of the keyword also matches the
// start or end of the line. The position of the keyword's first non-blank character, or npos.
std::size_t FindJobKeyword(const std::string& line, const std::string& keyword, std::size_t from = 0);

}  // namespace kv
