// Listing a folder of 100 .sav files of the program's largest size (5000 cases of 70 numeric
// variables) in the open dialog's list, which shows each file's variable and case counts: through
// the dictionary-only open, and, as the reference, through the open that parses every file whole.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "bench_sav_files.h"
#include "open_listing.h"
#include "spssio.h"

namespace {

class TFolderOfFiles {
public:
    static constexpr int Files = 100;
    TFolderOfFiles()
    {
        const std::string first = folder_.Path() + "/f000.sav";
        kv::bench::WriteLargeSavFile(first);
        for (int i = 1; i < Files; ++i) {
            const std::string digits = std::to_string(i);
            std::filesystem::copy_file(first, folder_.Path() + "/f" + std::string(3 - digits.size(), '0') + digits + ".sav");
        }
    }
    const std::string& Folder() const { return folder_.Path(); }

private:
    kv::bench::TBenchFolder folder_;
};

const TFolderOfFiles& Folder()
{
    static const TFolderOfFiles folder;
    return folder;
}

void ListWith(benchmark::State& state, bool dictionaryOnly)
{
    const std::string& folder = Folder().Folder();
    kv::TSPSSDataFile reader;
    reader.DictionaryOnly = dictionaryOnly;
    auto count = [&](const std::string& name, std::int32_t& variables, std::int32_t& cases) {
        reader.FileName = folder + "/" + name;
        reader.Mode = kv::fmOpenRead;
        reader.Open();
        variables = reader.Variables.Count();
        cases = reader.RecordCount();
        reader.Close();
        return true;
    };
    for (auto _ : state) {
        const kv::TFolderListing listing = kv::ListFolder(folder, "*.sav", 1, count);
        if (listing.FileCount != TFolderOfFiles::Files || listing.Rows.back()[4] != " 5000")
            state.SkipWithError("listing incomplete");
        benchmark::DoNotOptimize(listing.Rows.data());
    }
}

void BM_ListFolderOf100LargeFiles(benchmark::State& state) { ListWith(state, true); }
BENCHMARK(BM_ListFolderOf100LargeFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: every file parsed whole.
void BM_ListFolderOf100LargeFilesParsedWhole(benchmark::State& state) { ListWith(state, false); }
BENCHMARK(BM_ListFolderOf100LargeFilesParsedWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
