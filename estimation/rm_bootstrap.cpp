#include "rm_bootstrap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "kv_random.h"
#include "rm_format.h"

namespace kv {

TBootstrapEnvironment BootstrapEnvironment;

namespace {

constexpr std::int32_t MaxSamples = 200000;
constexpr long double LowAbility = -15.0L;  // ability of a row with score 0 under free marginals
constexpr long double HighAbility = 15.0L;  // and of a row with all items solved

// The six data sets of a sample in the order of the file's columns.
constexpr std::int32_t SetCount = 6;
constexpr TBootMethod SetMethod[SetCount] = {TBootMethod::Fixed, TBootMethod::Fixed, TBootMethod::Free,
                                             TBootMethod::Free,  TBootMethod::Normal, TBootMethod::Normal};
constexpr bool SetH1[SetCount] = {false, true, false, true, false, true};

using TSampleStats = std::array<long double, SetCount>;
using TSlotTable = CheckedArray<CheckedArray<CheckedArray<long double, 0, 50>, 0, 50>, 0, 2>;  // [slot][i][r]

// Symmetric functions of the items i..k (the remaining items of a row under fixed marginals).
void RemainingGamma(TGammaTable& work, const TParamVector& eps, std::int32_t k, std::int32_t i)
{
    TParamVector rest{};
    rest[0] = k - i + 1;
    for (std::int32_t j = i; j <= k; ++j) rest[j - i + 1] = eps[j];
    ComputeGamma(work, rest, GammaSummationCode, 0.0001L);
}

// Probability that item i is solved when r of the remaining items i..k are, given their table.
long double RemainingProbability(const TGammaTable& work, long double eps, std::int32_t r)
{
    return CheckFinite(eps * work.GX[r - 1][1] / work.GX[r][0]);
}

long double LogisticProbability(long double sigma, long double ability)
{
    return 1 / (1 + std::exp(sigma - ability));
}

// A score without a person estimate in a slot has no probability; a row that needs one is a run
// error rather than a silent 0.
long double FreeProbability(long double sigma, long double ability)
{
    if (ability == MissingValue) return std::numeric_limits<long double>::quiet_NaN();
    return LogisticProbability(sigma, ability);
}

// The values of one item (in one slot) that the normal-abilities method reads, also in double
// precision.
struct TNormalItem {
    long double Sigma = 0;
    double SigmaD = 0;
    double Margin = 0;  // the part of the decision margin that does not depend on the ability
};

// The seeds of one response of the normal-abilities method: the pair that the polar method
// accepted and the one of the uniform number.
struct TNormalDraw {
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t c;
};

TNormalDraw DrawNormalResponse(std::uint32_t& seed)
{
    TNormalDraw draw{};
    do {
        draw.a = seed = StepRandSeed(seed);
        draw.b = seed = StepRandSeed(seed);
    } while (!PolarAccepts(draw.a, draw.b));
    draw.c = seed = StepRandSeed(seed);
    return draw;
}

// The answer of a drawn response: 1 when the logistic probability at the drawn ability is at least
// the uniform number, else 0, or 2 where the double-precision formulas cannot tell. The 80-bit
// logarithm, root and exponential of every response cost twenty times the table-based methods'
// draws; the same formulas in double precision decide the answer wherever their result lies
// clearly off the uniform number (their error is some 1e-15 of the magnitudes involved, the margin
// 1e-13), and ExactNormalAnswer decides the rest, so that every answer is the one it gives.
std::uint8_t QuickNormalAnswer(const TNormalDraw& draw, double meanD, double sdD, const TNormalItem& item)
{
    // u = m / 2^32 with m = 2 seed - 2^32, so s = (m1^2 + m2^2) / 2^64 is an exact integer ratio
    // (see PolarAccepts), rounded once to double.
    const std::int64_t m1 = 2 * static_cast<std::int64_t>(draw.a) - 4294967296LL;
    const std::int64_t m2 = 2 * static_cast<std::int64_t>(draw.b) - 4294967296LL;
    const std::uint64_t squares =
        static_cast<std::uint64_t>(m1) * static_cast<std::uint64_t>(m1) + static_cast<std::uint64_t>(m2) * static_cast<std::uint64_t>(m2);
    const double s = static_cast<double>(squares) / 18446744073709551616.0;
    const double f = std::sqrt(-2 * std::log(s) / s);
    const double scale = sdD * std::fabs(static_cast<double>(m1) / 4294967296.0);
    const double spread = std::copysign(scale * f, static_cast<double>(m1));
    const double p = 1 / (1 + std::exp(item.SigmaD - (meanD + spread)));
    const double u = static_cast<double>(draw.c) / 4294967296.0;
    // Beside the relative errors, ln s carries an absolute one of about 2e-16 from the rounding of
    // s, which moves f by that over s f: near the circle (ln s about 0) this dominates, and where s
    // rounded to 1 (f = 0) nothing is decided here. The test is multiplied out by s f so that it
    // needs no division.
    const double room = std::fabs(p - u) - item.Margin - 1e-13 * scale * f;
    const bool clear = room * (s * f) > 1e-15 * scale;
    return clear ? static_cast<std::uint8_t>(p > u) : 2;
}

// Bounds of the deviate's factor sqrt(-2 ln s / s) and of the logit of the uniform number, read
// from tables: the factor falls as s grows and the logit rises with u, so their values at the ends
// of the small interval that holds s (or u) bound the value inside it. The integer sum of squares
// gives that interval exactly: its top bit and the eight bits after it.
constexpr std::int32_t FactorSteps = 256;
constexpr std::int32_t LogitSteps = 1024;

struct TNormalBounds {
    std::vector<double> factor;  // [e * 256 + j]: at s = 2^(e - 64) (1 + j / 256), e = 0..63, and s = 1
    std::vector<double> logit;   // [b]: at u = b / 1024, b = 0..1024

