// A job host that records what a job does, one text per action, for the tests of the job language.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "job_language.h"
#include "rm_format.h"

namespace kv::test {

// Stands in for the window while RunJob works. A test sets the public fields first, runs the job,
// then reads Trace, Actions() or the counters. Calls that change something add one text to Trace,
// while plain queries add none. Switches, grid sizes and the title are also kept, so later lines
// of the same job see them; texts, cells and selections are only recorded.
class TRecordingJobHost : public IJobHost {
public:
    // Everything the job did, in order: "check opt_rm 1", "text SimAnz 10", "press def_rm",
    // "log ...", "status 4 ...", ...
    std::vector<std::string> Trace;
    // With this switch on, the job's lines are echoed to the log. A test that wants no echo clears
    // the set.
    std::set<std::string> CheckedControls{"opt_logsyntax"};
    std::map<std::string, std::vector<std::string>> Lists;
    std::map<std::string, std::pair<int, int>> GridSizes{{"simrmpar", {6, 6}}};  // cols, rows
    std::set<int> FailingRuns;  // run numbers (from 1) that raise
    std::string TitleText;
    std::string DataFile;
    std::string JobFile;
    // Nothing moves this clock during a job, so all stamps are equal, durations are 0 ms and whole
    // traces can be compared as text.
    TJobMoment Moment{2024, 3, 5, 14, 7, 9, 0, 1709647629000LL};
    int Errors = 0;
    int Warnings = 0;
    int Runs = 0;

    bool Checked(const std::string& c) const override { return CheckedControls.count(c) > 0; }
    void SetChecked(const std::string& c, bool on) override
    {
        // Switching on a control that is already on leaves no "check" text, so a case that starts
        // with the control checked must not expect one.
        if (Checked(c) == on) return;  // a handler runs only on a change of state
        if (on)
            CheckedControls.insert(c);
        else
            CheckedControls.erase(c);
        Add("check " + c + (on ? " 1" : " 0"));
    }
    void SetText(const std::string& c, const std::string& t) override { Add("text " + c + " " + t); }
    void SelectEntry(const std::string& c, int i) override { Add("select " + c + " " + IntText(i)); }
    std::vector<std::string> Entries(const std::string& c) const override
    {
        const auto it = Lists.find(c);
        // An unknown list reads as empty, whereas an unknown grid makes GridRows and GridCols
        // throw.
        return it == Lists.end() ? std::vector<std::string>{} : it->second;
    }
    // The window's refusals of an item or a weight, by entry.
    std::map<int, std::string> ItemRefusals;
    std::map<int, std::string> WeightRefusals;
    std::string CheckItem(int i) override
    {
        // A refusal returns its reason and records nothing. An empty return means the entry was
        // accepted, and only then does the trace show it.
        if (const auto it = ItemRefusals.find(i); it != ItemRefusals.end()) return it->second;
        Add("checkentry usevarlist " + IntText(i));
        return {};
    }
    void FollowItems() override { Add("items follow"); }
    std::string ChooseWeight(int i) override
    {
        if (const auto it = WeightRefusals.find(i); it != WeightRefusals.end()) return it->second;
        Add("select wghtvarbox " + IntText(i));
        return {};
    }
    void ShowSheet(const std::string& s) override { Add("sheet " + s); }
    void SetTag(const std::string& c, std::int32_t t) override { Add("tag " + c + " " + IntText(t)); }
    int GridRows(const std::string& g) const override { return GridSizes.at(g).second; }
    int GridCols(const std::string& g) const override { return GridSizes.at(g).first; }
    void SetGridSize(const std::string& g, int cols, int rows) override
    {
        // Stored before it is recorded, so GridRows and GridCols give the new size to the lines
        // that follow.
        GridSizes[g] = {cols, rows};
        Add("grid " + g + " " + IntText(cols) + " " + IntText(rows));
    }
    void SetCell(const std::string& g, int col, int row, const std::string& t) override
    {
        Add("cell " + g + " " + IntText(col) + " " + IntText(row) + " [" + t + "]");
    }
    void Press(const std::string& b) override { Add("press " + b); }
    std::string Title() const override { return TitleText; }
    void SetTitle(const std::string& t) override
    {
        // Kept so that Title() gives later lines the title set by an earlier one.
        TitleText = t;
        Add("title [" + t + "]");
    }
    void SetSubtitle(const std::string& t) override { Add("subtitle [" + t + "]"); }
    std::string DataFileName() const override { return DataFile; }
    void SetLogMcRows(bool on) override { Add(std::string("logmc ") + (on ? "1" : "0")); }
    void SetSeed(std::uint32_t s) override { Add("seed " + std::to_string(s)); }
    void CountError() override { ++Errors; }
    void CountWarning() override { ++Warnings; }
    void Run() override
    {
        // Counted before the lookup, so run numbers start at 1. With FailingRuns holding 2, the
        // first run passes and the second throws, but its "run" text and its count remain.
        ++Runs;
        Add("run");
        if (FailingRuns.count(Runs) > 0) throw std::runtime_error("run failed");
    }
    void AutoSaveAll() override { Add("autosave"); }
    bool MakeFolder(const std::string& f) override
    {
        // Recorded even when the call then reports failure, so the trace shows the attempt. The
        // file methods below do the same.
        Add("folder " + f);
        return !FailFolder;
    }
    bool SaveGridText(const std::string& f, bool header) override
    {
        Add("savetext " + f + (header ? " 1" : " 0"));
        return !FailFiles;
    }
    bool SaveGridSav(const std::string& f) override
    {
        Add("savesav " + f);
        return !FailFiles;
    }
    void ClearListing() override { Add("clear lst"); }
    bool OpenDataFile(const std::string& f, int kind) override
    {
        Add("open " + IntText(kind) + " " + f);
        return !FailFiles;
    }
    void Log(const std::string& t) override { Add("log " + t); }
    void SetStatus(int p, const std::string& t) override { Add("status " + IntText(p) + " " + t); }
    std::string JobFileName() const override { return JobFile; }
    void ShowProgress(double f) override { Add("progress " + FormatExt(static_cast<long double>(f), 0, 4)); }
    void HideProgress() override { Add("progress hidden"); }
    void ProcessEvents() override { Add("events"); }
    TJobMoment Now() const override { return Moment; }
    // The angle brackets mark where a text in the user's locale would stand, which keeps the trace
    // the same on every machine.
    std::string LocaleDateTime(const TJobMoment& m) const override { return "<" + JobLogStamp(m) + ">"; }
    std::string LocaleTime(std::int64_t ms) const override { return "<" + std::to_string(ms) + " ms>"; }
    void Beep() override { Add("beep"); }
    void ShowMessage(const std::string& t) override { Add("message " + t); }

