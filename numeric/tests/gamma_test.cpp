#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_gamm.h"
#include "run_error_support.h"

using namespace kv;

namespace {

struct GammaPairOracle {
    int u, v;
    std::vector<long double> values;  // gamma_0..gamma_K without items u and v
};

struct GammaOracle {
    const char* name;
    int K;
    std::vector<long double> eps;                   // count first
    std::vector<long double> all;                   // gamma_0..gamma_K
    std::vector<std::vector<long double>> without;  // [i][r], i = 1..K, r = 0..K-1
    std::vector<GammaPairOracle> pairs;
};

#include "oracles/gamma_exact.inc"
#include "oracles/gamma_psychotools.inc"

const std::vector<const GammaOracle*> AllSets = {&kThree,    &kSpread8,  &kSpread10, &kSpread15,
                                                 &kSpread20, &kSpread30, &kSpread40, &kSpread50,
                                                 &kWide40,   &kWide50};

TParamVector EpsOf(const GammaOracle& o)
{
    TParamVector eps{};
    for (std::size_t i = 0; i < o.eps.size(); ++i) eps[static_cast<std::int64_t>(i)] = o.eps[i];
    return eps;
}

TParamVector EpsOf(std::initializer_list<long double> values)
{
    TParamVector eps{};
    eps[0] = static_cast<long double>(values.size());
    std::int64_t i = 1;
    for (long double v : values) eps[i++] = v;
    return eps;
}

std::unique_ptr<TGammaTable> NewTable() { return std::make_unique<TGammaTable>(); }

long double RelErr(long double got, long double want)
{
    if (want == 0) return std::fabs(got);
    return std::fabs(got / want - 1);
}

// Largest relative error of the first-order entries that every algorithm fills.
long double MaxFirstOrderError(const TGammaTable& t, const GammaOracle& o)
{
    long double worst = 0;
    for (int r = 1; r <= o.K; ++r) worst = std::max(worst, RelErr(t.GX[r][0], o.all[r]));
    for (int i = 1; i <= o.K; ++i)
        for (int r = 0; r <= o.K - 1; ++r) worst = std::max(worst, RelErr(t.GX[r][i], o.without[i][r]));
    return std::isnan(worst) ? 1e30L : worst;
}

}  // namespace

// ---- Agreement with the exact values ------------------------------------------------------------

TEST(GammaOracle, SummationMatchesExactValuesForEverySet)
{
    for (const GammaOracle* o : AllSets) {
        auto t = NewTable();
        ASSERT_TRUE(ComputeGamma(*t, EpsOf(*o), GammaSummationCode, 0)) << o->name;
        EXPECT_EQ(t->K, o->K);
        EXPECT_LT(MaxFirstOrderError(*t, *o), 1e-15L) << o->name;
        EXPECT_EQ(t->GX[0][0], 1.0L) << o->name;
        for (int i = 1; i <= o->K; ++i) EXPECT_EQ(t->GX[o->K][i], 0.0L) << o->name << " item " << i;
    }
}

TEST(GammaOracle, RecursionMatchesExactValuesUpToItsItemLimit)
{
    for (const GammaOracle* o : AllSets) {
        if (o->K > GammaRecursionMaxItems) continue;
        auto t = NewTable();
        ASSERT_TRUE(ComputeGamma(*t, EpsOf(*o), GammaRecursionCode, 0)) << o->name;
        EXPECT_LT(MaxFirstOrderError(*t, *o), 1e-15L) << o->name;
        EXPECT_EQ(t->GX[0][0], MissingValue) << o->name;
        for (int i = 1; i <= o->K; ++i) EXPECT_EQ(t->GX[o->K][i], MissingValue) << o->name;
    }
}

TEST(GammaOracle, SecondOrderSummationMatchesExactPairs)
{
    for (const GammaOracle* o : AllSets) {
        auto t = NewTable();
        ASSERT_TRUE(ComputeGamma(*t, EpsOf(*o), GammaSummation2Code, 0)) << o->name;
        EXPECT_LT(MaxFirstOrderError(*t, *o), 1e-15L) << o->name;
        for (const GammaPairOracle& p : o->pairs)
            for (int r = 0; r <= o->K; ++r)
                EXPECT_LT(RelErr(t->GX2[r][p.u][p.v], p.values[static_cast<std::size_t>(r)]), 1e-15L)
                    << o->name << " r=" << r << " pair " << p.u << "," << p.v;
    }
}