    TNormalBounds()
    {
        factor.resize(64 * FactorSteps + 1);
        for (std::int32_t e = 0; e < 64; ++e)
            for (std::int32_t j = 0; j < FactorSteps; ++j) {
                const long double s = std::ldexp(1.0L + static_cast<long double>(j) / FactorSteps, e - 64);
                factor[static_cast<std::size_t>(e * FactorSteps + j)] = static_cast<double>(std::sqrt(-2 * std::log(s) / s));
            }
        factor.back() = 0;
        logit.resize(LogitSteps + 1);
        logit.front() = -std::numeric_limits<double>::infinity();
        logit.back() = std::numeric_limits<double>::infinity();
        for (std::int32_t b = 1; b < LogitSteps; ++b) {
            const long double u = static_cast<long double>(b) / LogitSteps;
            logit[static_cast<std::size_t>(b)] = static_cast<double>(std::log(u / (1 - u)));
        }
    }
};

const TNormalBounds& NormalBounds()
{
    static const TNormalBounds bounds;
    return bounds;
}

// The answer where the bounds settle it, else 2. The answer is 1 exactly when the ability
// mean + sd u1 f reaches sigma + logit(u); the tables bound f and logit(u), and the margin (far
// beyond the rounding of the tables and of this arithmetic, and beyond the distance at which the
// 80-bit formulas could differ from the exact comparison) keeps every settled answer the one that
// ExactNormalAnswer gives. Nearly every response is settled here, without logarithm, root or
// exponential; a NaN settles nothing.
std::uint8_t BoundedNormalAnswer(const TNormalBounds& bounds, const TNormalDraw& draw, double meanD, double sdD,
                                 double sigmaD)
{
    const std::int64_t m1 = 2 * static_cast<std::int64_t>(draw.a) - 4294967296LL;
    const std::int64_t m2 = 2 * static_cast<std::int64_t>(draw.b) - 4294967296LL;
    const std::uint64_t squares =
        static_cast<std::uint64_t>(m1) * static_cast<std::uint64_t>(m1) + static_cast<std::uint64_t>(m2) * static_cast<std::uint64_t>(m2);
    const std::int32_t e = 63 - std::countl_zero(squares);
    const std::uint64_t top = e >= 8 ? squares >> (e - 8) : squares << (8 - e);
    const std::size_t at = static_cast<std::size_t>(e) * FactorSteps + static_cast<std::size_t>(top & (FactorSteps - 1));
    const double scale = sdD * (static_cast<double>(m1) / 4294967296.0);
    const double f1 = scale * bounds.factor[at];
    const double f2 = scale * bounds.factor[at + 1];
    const double low = meanD + std::min(f1, f2);
    const double high = meanD + std::max(f1, f2);
    const std::size_t b = draw.c >> 22;
    const double margin = 1e-6 * (1 + std::fabs(meanD) + std::fabs(sigmaD) + std::fabs(f1));
    if (low >= sigmaD + bounds.logit[b + 1] + margin) return 1;
    if (high < sigmaD + bounds.logit[b] - margin) return 0;
    return 2;
}

// The answer by the 80-bit formulas of RandomNormal and of the logistic probability.
std::uint8_t ExactNormalAnswer(const TNormalDraw& draw, long double mean, long double sd, const TNormalItem& item)
{
    const long double p = LogisticProbability(item.Sigma, PolarDeviate(draw.a, draw.b, mean, sd));
    return p >= static_cast<long double>(draw.c) / 4294967296.0L ? 1 : 0;
}

long double NotNaN(long double p)
{
    if (std::isnan(p)) RaiseInvalidOp();
    return p;
}

}  // namespace

// ---- clock ------------------------------------------------------------------------------------

TBootMoment BootClockNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    TBootMoment m;
    m.Year = local.tm_year + 1900;
    m.Month = local.tm_mon + 1;
    m.Day = local.tm_mday;
    m.Hour = local.tm_hour;
    m.Minute = local.tm_min;
    m.Second = local.tm_sec;
    m.Millisecond = static_cast<std::int32_t>(ms < 0 ? ms + 1000 : ms);
    return m;
}