    bool FailFolder = false;
    // One flag for both grid saves and for opening a data file.
    bool FailFiles = false;

    // The actions alone: no echo, start or end line of the log, no status, progress or events.
    std::vector<std::string> Actions() const
    {
        std::vector<std::string> out;
        for (const std::string& t : Trace) {
            // A digit right after "log [" marks a stamped line, as in "log [24-03-05 ...". Log
            // texts without a stamp stay among the actions. The size test comes first because t[5]
            // is read.
            const bool stamped = t.size() > 5 && t.rfind("log [", 0) == 0 && t[5] >= '0' && t[5] <= '9';
            // The prefix "progress " also drops "progress hidden".
            if (stamped || t.rfind("status ", 0) == 0 || t.rfind("progress ", 0) == 0 || t == "events") continue;
            out.push_back(t);
        }
        return out;
    }
    // The syntax-error lines of the log.
    std::vector<std::string> SyntaxErrors() const
    {
        std::vector<std::string> out;
        // Cutting four characters removes "log " and leaves the text as it was given to Log.
        for (const std::string& t : Trace)
            if (t.find("SYNTAX ERROR") != std::string::npos) out.push_back(t.substr(4));
        return out;
    }

private:
    // The methods above and Generate record through this one function, so Trace keeps the order of
    // the calls.
    void Add(std::string s) { Trace.push_back(std::move(s)); }

public:
    // GENERATE shows as "press GenBut"; RefuseGeneration makes it refuse.
    bool RefuseGeneration = false;
    bool Generate() override
    {
        // The press is recorded before the answer, so a refused generation shows in the trace as
        // well.
        Add("press GenBut");
        return !RefuseGeneration;
    }
};

}  // namespace kv::test