TEST(GammaOracle, SecondOrderTableIsSymmetricAndConsistentWithFirstOrder)
{
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread10), GammaSummation2Code, 0));
    for (int r = 0; r <= 10; ++r)
        for (int u = 0; u <= 10; ++u) {
            EXPECT_EQ(t->GX2[r][u][0], t->GX[r][u]);
            for (int v = 0; v <= 10; ++v) EXPECT_EQ(t->GX2[r][u][v], t->GX2[r][v][u]);
        }
}

TEST(GammaOracle, SummationAgreesWithPsychotools)
{
    ASSERT_EQ(kSpread50.K, 50);
    for (int i = 1; i <= 50; ++i) ASSERT_EQ(kSpread50.eps[static_cast<std::size_t>(i)] * 64, kPsychotoolsNumerators[i - 1]);
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread50), GammaSummationCode, 0));
    for (int r = 0; r <= 50; ++r) EXPECT_LT(RelErr(t->GX[r][0], kPsychotoolsAll[r]), 1e-12L) << r;
    for (int r = 0; r <= 49; ++r) {
        EXPECT_LT(RelErr(t->GX[r][1], kPsychotoolsWithout1[r]), 1e-12L) << r;
        EXPECT_LT(RelErr(t->GX[r][25], kPsychotoolsWithout25[r]), 1e-12L) << r;
        EXPECT_LT(RelErr(t->GX[r][50], kPsychotoolsWithout50[r]), 1e-12L) << r;
    }
}

// ---- The difference algorithm and its accuracy test ----------------------------------------------

TEST(GammaDifference, AcceptedTablesAreAccurateAndSpreadLongTestsAreFlagged)
{
    struct Case { const GammaOracle* set; long double precision; bool accepted; };
    const Case cases[] = {
        {&kThree, 0, true},          {&kSpread8, 1e-15L, true},  {&kSpread10, 1e-15L, true},
        {&kSpread20, 1e-12L, true},  {&kSpread30, 0.01L, true},  {&kSpread50, 0.01L, true},
        {&kSpread50, 1e-12L, false}, {&kWide40, 0.01L, false},   {&kWide50, 0.01L, false},
        {&kWide50, 0.5L, false},
    };
    for (const Case& c : cases) {
        auto t = NewTable();
        const bool ok = ComputeGamma(*t, EpsOf(*c.set), GammaDifferenceCode, c.precision);
        EXPECT_EQ(ok, c.accepted) << c.set->name << " precision " << static_cast<double>(c.precision);
        if (ok) EXPECT_LT(MaxFirstOrderError(*t, *c.set), std::max(c.precision, 1e-14L)) << c.set->name;
        else
            EXPECT_GT(MaxFirstOrderError(*t, *c.set), 1e-12L) << c.set->name;
    }
}

TEST(GammaDifference, UpwardValueFarAboveTheDownwardOneIsNotAccurate)
{
    // With difficulties from -5 to 5 the two passes disagree by a factor of about four in the
    // middle, the upward value being the larger one.
    auto t = NewTable();
    t->K = kWide40.K;
    ClearGammaTable(*t);
    const long double a = GammaDifference(*t, EpsOf(kWide40));
    EXPECT_GT(a, 1.0L);
    EXPECT_GT(t->GX[21][0], 0.0L);
    EXPECT_GT(MaxFirstOrderError(*t, kWide40), 0.1L);
    EXPECT_FALSE(ComputeGamma(*t, EpsOf(kWide40), GammaDifferenceCode, 0.01L));
}

TEST(GammaDifference, AutomaticCodeFallsBackToSummationWhenInaccurate)
{
    for (const GammaOracle* o : {&kWide40, &kWide50, &kSpread50}) {
        auto automatic = NewTable();
        auto summation = NewTable();
        ASSERT_TRUE(ComputeGamma(*automatic, EpsOf(*o), GammaAuto, 1e-12L)) << o->name;
        ASSERT_TRUE(ComputeGamma(*summation, EpsOf(*o), GammaSummationCode, 0)) << o->name;
        for (int r = 0; r <= o->K; ++r)
            for (int i = 0; i <= o->K; ++i) ASSERT_EQ(automatic->GX[r][i], summation->GX[r][i]) << o->name;
    }
    // Accurate enough: the difference results stay, with their missing corners.
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread10), GammaAuto, 0.01L));
    EXPECT_EQ(t->GX[0][0], MissingValue);
    EXPECT_LT(MaxFirstOrderError(*t, kSpread10), 1e-15L);
}