std::string BootStamp(const TBootMoment& moment, bool milliseconds)
{
    std::string text = FormatIntZeroPad(moment.Year % 100, 2) + FormatIntZeroPad(moment.Month, 2) +
                       FormatIntZeroPad(moment.Day, 2) + FormatIntZeroPad(moment.Hour, 2) +
                       FormatIntZeroPad(moment.Minute, 2) + FormatIntZeroPad(moment.Second, 2);
    if (milliseconds) text += FormatIntZeroPad(moment.Millisecond, 3);
    return text;
}

// ---- generator --------------------------------------------------------------------------------

long double TBootRandom::Uniform() { return UniformFrom(Seed); }

long double TBootRandom::Normal(long double mean, long double sd) { return NormalFrom(Seed, mean, sd); }

struct TBootGenerator::TModel {
    std::int32_t k = 0;
    std::int32_t n = 0;
    bool perRow = false;
    long double mean = 0;
    long double sd = 1;
    std::vector<std::int32_t> group;  // [v], 0 for rows in neither group
    std::vector<std::int32_t> score;  // [v], observed raw score in the total sample
    CheckedArray<TParamVector, 0, 2> eps{};
    CheckedArray<TParamVector, 0, 2> sigma{};
    // Abilities by score with the scores 0 and k at -15 and +15; the record keeps its estimates.
    CheckedArray<TParamVector, 0, 2> ability{};
    TSlotTable fixedP{};  // [slot][i][r], r = 1..k-i
    std::array<std::array<TNormalItem, 51>, 3> normal{};  // [slot][i]
    double meanD = 0;
    double sdD = 0;
    TSlotTable freeP{};   // [slot][i][r], r = 0..k

    std::int32_t Slot(bool h1, std::int32_t v) const { return h1 ? group[static_cast<std::size_t>(v)] : 0; }
};

TBootGenerator::TBootGenerator(const TRMData& Data, const TLrtSettings& Settings, bool PerRow)
    : model_(std::make_unique<TModel>())
{
    TModel& m = *model_;
    m.k = Data.ItemCount;
    m.n = Data.ObservationCount;
    if (m.k < 1 || m.k > 50 || m.n < 0 || m.n > 5000) RaiseRangeError();
    m.perRow = PerRow;
    m.mean = Settings.Mean;
    m.sd = CheckedSqrt(Settings.Variance);
    m.meanD = static_cast<double>(m.mean);
    m.sdD = static_cast<double>(m.sd);
    m.group.assign(static_cast<std::size_t>(m.n) + 1, 0);
    m.score.assign(static_cast<std::size_t>(m.n) + 1, 0);
    for (std::int32_t v = 1; v <= m.n; ++v) {
        const std::int32_t g = Data.GroupCode[v];
        const std::int32_t r = Data.RawScore[v][0];
        if (g < 0 || g > 2 || r < 0 || r > m.k) RaiseRangeError();
        m.group[static_cast<std::size_t>(v)] = g;
        m.score[static_cast<std::size_t>(v)] = r;
    }
    auto work = std::make_unique<TGammaTable>();
    for (std::int32_t g = 0; g <= 2; ++g) {
        m.eps[g][0] = m.k;
        m.sigma[g][0] = m.k;
        for (std::int32_t i = 1; i <= m.k; ++i) {
            m.eps[g][i] = Data.CmlEps[i][g];
            m.sigma[g][i] = Data.CmlSigma[i][g];
        }
        m.ability[g][0] = LowAbility;
        m.ability[g][m.k] = HighAbility;
        for (std::int32_t r = 1; r <= m.k - 1; ++r) m.ability[g][r] = Data.CmlKsi[r][g];
        for (std::int32_t i = 1; i <= m.k; ++i)
            for (std::int32_t r = 0; r <= m.k; ++r)
                m.freeP[g][i][r] = FreeProbability(m.sigma[g][i], m.ability[g][r]);
        for (std::int32_t i = 1; i <= m.k; ++i) {
            TNormalItem& item = m.normal[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)];
            item.Sigma = m.sigma[g][i];
            item.SigmaD = static_cast<double>(item.Sigma);
            item.Margin = 1e-13 * (1 + std::fabs(item.SigmaD) + std::fabs(static_cast<double>(m.mean)));
        }
        // Slots without estimates (a group that was never fitted) are never asked for.
        bool fitted = true;
        for (std::int32_t i = 1; i <= m.k; ++i) fitted = fitted && m.eps[g][i] > 0 && std::isfinite(m.eps[g][i]);
        if (!fitted) continue;
        for (std::int32_t i = 1; i <= m.k - 1; ++i) {
            RemainingGamma(*work, m.eps[g], m.k, i);
            for (std::int32_t r = 1; r <= m.k - i; ++r) m.fixedP[g][i][r] = RemainingProbability(*work, m.eps[g][i], r);
        }
    }
}

