// kv_sav_campaign: the mutation campaign of the SPSS read path with other seeds and more mutants
// than the test suite runs (SpssMutations in data/tests). Not part of the suite: build it with
//   cmake --build build/plain --target kv_sav_campaign
// and run, for instance in the sanitizer build,
//   build/sanitize/data/kv_sav_campaign [first seed] [number of seeds] [mutants per source]
// (defaults 1, 20, 2000). PSPP must be on the PATH: it writes the sources. Every fault found is
// printed with its seed, source and mutant (a sanitizer report of the reader counts as one); the
// exit code is 1 when there was any.
#include <cstdio>
#include <cstdlib>

#include "spss_mutation.h"
#include "spssio.h"

int main(int argc, char** argv)
{
    using namespace kv::spsstest;
    // A sanitizer report of a reader (of the sanitizer build) is a fault, also where the reader
    // goes on after it.
    SendReaderReportsToFolder();
    kv::spssSetReaderPath(KV_SAV_READER_PATH);
    const std::uint64_t firstSeed = CommandNumber(argc, argv, 1, 1);
    const std::uint64_t seeds = CommandNumber(argc, argv, 2, 20);
    const auto mutants = static_cast<int>(CommandNumber(argc, argv, 3, 2000));
    const TempDir dir;
    const std::vector<TMutationSource> sources = MakeMutationSources(dir);
    if (sources.empty()) {
        std::fprintf(stderr, "PSPP could not write the sources, or they could not be read\n");
        return 2;
    }
    std::size_t faults = 0;
    for (std::uint64_t seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        const TCampaignResult r = RunMutationCampaign(sources, seed, mutants, dir, 30.0);
        std::printf("seed %llu: %d mutants, %d read, %d refused, %zu faults\n",
                    static_cast<unsigned long long>(seed), r.Mutants, r.Read, r.Refused, r.Faults.size());
        for (const std::string& f : r.Faults) std::printf("  %s\n", f.c_str());
        std::fflush(stdout);
        faults += r.Faults.size();
    }
    return faults == 0 ? 0 : 1;
}