TEST(GammaDifference, SmallItemCounts)
{
    const long double e = std::exp(1.0L);
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({e}), GammaDifferenceCode, 0));
    EXPECT_EQ(t->GX[1][0], e);
    EXPECT_EQ(t->GX[0][1], 1.0L);
    EXPECT_EQ(t->GX[0][0], MissingValue);
    EXPECT_EQ(t->GX[1][1], MissingValue);
    EXPECT_EQ(GammaDifference(*t, EpsOf({e})), 0.0L);

    ASSERT_TRUE(ComputeGamma(*t, EpsOf({0.7L, 1.9L}), GammaDifferenceCode, 0.01L));
    EXPECT_EQ(t->GX[1][0], 0.7L + 1.9L);
    EXPECT_EQ(t->GX[2][0], 0.7L * 1.9L);
    EXPECT_EQ(t->GX[1][1], 1.9L);
    EXPECT_EQ(t->GX[1][2], 0.7L);

    ASSERT_TRUE(ComputeGamma(*t, EpsOf({1, 2, 3}), GammaDifferenceCode, 0));
    EXPECT_EQ(t->GX[1][0], 6.0L);
    EXPECT_EQ(t->GX[2][0], 11.0L);
    EXPECT_EQ(t->GX[3][0], 6.0L);
    EXPECT_EQ(t->GX[1][2], 4.0L);
    EXPECT_EQ(t->GX[2][2], 3.0L);
}

TEST(GammaDifference, NoItems)
{
    auto t = NewTable();
    EXPECT_FALSE(ComputeGamma(*t, EpsOf({}), GammaDifferenceCode, 0.01L));
    EXPECT_EQ(t->GX[0][0], MissingValue);
    EXPECT_TRUE(ComputeGamma(*t, EpsOf({}), GammaAuto, 0.01L));
    EXPECT_EQ(t->GX[0][0], 1.0L);
}

TEST(GammaDifference, ZeroOrOverflowingParametersGiveNoTableInsteadOfInfinities)
{
    for (const TParamVector& eps : {EpsOf({1, 0, 3, 2}), EpsOf({1e1000L, 1e1000L, 1e1000L, 1e1000L, 1e1000L})}) {
        auto t = NewTable();
        EXPECT_FALSE(ComputeGamma(*t, eps, GammaDifferenceCode, 0.5L));
        const int K = t->K;
        for (int r = 0; r <= K; ++r)
            for (int i = 0; i <= K; ++i) EXPECT_EQ(t->GX[r][i], MissingValue);
    }
    // The automatic code answers a zero parameter by summation, where its products vanish.
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({1, 0, 3, 2}), GammaAuto, 0.01L));
    const long double expected[] = {1, 6, 11, 6, 0};  // the items 1, 3, 2
    for (int r = 0; r <= 4; ++r) EXPECT_EQ(t->GX[r][0], expected[r]) << r;
    EXPECT_EQ(t->GX[2][2], 11.0L);
}

// ---- The difference scheme gives the plain passes' numbers --------------------------------------