TBootGenerator::~TBootGenerator() = default;

void TBootGenerator::Generate(TBootMethod Method, bool H1, TBootRandom& Random, TBootSet& Set, TGammaTable& Work) const
{
    const TModel& m = *model_;
    for (auto& row : Set.T) row.Fill(0);
    for (auto& row : Set.X) row.Fill(0);
    auto add = [&Set](std::int32_t g, std::int32_t i, std::int32_t v) {
        ++Set.T[g][i];
        ++Set.X[g][v];
    };

    switch (Method) {
    case TBootMethod::Fixed:
        for (std::int32_t v = 1; v <= m.n; ++v) {
            const std::int32_t g = m.group[static_cast<std::size_t>(v)];
            const std::int32_t slot = m.Slot(H1, v);
            std::int32_t r = m.score[static_cast<std::size_t>(v)];
            for (std::int32_t i = 1; i <= m.k; ++i) {
                long double p = 0;
                if (r == 0) {
                    p = 0;
                } else if (m.k - i + 1 == r) {
                    p = 1;
                } else if (m.perRow) {
                    RemainingGamma(Work, m.eps[slot], m.k, i);
                    p = RemainingProbability(Work, m.eps[slot][i], r);
                } else {
                    p = m.fixedP[slot][i][r];
                }
                const long double u = Random.Uniform();
                if (p > u) {
                    add(g, i, v);
                    --r;
                }
            }
        }
        break;
    case TBootMethod::Free:
        for (std::int32_t i = 1; i <= m.k; ++i)
            for (std::int32_t v = 1; v <= m.n; ++v) {
                const std::int32_t slot = m.Slot(H1, v);
                const std::int32_t r = m.score[static_cast<std::size_t>(v)];
                const long double p = NotNaN(m.perRow ? FreeProbability(m.sigma[slot][i], m.ability[slot][r])
                                                      : m.freeP[slot][i][r]);
                if (p >= Random.Uniform()) add(m.group[static_cast<std::size_t>(v)], i, v);
            }
        break;
    case TBootMethod::Normal: {
        if (m.perRow) {
            for (std::int32_t i = 1; i <= m.k; ++i)
                for (std::int32_t v = 1; v <= m.n; ++v) {
                    const long double theta = Random.Normal(m.mean, m.sd);
                    const long double p = LogisticProbability(m.sigma[m.Slot(H1, v)][i], theta);
                    if (p >= Random.Uniform()) add(m.group[static_cast<std::size_t>(v)], i, v);
                }
            break;
        }
        // Response by response in the order of the sequence; the bounds settle nearly all answers,
        // the double-precision formulas nearly all of the rest, the 80-bit ones what remains.
        const TNormalBounds& bounds = NormalBounds();
        for (std::int32_t i = 1; i <= m.k; ++i)
            for (std::int32_t v = 1; v <= m.n; ++v) {
                const TNormalDraw draw = DrawNormalResponse(Random.Seed);
                const TNormalItem& item = m.normal[static_cast<std::size_t>(m.Slot(H1, v))][static_cast<std::size_t>(i)];
                std::uint8_t answer = BoundedNormalAnswer(bounds, draw, m.meanD, m.sdD, item.SigmaD);
                if (answer == 2) [[unlikely]] {
                    answer = QuickNormalAnswer(draw, m.meanD, m.sdD, item);
                    if (answer == 2) answer = ExactNormalAnswer(draw, m.mean, m.sd, item);
                }
                const std::int32_t g = m.group[static_cast<std::size_t>(v)];
                Set.T[g][i] += answer;
                Set.X[g][v] += answer;
            }
        break;
    }
    }
}

