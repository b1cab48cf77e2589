// Structure-aware mutants of PSPP-written files, read through the component: each is refused
// with a message or read soundly, with every value the mutation did not touch as it was. The
// campaign tool (data/campaign) runs the same with other seeds and more mutants.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "spss_mutation.h"
#include "spss_test_support.h"

namespace kv {
namespace {

using namespace spsstest;

TEST(SpssMutations, MutantsAreRefusedOrReadWithTheUntouchedValues)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::vector<TMutationSource> sources = MakeMutationSources(dir);
    ASSERT_EQ(sources.size(), 3u);
    ASSERT_EQ(sources[1].Layout.CaseEnds.size(), 18u);  // the compressed cases were found
    const std::size_t fdsBefore = OpenDescriptorCount();
    const TCampaignResult r = RunMutationCampaign(sources, 20240611, 700, dir, 30.0);
    EXPECT_EQ(r.Mutants, 2100);
    for (std::size_t i = 0; i < r.Faults.size() && i < 20; ++i) ADD_FAILURE() << r.Faults[i];
    EXPECT_EQ(r.Faults.size(), 0u);
    // Both ways are taken often: the checks of values reach the cases.
    EXPECT_GT(r.Read, 700);
    EXPECT_GT(r.Refused, 300);
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
}

// The checks themselves find a value under the wrong variable and a cell that does not read as
// its bytes say.
TEST(SpssMutations, TheChecksFindWrongValues)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::vector<TMutationSource> sources = MakeMutationSources(dir);
    ASSERT_EQ(sources.size(), 3u);
    const TMutationSource& plain = sources[0];

    TMutant text;
    text.Bytes = plain.Bytes;
    text.Class = TMutationClass::Text;
    TComponentRead swapped = plain.Original;
    for (auto& row : swapped.Numbers) std::swap(row[0], row[3]);
    EXPECT_TRUE(CheckMutantRead(plain, text, plain.Original).empty());
    EXPECT_FALSE(CheckMutantRead(plain, text, swapped).empty());

    // The first number of case 2 set to 7.5 in the file, but read as before.
    TMutant data;
    data.Bytes = plain.Bytes;
    data.Class = TMutationClass::Data;
    const std::size_t cell = plain.Layout.DataStart + 2 * static_cast<std::size_t>(plain.Layout.CaseSlots) * 8;
    const double value = 7.5;
    std::memcpy(data.Bytes.data() + cell, &value, 8);
    for (std::size_t j = 0; j < 8; ++j) data.Offsets.push_back(cell + j);
    EXPECT_FALSE(CheckMutantRead(plain, data, plain.Original).empty());
    TComponentRead changed = plain.Original;
    changed.Numbers[2][0] = 7.5;
    EXPECT_TRUE(CheckMutantRead(plain, data, changed).empty());

    TComponentRead silent;
    silent.Refused = true;
    silent.Message = "SPSS File Mode Error: ";
    EXPECT_FALSE(CheckMutantRead(plain, data, silent).empty());
}

}  // namespace
}  // namespace kv
