// Simulated data sets of the CML, person-parameter and Q3 tests and of the CML benchmark. They are
// drawn with the program's generator in the order of tests/oracles/cml_data.py (one uniform for
// the ability of an observation, then one per item), with abilities and probabilities in double
// precision as there, so that the oracle scripts see the same responses.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kv_random.h"
#include "rm_record.h"

namespace kvtest {

struct SimSpec {
    std::uint32_t seed;
    std::int32_t observations;
    std::vector<double> difficulties;
    double lowestAbility;
    double highestAbility;
};

inline std::vector<double> Spread(std::int32_t k, double lo, double hi)
{
    std::vector<double> b;
    for (std::int32_t i = 0; i < k; ++i) b.push_back(lo + (hi - lo) * i / (k - 1));
    return b;
}

inline SimSpec Small6() { return {20240601u, 300, {-1.5, -0.8, -0.2, 0.3, 0.9, 1.4}, -3.0, 3.0}; }
inline SimSpec Mid10() { return {7u, 1000, Spread(10, -2.0, 2.0), -2.5, 2.5}; }
inline SimSpec Wide20() { return {123456789u, 2000, Spread(20, -2.5, 2.5), -3.0, 3.0}; }
inline SimSpec Bench50() { return {1u, 5000, Spread(50, -2.0, 2.0), -3.0, 3.0}; }

using Responses = std::vector<std::vector<int>>;

inline Responses Simulate(const SimSpec& s)
{
    kv::SetRandSeed(s.seed);
    Responses rows;
    for (std::int32_t v = 0; v < s.observations; ++v) {
        const double theta = s.lowestAbility + (s.highestAbility - s.lowestAbility) * static_cast<double>(kv::RandomUniform());
        std::vector<int> row;
        for (const double b : s.difficulties) {
            const double u = static_cast<double>(kv::RandomUniform());
            row.push_back(u < 1.0 / (1.0 + std::exp(b - theta)) ? 1 : 0);
        }
        rows.push_back(row);
    }
    return rows;
}

// Puts the responses into the analysed matrix as data preparation would leave it (every row in
// group 0, no criteria) and sets the options of a default run.
inline void LoadResponses(kv::TRMData& d, const Responses& rows)
{
    const auto k = static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size());
    const auto n = static_cast<std::int32_t>(rows.size());
    d.ItemCount = k;
    d.ObservationCount = n;
    d.CriterionCount = 0;
    d.Data[0][0] = k;
    for (std::int32_t i = 1; i <= k; ++i) {
        d.Data[0][i] = n;
        d.ItemNames[i] = "I" + std::to_string(i);
        d.ItemLabels[i] = "item " + std::to_string(i);
    }
    for (std::int32_t v = 1; v <= n; ++v) {
        for (std::int32_t i = 1; i <= k; ++i)
            d.Data[v][i] = rows[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(i - 1)];
        d.GroupCode[v] = 0;
    }
    d.MaxIterations = 750;
    d.ConvergenceCriterion = 0.00001L;
    d.GammaPrecision = 0.01L;
    d.DoWle = true;
}

}  // namespace kvtest