void TBootGenerator::Skip(TBootMethod Method, TBootRandom& Random) const
{
    const TModel& m = *model_;
    const std::int64_t responses = static_cast<std::int64_t>(m.n) * m.k;
    if (Method != TBootMethod::Normal) {
        // One number per response: n steps of x -> a x + 1 at once, by squaring the affine map.
        std::uint32_t a = RandMultiplier;
        std::uint32_t c = RandIncrement;
        std::uint32_t seed = Random.Seed;
        for (std::uint64_t n = static_cast<std::uint64_t>(responses); n > 0; n >>= 1) {
            if (n & 1u) seed = a * seed + c;
            c = a * c + c;
            a = a * a;
        }
        Random.Seed = seed;
        return;
    }
    for (std::int64_t j = 0; j < responses; ++j) {
        for (;;) {
            const std::uint32_t a = Random.Seed = StepRandSeed(Random.Seed);
            const std::uint32_t b = Random.Seed = StepRandSeed(Random.Seed);
            if (PolarAccepts(a, b)) break;
        }
        Random.Seed = StepRandSeed(Random.Seed);
    }
}

// ---- estimation on sufficient statistics ------------------------------------------------------

namespace {

// What the estimation of a generated set reads from the record, copied once so that the samples
// that run on worker threads never read the record while the window may touch it.
struct TBootFit {
    std::int32_t k = 0;
    std::int32_t n = 0;
    std::int32_t maxIterations = 0;
    long double criterion = 0;
    long double precision = 0;
};

TBootFit FitOf(const TRMData& Data)
{
    TBootFit fit;
    fit.k = Data.ItemCount;
    fit.n = Data.ObservationCount;
    if (fit.k < 1 || fit.k > 50 || fit.n < 0 || fit.n > 5000) RaiseRangeError();
    fit.maxIterations = Data.MaxIterations;
    fit.criterion = Data.ConvergenceCriterion;
    fit.precision = Data.GammaPrecision;
    return fit;
}

long double FitLogL(const TBootFit& fit, TGammaTable& Work, const TBootCounts& s, const TBootCounts& f)
{
    const std::int32_t k = fit.k;
    // Without one iteration there are no symmetric functions to form the likelihood from.
    if (fit.maxIterations < 1) return MissingValue;
    TParamVector eps{};
    TParamVector e{};
    eps[0] = k;
    e[0] = k;
    for (std::int32_t i = 1; i <= k; ++i) eps[i] = 1.0L;
    const TGammaMatrix& gx = Work.GX;
    TParamVector counts{};
    for (std::int32_t r = 1; r <= k; ++r) counts[r] = f[r];
    TParamVector d{};

    for (std::int32_t it = 1; it <= fit.maxIterations; ++it) {
        if (!ComputeGamma(Work, eps, GammaSummationCode, fit.precision)) return MissingValue;
        ScoreWeightedSums(Work, counts, d);
        for (std::int32_t i = 1; i <= k; ++i) {
            if (!(d[i] > 0)) return MissingValue;
            e[i] = s[i] / d[i];
        }
        long double logSum = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            if (!(e[i] > 0)) return MissingValue;
            logSum += std::log(e[i]);
        }
        const long double mean = std::exp(logSum / k);
        if (!(mean > 0) || !std::isfinite(mean)) return MissingValue;
        std::int32_t changed = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            e[i] /= mean;
            if (std::fabs(e[i] - eps[i]) > fit.criterion) ++changed;
        }
        eps = e;
        if (changed == 0) break;
    }

    long double L = 0;
    for (std::int32_t i = 1; i <= k; ++i) L += s[i] * std::log(eps[i]);
    for (std::int32_t r = 1; r <= k; ++r) L -= f[r] * std::log(gx[r][0]);
    return std::isfinite(L) ? L : MissingValue;
}

long double FitSampleLRT(const TBootFit& fit, TGammaTable& Work, const TBootTotals& T, const TBootScores& X)
{
    const std::int32_t k = fit.k;
    const std::int32_t n = fit.n;
    TBootCounts s0{}, s1{}, s2{}, f0{}, f1{}, f2{};
    // Rows in neither group are left out of the total as they are out of the groups: the observed
    // statistic compares the groups with the rows of both groups only.
    for (std::int32_t i = 1; i <= k; ++i) {
        s1[i] = T[1][i];
        s2[i] = T[2][i];
        s0[i] = AddInt32(s1[i], s2[i]);
    }
    for (std::int32_t v = 1; v <= n; ++v) {
        ++f1[X[1][v]];
        ++f2[X[2][v]];
    }
    for (std::int32_t r = 0; r <= k; ++r) f0[r] = AddInt32(f1[r], f2[r]);

    const long double L0 = FitLogL(fit, Work, s0, f0);
    if (L0 == MissingValue) return MissingValue;
    const long double L1 = FitLogL(fit, Work, s1, f1);
    if (L1 == MissingValue) return MissingValue;
    const long double L2 = FitLogL(fit, Work, s2, f2);
    if (L2 == MissingValue) return MissingValue;
    const long double LR = 2 * ((L1 + L2) - L0);
    return std::isfinite(LR) ? LR : MissingValue;
}

}  // namespace

