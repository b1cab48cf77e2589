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
#include "spss_content.h"
#include "spss_reader.h"
#include "spssio.h"

namespace {

// The file, written once into a folder that goes at the end.
class TLargeFile {
public:
    TLargeFile()
    {
        kv::spssSetReaderPath(KV_SAV_READER_PATH);
        std::string pattern = (std::filesystem::temp_directory_path() / "kv_bench_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) folder_ = buf.data();
        path_ = folder_ + "/large.sav";
        kv::TSPSSDataFile f;
        f.FileName = path_;
        f.OpenInMode(kv::fmOpenWrite);
        for (int v = 0; v < 70; ++v) f.CreateVariable("v" + std::to_string(v + 1), "", false, 8);
        f.CommitHeader();
        for (int c = 0; c < 5000; ++c) {
            for (int v = 0; v < 70; ++v) f.Variables[v].ValueNumeric = (c * 31 + v * 17) % 7 == 0 ? 1 : 0;
            f.Post();
        }
        f.Close();
    }
    ~TLargeFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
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
