// Text files of any size through the window, offscreen: preview and READ of a 40 MB data file,
// and the files that must end quickly with a clear message (a very wide file, 100 MB without a
// line end, 100 MB of CR-only lines, /dev/zero as a text and as a job file) next to the widest
// file that is read. Every question is answered with yes, so a long file is read as far as its
// kept cases. Aims: the 40 MB file under 0.5 s and 100 MB of memory; every other case under 5 s
// and 1 GiB.
//
// Besides the time each case reports the memory it took: peak_added_MiB is the highest resident
// size during the case less the size before it, peak_MiB the highest resident size of the
// process during the case (the analysis record and the window included), both the most of any
// iteration. The time is that of repeated loads: the first READ of a process also takes the
// memory of the grid's cells from the system, which on a virtual machine with slow page faults
// adds up to a second (--benchmark_min_time=0 runs one iteration: that first load). The files
// are written into a scratch folder on first use.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <fstream>
#include <cstdlib>
#include <map>

#include "app_bench_window.h"
#include "appglobals.h"
#include "mainform.h"

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
std::int64_t StatusKiB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
        std::size_t at = key.size() + 1;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::int64_t value = 0;
        std::from_chars(line.data() + at, line.data() + line.size(), value);
        return value;
    }
    return 0;
}

// Sets the high-water mark of the resident size back to the present size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct TFiles {
    QTemporaryDir dir;
    std::map<std::string, std::string> written;

    // The file of that name, written on first use by repeating a chunk up to the size.
    const std::string& Repeated(const std::string& name, const std::string& head, const std::string& chunk,
                                std::int64_t size)
    {
        auto found = written.find(name);
        if (found != written.end()) return found->second;
        const std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
        QFile out(QString::fromStdString(path));
        out.open(QIODevice::WriteOnly);
        out.write(head.data(), static_cast<qint64>(head.size()));
        std::string block;
        while (block.size() < (1u << 20)) block += chunk;
        for (std::int64_t left = size - static_cast<std::int64_t>(head.size()); left > 0;) {
            const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size()));
            out.write(block.data(), n);
            left -= n;
        }
        return written.emplace(name, path).first->second;
    }
};

TFiles& Files()
{
    static TFiles files;
    return files;
}

// A line of values 0 and 1, each followed by a blank.
std::string ValueLine(std::int32_t values, const char* end)
{
    std::string line;
    for (std::int32_t i = 0; i < values; ++i) line += (i % 3 == 0) ? "1 " : "0 ";
    return line + end;
}

// The paths of the cases.
std::string CasePath(const std::string& name)
{
    constexpr std::int64_t MB = 1'000'000;
    TFiles& f = Files();
    if (name == "data40") return f.Repeated("data40.dat", "", ValueLine(70, "\r\n"), 40 * MB);
    if (name == "wide10") {
        const std::string line = ValueLine(3522, "\r\n");
        return f.Repeated("wide10.dat", "", line, 1394 * static_cast<std::int64_t>(line.size()));
    }
    if (name == "widest") {
        const std::string line = ValueLine(kv::MaxTextVariables, "\r\n");
        return f.Repeated("widest.dat", "", line, 5000 * static_cast<std::int64_t>(line.size()));
    }
    if (name == "noend100") return f.Repeated("noend100.dat", "", "0 1 ", 100 * MB);
    if (name == "cronly100") return f.Repeated("cronly100.dat", "", "0 1 0 1 0\r", 100 * MB);
    return "/dev/zero";
}

// The window, once per process after one load of a small file: the first load of a process
// also takes the pages of the analysis record from the system, which is no part of any case.
kv::TMainForm& WarmWindow()
{
    kv::TMainForm& form = kvbench::BenchWindow(100, true);
    static const bool warm = [&form] {
        kv::HistoryFileName = QDir(Files().dir.path()).filePath(QStringLiteral("kv.hst")).toStdString();
        const std::string& small = Files().Repeated("small.dat", "", ValueLine(5, "\r\n"), 700);
        return form.LoadDataFile(small, 2, false) && form.ReadTextDataFile();
    }();
    if (!warm) std::abort();
    return form;
}

// Loads the file as the open button does (kind 2, or 3 for a job file) and reads it when the
// preview offers READ; reports the memory the whole step took, the most of any iteration of the
// case (the first one allocates what the later ones find).
void LoadCase(benchmark::State& state, const std::string& name, std::int32_t kind)
{
    kv::TMainForm& form = WarmWindow();
    const std::string path = CasePath(name);
    static std::map<std::string, std::pair<std::int64_t, std::int64_t>> most;  // added, peak
    auto& [added, peak] = most[name + std::to_string(kind)];
    bool loaded = false;
    bool read = false;
    for (auto _ : state) {
        state.PauseTiming();
        form.SetStatusText(0, "");
        ResetPeak();
        const std::int64_t before = StatusKiB("VmRSS");
        state.ResumeTiming();
        loaded = form.LoadDataFile(path, kind, false);
        read = loaded && kind == 2 && form.Controls().Widget("ASCIIReadBut")->isEnabled() && form.ReadTextDataFile();
        state.PauseTiming();
        const std::int64_t high = StatusKiB("VmHWM");
        added = std::max(added, high - before);
        peak = std::max(peak, high);
        state.ResumeTiming();
    }
    state.counters["peak_added_MiB"] = static_cast<double>(added) / 1024.0;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["cases_read"] = read ? kv::AnalysisData.CaseCount : 0;
    // How the case ended: the status bar tells why a text file was refused.
    state.SetLabel(read ? "read" : loaded ? "loaded, nothing read" : "refused:" + form.StatusText(0).substr(0, 40));
}

void BM_PreviewAndRead40MB(benchmark::State& state) { LoadCase(state, "data40", 2); }
BENCHMARK(BM_PreviewAndRead40MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pass of the preview over the 40 MB file alone, without the window.
void BM_PreviewPassOver40MB(benchmark::State& state)
{
    const std::string path = CasePath("data40");
    const kv::TPreviewOptions options;
    const kv::TSeparatorSet separators = kv::AsciiSeparatorSet();
    for (auto _ : state) {
        kv::TByteStream file;
        if (file.Open(path) != kv::TFileStatus::Read) state.SkipWithError("cannot open");
        const kv::TPreview preview = kv::PreviewText(file, separators, options);
        benchmark::DoNotOptimize(preview.CaseCount);
    }
}
BENCHMARK(BM_PreviewPassOver40MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Wide10MB(benchmark::State& state) { LoadCase(state, "wide10", 2); }
BENCHMARK(BM_Wide10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WidestRead(benchmark::State& state) { LoadCase(state, "widest", 2); }
BENCHMARK(BM_WidestRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoLineEnd100MB(benchmark::State& state) { LoadCase(state, "noend100", 2); }
BENCHMARK(BM_NoLineEnd100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrOnlyLines100MB(benchmark::State& state) { LoadCase(state, "cronly100", 2); }
BENCHMARK(BM_CrOnlyLines100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DevZeroAsTextFile(benchmark::State& state) { LoadCase(state, "zero", 2); }
BENCHMARK(BM_DevZeroAsTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DevZeroAsJobFile(benchmark::State& state) { LoadCase(state, "zero", 3); }
BENCHMARK(BM_DevZeroAsJobFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