long double BootstrapLogL(const TRMData& Data, TGammaTable& Work, const TBootCounts& s, const TBootCounts& f)
{
    return FitLogL(FitOf(Data), Work, s, f);
}

long double BootstrapSampleLRT(const TRMData& Data, TGammaTable& Work, const TBootTotals& T, const TBootScores& X)
{
    return FitSampleLRT(FitOf(Data), Work, T, X);
}

long double BootstrapLogL(TRMData& Data, const TBootCounts& s, const TBootCounts& f)
{
    return BootstrapLogL(Data, Data.Gamma, s, f);
}

long double BootstrapSampleLRT(TRMData& Data, const TBootTotals& T, const TBootScores& X)
{
    return BootstrapSampleLRT(Data, Data.Gamma, T, X);
}

// ---- result file ------------------------------------------------------------------------------

std::string BootFileTitle(const std::string& Title)
{
    if (Title.empty()) return "default";
    std::string name = Title;
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    if (name[0] == '.') name[0] = '_';
    return name;
}

namespace {

// The result file of one bootstrap: created new (an existing file is never replaced; a name in
// use gets a numbered suffix), then opened for every line so that it is complete up to the last
// sample. A failure becomes one counted error line and the samples go on without the file.
class TBootFile {
public:
    TBootFile(TRMData& Data, const std::string& Folder, const std::string& Base) : data_(Data)
    {
        const std::string dir = Folder.empty() ? std::string() : Folder + "/";
        for (std::int32_t n = 1; n <= 1000; ++n) {
            path_ = dir + Base + (n == 1 ? std::string() : "_" + IntText(n)) + ".dat";
            errno = 0;
            std::FILE* f = std::fopen(path_.c_str(), "wbx");
            if (f != nullptr) {
                ok_ = std::fclose(f) == 0;
                if (!ok_) Fail();
                return;
            }
            if (errno != EEXIST) break;
        }
        Fail();
    }

    void Write(const std::string& line)
    {
        if (!ok_) return;
        std::FILE* f = std::fopen(path_.c_str(), "ab");
        if (f == nullptr) return Fail();
        const std::string text = line + "\r\n";
        const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !written) Fail();
    }

    const std::string& Path() const { return path_; }

private:
    void Fail()
    {
        ok_ = false;
        ListingOf(data_).Append("       *** ERROR: The bootstrap result file " + path_ +
                                " could not be written; the bootstrap goes on without it.");
        data_.ErrorCount = AddInt32(data_.ErrorCount, 1);
    }

    TRMData& data_;
    std::string path_;
    bool ok_ = false;
};

struct TWorkArea {
    TGammaTable gamma{};
    TBootSet set{};
};

TSampleStats SampleStatistics(const TBootFit& fit, const TBootGenerator& generator, const TLrtSettings& settings,
                              TBootRandom& random, TWorkArea& work)
{
    TSampleStats stats{};
    for (std::int32_t j = 0; j < SetCount; ++j) {
        stats[static_cast<std::size_t>(j)] = MissingValue;
        if (!(SetH1[j] ? settings.H1 : settings.H0)) continue;
        generator.Generate(SetMethod[j], SetH1[j], random, work.set, work.gamma);
        stats[static_cast<std::size_t>(j)] = FitSampleLRT(fit, work.gamma, work.set.T, work.set.X);
    }
    return stats;
}

void SkipSample(const TBootGenerator& generator, const TLrtSettings& settings, TBootRandom& random)
{
    for (std::int32_t j = 0; j < SetCount; ++j)
        if (SetH1[j] ? settings.H1 : settings.H0) generator.Skip(SetMethod[j], random);
}