namespace {

// The parameter sets on which a faster form must give the plain form's numbers to the last bit:
// every oracle set and the smallest item counts.
std::vector<TParamVector> LastBitInputs()
{
    std::vector<TParamVector> inputs;
    for (const GammaOracle* o : AllSets) inputs.push_back(EpsOf(*o));
    inputs.push_back(EpsOf({0.3L}));
    inputs.push_back(EpsOf({0.3L, 7.1L}));
    inputs.push_back(EpsOf({0.3L, 7.1L, 1.0L / 3}));
    return inputs;
}

struct PlainDifferenceResult {
    long double disagreement = 1;
    std::vector<long double> g;               // g[r], r = 1..K
    std::vector<std::vector<long double>> h;  // h[s][i], s = 0..K-1, i = 1..K
};

// Both passes written plainly: upward g_r = sum_i eps_i h_{r-1,i} / r with h_{r-1,i} = g_{r-1} -
// eps_i h_{r-2,i} up to the middle; downward from the full products, h_{s-1,i} = (g_s - h_{s,i}) /
// eps_i with g_s = sum_i h_{s,i} / (K - s). No result when a value is not finite or a parameter is 0.
PlainDifferenceResult PlainDifference(const TParamVector& eps, int K)
{
    PlainDifferenceResult out;
    const int m = K / 2;
    const auto n = static_cast<std::size_t>(K + 2);
    std::vector<long double> g(n, 0.0L);
    std::vector<std::vector<long double>> h(n, std::vector<long double>(n, 0.0L));
    auto H = [&](int s, int i) -> long double& { return h[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)]; };
    auto G = [&](int r) -> long double& { return g[static_cast<std::size_t>(r)]; };
    for (int i = 1; i <= K; ++i) G(1) += eps[i];
    for (int i = 1; i <= K; ++i) H(0, i) = 1;
    for (int r = 2; r <= m + 1; ++r) {
        long double acc = 0;
        for (int i = 1; i <= K; ++i) {
            H(r - 1, i) = G(r - 1) - eps[i] * H(r - 2, i);
            acc += eps[i] * H(r - 1, i);
        }
        G(r) = acc / r;
    }
    const long double up = G(m + 1);
    long double product = 1;
    for (int i = 1; i <= K; ++i) product *= eps[i];
    G(K) = product;
    for (int i = 1; i <= K; ++i) {
        long double without = 1;
        for (int j = 1; j <= K; ++j)
            if (j != i) without *= eps[j];
        H(K - 1, i) = without;
    }
    bool faulted = false;
    for (int s = K - 1; s >= m + 1; --s) {
        long double acc = 0;
        for (int i = 1; i <= K; ++i) acc += H(s, i);
        G(s) = acc / (K - s);
        for (int i = 1; i <= K; ++i) {
            faulted = faulted || eps[i] == 0;
            H(s - 1, i) = eps[i] == 0 ? 0 : (G(s) - H(s, i)) / eps[i];
        }
    }
    const long double down = G(m + 1);
    for (int r = 1; r <= K; ++r) faulted = faulted || !std::isfinite(G(r));
    for (int s = 0; s <= K - 1; ++s)
        for (int i = 1; i <= K; ++i) faulted = faulted || !std::isfinite(H(s, i));
    if (faulted || !std::isfinite(up)) return out;
    out.disagreement = down == 0 ? 1.0L : std::fabs(1 - up / down);
    for (int r = 1; r <= K; ++r)
        if (G(r) < 0) out.disagreement = 1;
    out.g = g;
    out.h = h;
    return out;
}

}  // namespace

// The passes read plain rows, share the prefix of the products and test finiteness on the stored
// bits; every value and the disagreement must stay those of the plain passes, and a zero or
// overflowing parameter must still leave the table untouched.
TEST(GammaDifference, SameNumbersAsThePlainPassesToTheLastBit)
{
    std::vector<TParamVector> inputs = LastBitInputs();
    inputs.push_back(EpsOf({2, 0.5L, 0.125L, 4, 1}));
    inputs.push_back(EpsOf({2, 0, 0.125L, 4, 1}));
    inputs.push_back(EpsOf({1e1000L, 1e1000L, 1e1000L, 1e1000L, 1e1000L}));
    // Overflow and underflow in one pass only: the full products, the upper rows, the lower rows.
    inputs.push_back(EpsOf({1e2000L, 1e2000L, 1e2000L, 1, 1}));
    inputs.push_back(EpsOf({1e1300L, 1e1300L, 1e1300L, 1e1300L}));
    inputs.push_back(EpsOf({1e-2000L, 1e-2000L, 1e-2000L, 1, 1, 1}));
    inputs.push_back(EpsOf({1e-1500L, 3, 1e1500L, 0.5L, 1e-1500L, 2, 1e1500L}));
    // Parameters a double cannot hold exactly: beyond its range, among its subnormals, a negative zero.
    inputs.push_back(EpsOf({1e-310L, 2, 0.5L, 1.25L}));
    inputs.push_back(EpsOf({-0.0L, 2, 0.5L}));
    inputs.push_back(EpsOf({-0.0L, 2}));
    // Parameters a double holds, rows it does not: beyond its range, below it, negative.
    // Rows leave 2^-600..2^600 part way through a run (1e±30 = 2^±100), and parameters lie at and
    // beyond 2^±128: the rows between the steps are kept as pairs of doubles only inside those bounds.
    for (long double e : {1e30L, 1e-30L, 0x1p127L, 0x1p128L, 0x1p-128L, 0x1p-129L, 0x1p15L, 0x1p-15L}) {
        TParamVector same{};
        same[0] = 40;
        for (int i = 1; i <= 40; ++i) same[i] = e * (1 + i / 64.0L);
        inputs.push_back(same);
    }
    inputs.push_back(EpsOf({-1.5L, 2.25L, 0.1L, -0.7L, 3, 1e-3L}));
    for (int K : {12, 50}) {
        TParamVector wide{};
        wide[0] = K;
        for (int i = 1; i <= K; ++i) wide[i] = std::pow(10.0L, -400.0L + 800.0L * (i - 1) / (K - 1));
        inputs.push_back(wide);
    }
    for (const TParamVector& eps : inputs) {
        const int K = static_cast<int>(eps[0]);
        const PlainDifferenceResult plain = PlainDifference(eps, K);
        auto t = NewTable();
        t->K = K;
        ClearGammaTable(*t);
        EXPECT_EQ(GammaDifference(*t, eps), plain.disagreement) << "K=" << K;
        if (plain.g.empty()) {
            for (int r = 0; r <= K; ++r)
                for (int i = 0; i <= K; ++i) ASSERT_EQ(t->GX[r][i], MissingValue) << "K=" << K;
            continue;
        }
        for (int r = 1; r <= K; ++r) ASSERT_EQ(t->GX[r][0], plain.g[static_cast<std::size_t>(r)]) << "K=" << K << " r=" << r;
        for (int s = 0; s <= K - 1; ++s)
            for (int i = 1; i <= K; ++i)
                ASSERT_EQ(t->GX[s][i], plain.h[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)])
                    << "K=" << K << " s=" << s << " i=" << i;
    }
}

