// The job interpreter over the largest example job (2,430 runs and their comment lines) with a
// host that does nothing: the time the language itself takes per line, apart from the runs.
#include <benchmark/benchmark.h>

#include "job_language.h"
#include "job_texts.h"

namespace {

// Times the job interpreter by running an example job against a host whose calls do nothing or
// return fixed answers. RunJob takes the lines in order and calls back into the host, so what
// remains to be measured is mostly the reading and executing of the language. The title is the one
// thing the host remembers; other settings are dropped, and a box that a job has checked still
// reads as unchecked.
class TNullHost : public kv::IJobHost {
public:
    bool Checked(const std::string&) const override { return false; }
    void SetChecked(const std::string&, bool) override {}
    void SetText(const std::string&, const std::string&) override {}
    void SelectEntry(const std::string&, int) override {}
    std::vector<std::string> Entries(const std::string&) const override { return {}; }
    std::string CheckItem(int) override { return {}; }
    void FollowItems() override {}
    std::string ChooseWeight(int) override { return {}; }
    void ShowSheet(const std::string&) override {}
    void SetTag(const std::string&, std::int32_t) override {}
    int GridRows(const std::string&) const override { return 51; }
    int GridCols(const std::string&) const override { return 6; }
    void SetGridSize(const std::string&, int, int) override {}
    void SetCell(const std::string&, int, int, const std::string&) override {}
    void Press(const std::string&) override {}
    // Returns what SetTitle last stored, so a job that builds on its own title sees its earlier
    // change.
    std::string Title() const override { return title_; }
    void SetTitle(const std::string& t) override { title_ = t; }
    void SetSubtitle(const std::string&) override {}
    std::string DataFileName() const override { return {}; }
    void SetLogMcRows(bool) override {}
    void SetSeed(std::uint32_t) override {}
    void CountError() override {}
    void CountWarning() override {}
    void Run() override {}
    void AutoSaveAll() override {}
    // The file and folder calls report success without touching the disk.
    bool MakeFolder(const std::string&) override { return true; }
    bool SaveGridText(const std::string&, bool) override { return true; }
    bool SaveGridSav(const std::string&) override { return true; }
    void ClearListing() override {}
    bool OpenDataFile(const std::string&, int) override { return true; }
    void Log(const std::string&) override {}
    void SetStatus(int, const std::string&) override {}
    std::string JobFileName() const override { return {}; }
    void ShowProgress(double) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
    // A default moment instead of a clock reading keeps the cost of system time calls out of the
    // measurement.
    kv::TJobMoment Now() const override { return {}; }
    std::string LocaleDateTime(const kv::TJobMoment&) const override { return {}; }
    std::string LocaleTime(std::int64_t) const override { return {}; }
    void Beep() override {}
    void ShowMessage(const std::string&) override {}
    bool Generate() override { return true; }

private:
    std::string title_;
};

void BM_RaschSimulationDesign(benchmark::State& state)
{
    // Built before the loop, so making the job text is not timed.
    const std::vector<std::string> lines = kv::ExampleJob(2);
    // One host serves all iterations, so the title left by one run is still there when the next
    // begins.
    TNullHost host;
    for (auto _ : state) kv::RunJob(host, lines);
    // Counts lines, not jobs, as items, so the reported rate is lines per second: 10 iterations
    // over 5000 lines would count as 50000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_RaschSimulationDesign)->Unit(benchmark::kMillisecond);

}  // namespace