// The samples 1..m on worker threads that stay busy from the first sample to the last. The calling
// thread finds, in order, where in the sequence each sample starts, a window of samples ahead of
// the results it has taken, and hands the results to Take in sample order; a worker takes the next
// sample whose start is known. Workers read only their own work area and the copies passed here,
// so that Take may let the window handle events while they run. A fault of a sample is raised when
// its turn comes, after the workers have stopped.
void RunSamplesInParallel(const TBootFit& fit, const TBootGenerator& generator, const TLrtSettings& settings,
                          std::int32_t m, std::vector<std::unique_ptr<TWorkArea>>& areas, TBootRandom& random,
                          const std::function<void(std::int32_t, const TSampleStats&)>& Take)
{
    const auto threads = static_cast<std::int32_t>(areas.size());
    const std::int32_t window = 4 * threads;
    struct TSlot {
        std::uint32_t start = 0;
        bool done = false;
        TSampleStats stats{};
        std::exception_ptr fault;
    };
    std::vector<TSlot> slots(static_cast<std::size_t>(window));
    auto slotOf = [&slots, window](std::int32_t j) -> TSlot& { return slots[static_cast<std::size_t>(j % window)]; };
    std::mutex mutex;
    std::condition_variable startKnown;  // workers wait for the start of their sample
    std::condition_variable resultDone;  // the calling thread waits for the next result
    std::int32_t known = 0;              // samples 1..known have their start in their slot
    std::int32_t taken = 0;              // samples 1..taken went to Take
    std::int32_t claimed = 0;            // samples 1..claimed belong to a worker
    bool stop = false;

    auto work = [&](TWorkArea& area) {
        std::unique_lock lock(mutex);
        while (!stop && claimed < m) {
            const std::int32_t j = ++claimed;
            startKnown.wait(lock, [&] { return stop || j <= known; });
            if (stop) return;
            TBootRandom own{slotOf(j).start};
            lock.unlock();
            TSampleStats stats{};
            std::exception_ptr fault;
            try {
                stats = SampleStatistics(fit, generator, settings, own, area);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            TSlot& slot = slotOf(j);
            slot.stats = stats;
            slot.fault = fault;
            slot.done = true;
            resultDone.notify_one();
        }
    };

    std::vector<std::jthread> pool;
    // Declared after the pool, so that on every way out the workers are told to stop first and then
    // joined by the pool's destruction.
    struct TStopWorkers {
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& startKnown;
        std::vector<std::jthread>& pool;
        ~TStopWorkers()
        {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            startKnown.notify_all();
            pool.clear();
        }
    } stopWorkers{mutex, stop, startKnown, pool};
    for (std::int32_t w = 0; w < threads; ++w)
        pool.emplace_back([&work, &areas, w]() { work(*areas[static_cast<std::size_t>(w)]); });

    while (taken < m) {
        std::unique_lock lock(mutex);
        if (known < m && known < taken + window) {
            // The slot of sample known + 1 is free: its sample of the previous round was taken.
            lock.unlock();
            const std::uint32_t start = random.Seed;
            SkipSample(generator, settings, random);
            lock.lock();
            TSlot& slot = slotOf(known + 1);
            slot.start = start;
            slot.done = false;
            ++known;
            startKnown.notify_all();
            continue;
        }
        resultDone.wait(lock, [&] { return slotOf(taken + 1).done; });
        TSlot& slot = slotOf(taken + 1);
        const TSampleStats stats = slot.stats;
        const std::exception_ptr fault = slot.fault;
        slot.done = false;
        ++taken;
        lock.unlock();
        if (fault) std::rethrow_exception(fault);
        Take(taken, stats);
    }
}

std::string ContentTitle(const std::string& title)
{
    std::string text = title;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

}  // namespace

// ---- the bootstrap of one test ----------------------------------------------------------------

void BootstrapLRT(TRMData& Data, std::int32_t TestNo, TLrtSettings Settings, long double Observed, TBootResult& R)
{
    BootstrapLRT(Data, TestNo, Settings, Observed, R, BootstrapEnvironment);
}

void BootstrapLRT(TRMData& Data, std::int32_t TestNo, TLrtSettings Settings, long double Observed, TBootResult& R,
                  const TBootstrapEnvironment& Environment)
{
    for (auto& row : R) row.Fill(MissingValue);
    const std::int32_t m = Settings.Samples;
    if (m <= 0) return;
    if (m > MaxSamples || !(Settings.Variance >= 0) || !std::isfinite(Settings.Variance) ||
        !std::isfinite(Settings.Mean)) {
        ListError(Data, "       *** ERROR: Bootstrap refused: the number of samples must lie in 1.." +
                        IntText(MaxSamples) + " and the variance of the abilities must not be negative.");
        return;
    }
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    const bool stored = TestNo >= 0 && TestNo <= MaxBootstrapTest;
    if (stored) {
        Data.BootLrtH1[TestNo][0] = m;
        Data.BootLrtH0ByTest[TestNo] = CheckedVector<long double>(static_cast<std::size_t>(m) + 1, MissingValue);
        Data.BootLrtH0ByTest[TestNo][0] = m;
    }
    Data.BootLrtH0[0] = m;

    if (Data.Title.empty()) Data.Title = "default";
    const std::string title = ContentTitle(Data.Title);
    auto clock = [&Environment]() { return Environment.Clock ? Environment.Clock() : BootClockNow(); };
    const TBootMoment start = clock();
    TBootFile file(Data, Environment.Folder, BootFileTitle(Data.Title) + "_" + BootStamp(start, false));
    file.Write("timestamp nam s n k  fix_chi0 fix_chi1 freechi0 freechi1 normchi0 normchi1");
    std::string observedLine = BootStamp(start, true) + " " + title + "     0" + FormatInt(7, n) + FormatInt(5, k);
    for (std::int32_t j = 0; j < SetCount; ++j) observedLine += FormatExt(Observed, 9, 2);
    file.Write(observedLine);

    const TBootGenerator generator(Data, Settings);
    std::array<std::int32_t, SetCount> valid{};
    std::array<std::int32_t, SetCount> exceeding{};
    // The method chosen in the window supplies the plotted distributions; the naive bootstrap has none.
    const std::int32_t plotted = Settings.Algorithm >= 0 && Settings.Algorithm <= 2 ? Settings.Algorithm : -1;

    auto commit = [&](std::int32_t s, const TSampleStats& stats) {
        std::string line = BootStamp(clock(), true) + " " + title + " " + FormatInt(7, s) + FormatInt(7, n) +
                           FormatInt(5, k);
        for (std::int32_t j = 0; j < SetCount; ++j) {
            const long double x = stats[static_cast<std::size_t>(j)];
            line += " " + FormatExt(x, 8, 2);
            if (x > 0) ++valid[static_cast<std::size_t>(j)];
            if (x > Observed) ++exceeding[static_cast<std::size_t>(j)];
        }
        const long double h0 = plotted < 0 ? MissingValue : stats[static_cast<std::size_t>(2 * plotted)];
        const long double h1 = plotted < 0 ? MissingValue : stats[static_cast<std::size_t>(2 * plotted + 1)];
        Data.BootLrtH0[s] = h0;
        if (stored) {
            Data.BootLrtH0ByTest[TestNo][s] = h0;
            Data.BootLrtH1[TestNo][s] = h1;
        }
        file.Write(line);
    };
    // Called once per sample, before its line; the workers read nothing of the record, so a handler
    // may touch it.
    auto processMessages = [&Environment]() {
        if (Environment.ProcessMessages) Environment.ProcessMessages();
    };

    TBootRandom random{GetRandSeed()};
    struct TSeedBack {
        TBootRandom& random;
        ~TSeedBack() { SetRandSeed(random.Seed); }
    } seedBack{random};

    std::int32_t threads = Environment.Threads;
    if (threads <= 0) threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, m);
    std::vector<std::unique_ptr<TWorkArea>> areas;
    for (std::int32_t w = 0; w < threads; ++w) areas.push_back(std::make_unique<TWorkArea>());

    const TBootFit fit = FitOf(Data);
    if (threads == 1) {
        for (std::int32_t s = 1; s <= m; ++s) {
            processMessages();
            commit(s, SampleStatistics(fit, generator, Settings, random, *areas[0]));
        }
    } else {
        RunSamplesInParallel(fit, generator, Settings, m, areas, random, [&](std::int32_t s, const TSampleStats& stats) {
            processMessages();
            commit(s, stats);
        });
    }

    // A missing observed statistic is exceeded by everything: no proportion can be given.
    if (Observed == MissingValue) return;
    for (std::int32_t j = 0; j < SetCount; ++j) {
        const auto idx = static_cast<std::size_t>(j);
        if (valid[idx] > 0)
            R[static_cast<std::int32_t>(SetMethod[j])][SetH1[j] ? 2 : 1] =
                static_cast<long double>(exceeding[idx]) / valid[idx];
    }
}