// The default code builds the rows in the table itself: every entry must be the plain passes' value
// or the missing marker, whatever the table held before.
TEST(GammaDifference, InPlaceTableHoldsThePlainValuesAndNothingLeftOver)
{
    std::vector<TParamVector> inputs = LastBitInputs();
    inputs.push_back(EpsOf({2, 0, 0.125L, 4, 1}));
    inputs.push_back(EpsOf({1e2000L, 1e2000L, 1e2000L, 1, 1}));
    inputs.push_back(EpsOf({-1.5L, 2.25L, 0.1L, -0.7L, 3, 1e-3L}));
    auto t = NewTable();
    for (const TParamVector& eps : inputs) {
        const int K = static_cast<int>(eps[0]);
        const PlainDifferenceResult plain = PlainDifference(eps, K);
        for (int r = 0; r <= 50; ++r)
            for (int i = 0; i <= 50; ++i) t->GX[r][i] = 7.25L;
        ComputeGamma(*t, eps, GammaDifferenceCode, 1e30L);
        for (int r = 0; r <= K; ++r)
            for (int i = 0; i <= K; ++i) {
                long double want = MissingValue;
                if (!plain.g.empty() && i == 0 && r > 0) want = plain.g[static_cast<std::size_t>(r)];
                if (!plain.g.empty() && i > 0 && r < K)
                    want = plain.h[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
                ASSERT_EQ(t->GX[r][i], want) << "K=" << K << " r=" << r << " i=" << i;
            }
    }
}

// ---- Summation: the shared and fused rows give the plain scheme's numbers ----------------------

namespace {

// The triangular scheme run by run, column by column, with items u and v (0 = none) set to zero.
std::vector<long double> PlainScheme(const TParamVector& eps, int K, int u, int v)
{
    std::vector<std::vector<long double>> W(static_cast<std::size_t>(K + 1),
                                            std::vector<long double>(static_cast<std::size_t>(K + 1), 0.0L));
    auto at = [&](int a, int b) -> long double& { return W[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; };
    for (int b = 1; b <= K; ++b) at(0, b) = eps[b];
    if (u > 0) at(0, u) = 0;
    if (v > 0) at(0, v) = 0;
    for (int a = 0; a <= K; ++a) at(a, 0) = 1;
    for (int p = 1; p <= K; ++p) at(p, p) = at(p - 1, p - 1) * at(0, p);
    for (int p = 2; p <= K; ++p) at(p, 1) = at(p - 1, 1) + at(0, p);
    for (int r = 2; r <= K - 1; ++r)
        for (int n = r + 1; n <= K; ++n) at(n, r) = at(0, n) * at(n - 1, r - 1) + at(n - 1, r);
    return W[static_cast<std::size_t>(K)];
}

}  // namespace

TEST(GammaSummation, SameNumbersAsThePlainSchemeToTheLastBit)
{
    std::vector<TParamVector> inputs = LastBitInputs();
    inputs.push_back(EpsOf({2, 0, 0.125L, 5.5L, 0}));
    inputs.push_back(EpsOf({-1.5L, 2.25L, 0.1L, -0.7L, 3, 1e-3L}));
    // Rows the fast reader cannot rebuild, so that a run falls back to plain loads, alone or beside
    // runs that need no fallback: negative zeros, rows beyond a double's range above and below,
    // negative rows, and subnormal parameters.
    inputs.push_back(EpsOf({-0.0L, 2, 0.5L, 3}));
    inputs.push_back(EpsOf({2, -0.0L, 0.5L, 0, 1.5L, -0.0L, 3}));
    inputs.push_back(EpsOf({1e-310L, 2, 0.5L, 1.25L}));
    inputs.push_back(EpsOf({-2, -0.5L, -3, -1.25L, -7, -0.1L, -1}));
    inputs.push_back(EpsOf({1e-1500L, 3, 1e1500L, 0.5L, 1e-1500L, 2, 1e1500L}));
    // Rows leave 2^-600..2^600 part way through a run (1e±30 = 2^±100), and parameters lie at and
    // beyond 2^±128: the rows between the steps are kept as pairs of doubles only inside those bounds.
    for (long double e : {1e30L, 1e-30L, 0x1p127L, 0x1p128L, 0x1p-128L, 0x1p-129L, 0x1p15L, 0x1p-15L}) {
        TParamVector same{};
        same[0] = 40;
        for (int i = 1; i <= 40; ++i) same[i] = e * (1 + i / 64.0L);
        inputs.push_back(same);
    }
    // The shared rows stay within those bounds, but the rows without the first item fall below
    // them: those runs alone are made again the plain way.
    inputs.push_back(EpsOf({0x1p120L, 0x1p-118L, 0x1.1p-118L, 0x1.2p-118L, 0x1.3p-118L, 0x1.4p-118L, 0x1.5p-118L,
                            0x1.6p-118L}));
    for (auto [K, decades] : {std::pair{12, 400.0L}, std::pair{50, 80.0L}, std::pair{9, 1200.0L}}) {
        TParamVector wide{};
        wide[0] = K;
        for (int i = 1; i <= K; ++i) wide[i] = std::pow(10.0L, decades * (2.0L * (i - 1) / (K - 1) - 1));
        inputs.push_back(wide);
    }
    for (const TParamVector& eps : inputs) {
        const int K = static_cast<int>(eps[0]);
        auto t = NewTable();
        ASSERT_TRUE(ComputeGamma(*t, eps, K <= 12 ? GammaSummation2Code : GammaSummationCode, 0));
        for (int v = 0; v <= K; ++v) {
            const std::vector<long double> plain = PlainScheme(eps, K, 0, v);
            for (int r = 0; r <= K; ++r)
                ASSERT_EQ(t->GX[r][v], plain[static_cast<std::size_t>(r)]) << "K=" << K << " v=" << v << " r=" << r;
        }
        if (K > 12) continue;
        for (int u = 0; u <= K; ++u)
            for (int v = 0; v <= K; ++v) {
                const std::vector<long double> plain = PlainScheme(eps, K, u, v);
                for (int r = 0; r <= K; ++r)
                    ASSERT_EQ(t->GX2[r][u][v], plain[static_cast<std::size_t>(r)])
                        << "K=" << K << " u=" << u << " v=" << v << " r=" << r;
            }
    }
}

// ---- Summation, second order and enumeration: small cases ----------------------------------------

TEST(GammaSummation, ThreeItemsAndZeroParameters)
{
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({1, 2, 3}), GammaSummation2Code, 0));
    const long double all[] = {1, 6, 11, 6};
    const long double without2[] = {1, 4, 3, 0};
    for (int r = 0; r <= 3; ++r) {
        EXPECT_EQ(t->GX[r][0], all[r]);
        EXPECT_EQ(t->GX[r][2], without2[r]);
    }
    EXPECT_EQ(t->GX2[1][1][3], 2.0L);
    EXPECT_EQ(t->GX2[1][3][1], 2.0L);
    EXPECT_EQ(t->GX2[1][2][2], 4.0L);

    // A zero parameter is allowed: its products vanish in every scheme.
    for (std::int32_t code : {GammaSummationCode, GammaSummation2Code, GammaRecursionCode}) {
        ASSERT_TRUE(ComputeGamma(*t, EpsOf({2, 0, 5}), code, 0)) << code;
        EXPECT_EQ(t->GX[1][0], 7.0L) << code;
        EXPECT_EQ(t->GX[2][0], 10.0L) << code;
        EXPECT_EQ(t->GX[3][0], 0.0L) << code;
        EXPECT_EQ(t->GX[1][2], 7.0L) << code;
        EXPECT_EQ(t->GX[1][1], 5.0L) << code;
    }
}

