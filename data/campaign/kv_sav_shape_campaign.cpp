// kv_sav_shape_campaign: the shapes a survey's dictionary takes (names of every length and in
// many character sets, numbers and strings of every class of width, without and with value labels
// and missing values, in the three compressions), written by PSPP, read by PSPP and by the reader
// of this build, and by earlier readers given on the command line, and compared by names,
// variable labels, values, value labels and missing values. Not part of the suite: build it with
//   cmake --build build/plain --target kv_sav_shape_campaign
// and run
//   build/plain/data/kv_sav_shape_campaign [earlier kv_sav_reader ...]
// An earlier reader is the kv_sav_reader of an earlier commit, built apart:
//   git worktree add --detach /tmp/old <commit> && cmake -S /tmp/old -B /tmp/old/build -G Ninja &&
//   cmake --build /tmp/old/build --target kv_sav_reader     (it lands in /tmp/old/build/app)
// KV_SAV_READER names another reader to try in place of this build's. The exit code is 1 when
// this build's reader refuses a file an earlier one read, or reads otherwise than PSPP a file an
// earlier one read as PSPP does.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "spss_reader.h"
#include "spss_shapes.h"

namespace {

using namespace kv::spsstest;

struct TReaderTally {
    std::string Reader;
    std::vector<TShapeReading> Readings;
    std::vector<std::string> Differences;
};

std::string KindOf(const TShapeFile& f) { return f.Row.substr(0, f.Row.find(':')); }

}  // namespace

int main(int argc, char** argv)
{
    const TempDir dir;
    const std::vector<TShapeFile> files = ShapeCampaignFiles(dir);
    std::string syntax;
    std::vector<std::string> paths;
    for (const TShapeFile& f : files) {
        syntax += ShapeSyntax(f);
        paths.push_back(f.Path);
    }
    std::printf("%zu files\n", files.size());
    std::fflush(stdout);
    RunPsppSyntax(dir, syntax);
    const std::vector<TShapeReading> pspp = PsppShapeReadings(dir, paths);
    const char* const tried = std::getenv("KV_SAV_READER");
    std::vector<std::string> readers = {tried != nullptr ? tried : KV_SAV_READER_PATH};
    for (int i = 1; i < argc; ++i) readers.emplace_back(argv[i]);
    std::vector<TReaderTally> tallies;
    SendReaderReportsToFolder();
    for (const std::string& reader : readers) {
        kv::sav::SetReaderPath(reader);
        TReaderTally t;
        t.Reader = reader;
        std::map<std::string, std::map<std::string, int>> byKind;
        for (std::size_t i = 0; i < files.size(); ++i) {
            t.Readings.push_back(OurShapeReading(files[i].Path));
            t.Differences.push_back(ShapeDifference(t.Readings.back(), pspp[i]));
            const std::string outcome = !pspp[i].Read                ? "PSPP did not read it"
                                        : t.Differences.back().empty() ? "read as PSPP reads it"
                                        : t.Readings.back().Read      ? "read otherwise"
                                                                      : "refused";
            ++byKind[KindOf(files[i])][outcome];
            ++byKind["all"][outcome];
        }
        std::printf("\nreader %s:\n", reader.c_str());
        for (const auto& [kind, outcomes] : byKind) {
            std::printf("  %s:", kind.c_str());
            for (const auto& [outcome, n] : outcomes) std::printf("  %s %d;", outcome.c_str(), n);
            std::printf("\n");
        }
        std::map<std::string, int> shown;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (t.Differences[i].empty()) continue;
            if (++shown[KindOf(files[i])] > 3) continue;
            std::printf("    %s: %s\n", files[i].Row.c_str(), t.Differences[i].c_str());
        }
        std::fflush(stdout);
        tallies.push_back(std::move(t));
    }
    int regressions = 0;
    const TReaderTally& now = tallies.front();
    for (std::size_t k = 1; k < tallies.size(); ++k) {
        const TReaderTally& before = tallies[k];
        int refusedNow = 0, worseNow = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const bool refused = before.Readings[i].Read && !now.Readings[i].Read;
            const bool worse = before.Differences[i].empty() && !now.Differences[i].empty() && now.Readings[i].Read;
            if (!refused && !worse) continue;
            ++(refused ? refusedNow : worseNow);
            if (refusedNow + worseNow <= 20)
                std::printf("  against %s: %s: %s\n", before.Reader.c_str(), files[i].Row.c_str(),
                            now.Differences[i].c_str());
        }
        std::printf("against %s: %d files it read are refused now, %d it read as PSPP are read otherwise now\n",
                    before.Reader.c_str(), refusedNow, worseNow);
        regressions += refusedNow + worseNow;
    }
    return regressions == 0 ? 0 : 1;
}
