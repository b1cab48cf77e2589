// Opening a .sav file parses it in the reader program, a process of its own. What that costs
// beside the same parse in our own process, on a file of the program's largest size: 5000
// cases of 70 numeric variables.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "bench_sav_files.h"
#include "spss_content.h"
#include "spss_reader.h"
#include "spssio.h"

namespace {

// The file, written once into a folder that goes at the end.
class TLargeFile {
public:
    TLargeFile() : path_(folder_.Path() + "/large.sav") { kv::bench::WriteLargeSavFile(path_); }
    const std::string& Path() const { return path_; }

private:
    kv::bench::TBenchFolder folder_;
    std::string path_;
};

const TLargeFile& LargeFile()
{
    static const TLargeFile file;
    return file;
}

void BM_ParseInProcess(benchmark::State& state)
{
    const std::string& path = LargeFile().Path();
    for (auto _ : state) {
        kv::sav::TSavContent content;
        if (kv::sav::ParseSavFile(path, kv::SPSS_KEPT_CASES, content) != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(content.Cases.Numbers(0).data());
    }
}
BENCHMARK(BM_ParseInProcess)->Unit(benchmark::kMillisecond);

void BM_ParseInReader(benchmark::State& state)
{
    const std::string& path = LargeFile().Path();
    for (auto _ : state) {
        kv::sav::TSavContent content;
        if (kv::sav::ParseInReader(path, kv::SPSS_KEPT_CASES, content) != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(content.Cases.Numbers(0).data());
    }
}
BENCHMARK(BM_ParseInReader)->Unit(benchmark::kMillisecond);

// The reader's start alone: a file that is no system file ends the parse at its first bytes.
void BM_ReaderStart(benchmark::State& state)
{
    const std::string path = LargeFile().Path() + ".txt";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs("no system file\n", f);
        std::fclose(f);
    }
    for (auto _ : state) {
        kv::sav::TSavContent content;
        benchmark::DoNotOptimize(kv::sav::ParseInReader(path, kv::SPSS_KEPT_CASES, content));
    }
}
BENCHMARK(BM_ReaderStart)->Unit(benchmark::kMillisecond);

// Opening through the component as the loader does, dictionary included.
void BM_OpenThroughComponent(benchmark::State& state)
{
    const std::string& path = LargeFile().Path();
    for (auto _ : state) {
        kv::TSPSSDataFile f;
        f.FileName = path;
        f.Mode = kv::fmOpenRead;
        f.Open();
        benchmark::DoNotOptimize(f.RecordCount());
        f.Close();
    }
}
BENCHMARK(BM_OpenThroughComponent)->Unit(benchmark::kMillisecond);

}  // namespace

// The dictionary and the case count only, as the open dialog's list reads every file it shows.
void BM_ParseDictionaryInProcess(benchmark::State& state)
{
    const std::string& path = LargeFile().Path();
    for (auto _ : state) {
        kv::sav::TSavContent content;
        if (kv::sav::ParseSavFile(path, kv::sav::DictionaryOnly, content) != 0 || content.CaseCount != 5000)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(content.Vars.data());
    }
}
BENCHMARK(BM_ParseDictionaryInProcess)->Unit(benchmark::kMillisecond);

void BM_ParseDictionaryInReader(benchmark::State& state)
{
    const std::string& path = LargeFile().Path();
    for (auto _ : state) {
        kv::sav::TSavContent content;
        if (kv::sav::ParseInReader(path, kv::sav::DictionaryOnly, content) != 0 || content.CaseCount != 5000)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(content.Vars.data());
    }
}
BENCHMARK(BM_ParseDictionaryInReader)->Unit(benchmark::kMillisecond)->UseRealTime();