TEST(GammaSummation, NoItems)
{
    auto t = NewTable();
    t->GX[1][1] = 42;
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({}), GammaSummation2Code, 0));
    EXPECT_EQ(t->GX[0][0], 1.0L);
    EXPECT_EQ(t->GX2[0][0][0], 1.0L);
    EXPECT_EQ(t->GX[1][1], 42.0L);  // beyond K: not touched
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({}), GammaRecursionCode, 0));
    EXPECT_EQ(t->GX[0][0], MissingValue);
}

TEST(GammaSummation, OverflowIsARunErrorNotAnInfiniteTable)
{
    std::vector<long double> huge(50, 1e200L);
    TParamVector eps{};
    eps[0] = 50;
    for (int i = 1; i <= 50; ++i) eps[i] = huge[static_cast<std::size_t>(i - 1)];
    auto t = NewTable();
    EXPECT_EQ(KindOf([&] { ComputeGamma(*t, eps, GammaSummationCode, 0); }), RunErrorKind::FloatOverflow);
}

TEST(GammaRecursion, AboveItsLimitSummationAnswersWithAWarning)
{
    auto t = NewTable();
    auto reference = NewTable();
    MemoryTextPane listing;
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread50), GammaRecursionCode, 0, &listing));
    ASSERT_TRUE(ComputeGamma(*reference, EpsOf(kSpread50), GammaSummationCode, 0));
    for (int r = 0; r <= 50; ++r)
        for (int i = 0; i <= 50; ++i) ASSERT_EQ(t->GX[r][i], reference->GX[r][i]);
    ASSERT_EQ(listing.LineCount(), 1);
    EXPECT_EQ(listing.Line(0),
              "    ** WARNING: Recursion for the elementary symmetric functions is limited to 20 items "
              "(50 items): summation used instead.");
    // Without a listing the same table comes back; the enumeration itself refuses.
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread30), GammaRecursionCode, 0));
    EXPECT_LT(MaxFirstOrderError(*t, kSpread30), 1e-15L);
    t->K = 21;
    EXPECT_EQ(KindOf([&] { GammaRecursion(*t, EpsOf(kSpread30)); }), RunErrorKind::Internal);
}

