#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kv_random.h"
#include "rm_chisample.h"
#include "rm_vector.h"

using namespace kv;

namespace {

class ChiSample_ : public ::testing::Test {
protected:
    std::unique_ptr<TRMData> d = std::make_unique<TRMData>();
    void SetUp() override { ClearAnalysisResults(*d); }
};

TEST_F(ChiSample_, ReproducesTheGoldenValuesOfASeed)
{
    SetRandSeed(12345u);
    ASSERT_TRUE(SimulateChiSquareSample(*d, 3, 4));
    // oracles/chisample.py
    const double golden[] = {2.7887464042148027, 0.6125388524192393, 3.3381581472041875, 1.3369869688351381};
    EXPECT_EQ(d->McChiSquare[0], 4.0L);
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(static_cast<double>(d->McChiSquare[j]), golden[j - 1], 1e-12) << j;
    EXPECT_EQ(GetRandSeed(), 280241803u);  // the draws, rejections included, end where the script's end
}

TEST_F(ChiSample_, MeanAndVarianceFollowTheDegreesOfFreedom)
{
    SetRandSeed(20261212u);
    for (const std::int32_t df : {1, 4, 12}) {
        ASSERT_TRUE(SimulateChiSquareSample(*d, df, 5000));
        const TExtVector sample(d->McChiSquare.data(), 5001);
        // Standard errors with 5000 values: mean sqrt(2 df / 5000), variance below 0.3 df.
        EXPECT_NEAR(static_cast<double>(Mean(sample)), df, 4 * std::sqrt(2.0 * df / 5000)) << df;
        EXPECT_NEAR(static_cast<double>(Variance(sample)), 2.0 * df, 1.2 * df) << df;
    }
}

TEST_F(ChiSample_, EdgesOfTheArguments)
{
    SetRandSeed(7u);
    ASSERT_TRUE(SimulateChiSquareSample(*d, 2, 10));
    const long double tenth = d->McChiSquare[10];

    // A shorter sample keeps the older values above it.
    ASSERT_TRUE(SimulateChiSquareSample(*d, 2, 3));
    EXPECT_EQ(d->McChiSquare[0], 3.0L);
    EXPECT_EQ(d->McChiSquare[10], tenth);

    // No values: only the count, and no draw.
    const std::uint32_t seed = GetRandSeed();
    ASSERT_TRUE(SimulateChiSquareSample(*d, 2, 0));
    EXPECT_EQ(d->McChiSquare[0], 0.0L);
    EXPECT_GT(d->McChiSquare[1], 0.0L);  // left from before
    EXPECT_EQ(GetRandSeed(), seed);

    // No degrees of freedom: the sample is missing, nothing is drawn.
    EXPECT_FALSE(SimulateChiSquareSample(*d, 0, 4));
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(d->McChiSquare[j], MissingValue) << j;
    EXPECT_EQ(d->McChiSquare[10], tenth);
    EXPECT_EQ(GetRandSeed(), seed);

    // Beyond the store: refused before anything is written.
    EXPECT_FALSE(SimulateChiSquareSample(*d, 2, 200001));
    EXPECT_FALSE(SimulateChiSquareSample(*d, 2, -1));
    EXPECT_EQ(d->McChiSquare[0], MissingValue);
    EXPECT_EQ(d->McChiSquare[10], tenth);
    EXPECT_EQ(GetRandSeed(), seed);
}

}  // namespace