void ListBootstrapSummary(const TBootResult& R, std::int32_t Samples, ITextPane& Memo)
{
    static const char* const labels[5] = {"", "           fix:     ", "          free:     ", "          norm:     ",
                                          "          naiv:     "};
    std::vector<std::string> lines = {"", "", "       Bootstrap Analysis - LRT", "       -----------------------------------",
                                      "       Samples: " + FormatInt(9, Samples) + " | Alpha | 1-Beta ",
                                      "       ------------------ | ----- | -----"};
    for (std::int32_t row = 1; row <= 4; ++row)
        lines.push_back(labels[row] + FormatExt(R[row][1], 5, 3) + "|" + FormatExt(R[row][2], 5, 3));
    lines.push_back("       ---------------------------");
    AppendLines(Memo, lines);
}

void RunTestBootstrap(TRMData& Data, std::int32_t TestNo, const TLrtSettings& Settings, bool TestOk, ITextPane& Memo)
{
    if (Settings.Samples <= 0) return;
    if (!TestOk) {
        Memo.Append("\n            Warning: LRT failed. Bootstrap analysis cannot be performed\n");
        return;
    }
    TBootResult R{};
    BootstrapLRT(Data, TestNo, Settings, Data.LrtChiSquare, R);
    ListBootstrapSummary(R, Settings.Samples, Memo);
}

}  // namespace kv
