// The .sav files of the SPSS benchmarks: the program's largest size, 5000 cases of 70 numeric
// variables, in a scratch folder that goes with its owner.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SPSSData.h"
#include "spssio.h"

namespace kv::bench {

class TBenchFolder {
public:
    TBenchFolder()
    {
        spssSetReaderPath(KV_SAV_READER_PATH);
        std::string pattern = (std::filesystem::temp_directory_path() / "kv_bench_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) path_ = buf.data();
    }
    ~TBenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline void WriteLargeSavFile(const std::string& path)
{
    TSPSSDataFile f;
    f.FileName = path;
    f.OpenInMode(fmOpenWrite);
    for (int v = 0; v < 70; ++v) f.CreateVariable("v" + std::to_string(v + 1), "", false, 8);
    f.CommitHeader();
    for (int c = 0; c < 5000; ++c) {
        for (int v = 0; v < 70; ++v) f.Variables[v].ValueNumeric = (c * 31 + v * 17) % 7 == 0 ? 1 : 0;
        f.Post();
    }
    f.Close();
}

}  // namespace kv::bench