// ---- Dispatcher ----------------------------------------------------------------------------------

TEST(ComputeGammaDispatch, UnknownCodesClearTheTableAndFail)
{
    for (std::int32_t code : {5, -1, 99}) {
        auto t = NewTable();
        ASSERT_TRUE(ComputeGamma(*t, EpsOf({1, 2, 3}), GammaSummation2Code, 0));
        EXPECT_FALSE(ComputeGamma(*t, EpsOf({1, 2}), code, 0.01L)) << code;
        EXPECT_EQ(t->K, 2);
        for (int r = 0; r <= 2; ++r)
            for (int i = 0; i <= 2; ++i) {
                EXPECT_EQ(t->GX[r][i], MissingValue);
                for (int j = 0; j <= 2; ++j) EXPECT_EQ(t->GX2[r][i][j], MissingValue);
            }
        EXPECT_EQ(t->GX[3][0], 6.0L);       // beyond K: left as it was
        EXPECT_EQ(t->GX2[3][0][0], 6.0L);
    }
}

TEST(ComputeGammaDispatch, ItemCountOutsideTheTableIsARunError)
{
    auto t = NewTable();
    TParamVector eps{};
    eps[0] = 51;
    EXPECT_EQ(KindOf([&] { ComputeGamma(*t, eps, GammaSummationCode, 0); }), RunErrorKind::RangeCheck);
    eps[0] = -1;
    EXPECT_EQ(KindOf([&] { ComputeGamma(*t, eps, GammaSummationCode, 0); }), RunErrorKind::RangeCheck);
    eps[0] = 3.9L;  // cut to 3
    eps[1] = 1, eps[2] = 2, eps[3] = 3, eps[4] = 100;
    ASSERT_TRUE(ComputeGamma(*t, eps, GammaSummationCode, 0));
    EXPECT_EQ(t->K, 3);
    EXPECT_EQ(t->GX[3][0], 6.0L);
}

TEST(ComputeGammaDispatch, SecondOrderEntriesReadAsClearedAfterEveryFirstOrderCall)
{
    // Whatever ran before, a call without the second-order table leaves GX2[0..K]^3 missing.
    auto t = NewTable();
    t->GX2[0][0][0] = 5;  // a fresh table may hold anything
    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread8), GammaSummationCode, 0));
    EXPECT_EQ(t->GX2[0][0][0], MissingValue);

    ASSERT_TRUE(ComputeGamma(*t, EpsOf(kSpread10), GammaSummation2Code, 0));
    EXPECT_NE(t->GX2[5][3][7], MissingValue);
    const std::vector<std::pair<const GammaOracle*, std::int32_t>> sequence = {
        {&kThree, GammaSummationCode}, {&kSpread8, GammaDifferenceCode}, {&kSpread10, GammaAuto},
        {&kThree, GammaRecursionCode}, {&kSpread15, GammaSummationCode}};
    for (const auto& [set, code] : sequence) {
        ComputeGamma(*t, EpsOf(*set), code, 0.01L);
        for (int r = 0; r <= set->K; ++r)
            for (int i = 0; i <= set->K; ++i)
                for (int j = 0; j <= set->K; ++j)
                    ASSERT_EQ(t->GX2[r][i][j], MissingValue) << set->name << " code " << code;
    }
    // An explicit clear after the tables were written by hand clears again.
    t->GX2[1][2][3] = 7;
    t->Gx2MissingSide = -1;
    ClearGammaTable(*t);
    EXPECT_EQ(t->GX2[1][2][3], MissingValue);
}

// ---- Listing -------------------------------------------------------------------------------------

TEST(ListGammaTable, LayoutOfATwoItemTable)
{
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({1.5L, 2}), GammaSummationCode, 0));
    MemoryTextPane memo;
    memo.Append("before");
    ListGammaTable(*t, memo);
    ASSERT_EQ(memo.LineCount(), 1 + 33);
    const auto& L = memo.Lines();
    const std::string header = "                    0          1          2 ";
    const std::string rule = "           ---------- ---------- ---------- ";
    EXPECT_EQ(L[1], "");
    EXPECT_EQ(L[2], header);
    EXPECT_EQ(L[3], rule);
    EXPECT_EQ(L[4], "   GX   0:      1.000      1.000      1.000 ");
    EXPECT_EQ(L[5], "   GX   1:      3.500      2.000      1.500 ");
    EXPECT_EQ(L[6], "   GX   2:      3.000      0.000      0.000 ");
    EXPECT_EQ(L[7], rule);
    EXPECT_EQ(L[8], "");
    EXPECT_EQ(L[9], "");
    EXPECT_EQ(L[10], "j=0");
    EXPECT_EQ(L[11], header);
    EXPECT_EQ(L[13], "   GX   0:          .          .          . ");
    EXPECT_EQ(L[17], "");
    EXPECT_EQ(L[18], "j=1");
    EXPECT_EQ(L[26], "j=2");
    EXPECT_EQ(L[33], "");
    for (int n : {2, 3, 4, 5, 6, 7, 11, 12, 13, 16, 27, 32}) EXPECT_EQ(L[static_cast<std::size_t>(n)].size(), 44u) << n;
}

TEST(ListGammaTable, SecondOrderBlocksShowTheComputedPairs)
{
    auto t = NewTable();
    ASSERT_TRUE(ComputeGamma(*t, EpsOf({1, 2, 3}), GammaSummation2Code, 0));
    MemoryTextPane memo;
    ListGammaTable(*t, memo);
    // Block j = 3 starts after 1 + 1 + 1 + 4 + 1 + 2 lines and three blocks of 1 + 1 + 1 + 4 + 1 + 1.
    const auto& L = memo.Lines();
    ASSERT_EQ(L[10 + 3 * 9], "j=3");
    EXPECT_EQ(L[10 + 3 * 9 + 4], "   GX   1:      3.000      2.000      1.000      3.000 ");
}
