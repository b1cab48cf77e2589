// Record set-up shared by the latent class tests: data given as response patterns with their
// frequencies, expanded into observations in pattern order so that the pattern table keeps it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_lca.h"
#include "rm_patterns.h"

namespace kv::testing {

struct TPatternFreq {
    std::string pattern;
    std::int32_t freq;
};

// Saturated: three items, two classes, seven parameters for eight patterns; the table is exactly
// that of sizes .5/.5 and item probabilities .8/.2.
inline const std::vector<TPatternFreq> kSaturated = {{"000", 260}, {"100", 80}, {"010", 80}, {"001", 80},
                                              {"110", 80},  {"101", 80}, {"011", 80}, {"111", 260}};

// Simulated data and the solution flexmix finds for them (oracles/lca_flexmix.R).
struct TLcaOracle {
    std::int32_t G;
    std::int32_t k;
    std::vector<std::string> patterns;
    std::vector<std::int32_t> freq;
    long double logLik;
    long double aic;
    long double bic;
    std::vector<long double> prior;
    std::vector<long double> param;      // class by class, items within
    std::vector<long double> posterior;  // pattern by pattern, classes within
};

#include "oracles/lca_flexmix.inc"

// Class of `est` that matches each oracle class, by the nearest profile.
inline std::vector<std::int32_t> MatchClasses(const TLcaParamTable& est, const TLcaOracle& o)
{
    std::vector<std::int32_t> perm(static_cast<std::size_t>(o.G));
    std::iota(perm.begin(), perm.end(), 1);
    std::vector<std::int32_t> best;
    long double bestDist = 1e300L;
    do {
        long double dist = 0;
        for (std::int32_t g = 0; g < o.G; ++g)
            for (std::int32_t i = 0; i < o.k; ++i)
                dist += std::fabs(est[perm[static_cast<std::size_t>(g)]][i + 1] -
                                  o.param[static_cast<std::size_t>(g * o.k + i)]);
        if (dist < bestDist) {
            bestDist = dist;
            best = perm;
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

// Class sizes, item probabilities, posteriors and modal classes of a solution against the
// oracle's, up to the order of the classes (observations come in pattern order).
inline void ExpectOracleSolution(const TRMData& d, const TLcaParameterSet& s, const TLcaOracle& o, long double tol)
{
    const auto match = MatchClasses(s.Param, o);
    const auto G = static_cast<std::size_t>(o.G);
    for (std::size_t g = 0; g < G; ++g) {
        const std::int32_t e = match[g];
        EXPECT_NEAR(s.Param[e][0], o.prior[g], tol);
        for (std::int32_t i = 1; i <= o.k; ++i)
            EXPECT_NEAR(s.Param[e][i], o.param[g * static_cast<std::size_t>(o.k) + static_cast<std::size_t>(i - 1)], tol);
    }
    std::int32_t v = 0;
    for (std::size_t j = 0; j < o.patterns.size(); ++j) {
        std::int32_t modal = 0;
        long double pmax = -1;
        for (std::size_t g = 0; g < G; ++g) {
            if (o.posterior[j * G + g] > pmax) {
                pmax = o.posterior[j * G + g];
                modal = match[g];
            }
        }
        for (std::int32_t n = 0; n < o.freq[j]; ++n) {
            ++v;
            for (std::size_t g = 0; g < G; ++g) EXPECT_NEAR(s.Posterior[v][match[g]], o.posterior[j * G + g], tol);
            EXPECT_NEAR(s.Posterior[v][0], pmax, tol);
            EXPECT_EQ(d.GroupCode[v], modal) << "pattern " << o.patterns[j];
        }
    }
}

struct LcaFixture : public RecordFixture {
    // A fresh record and empty panes, for tests that loop over cases.
    void Reset()
    {
        lst.Clear();
        log.Clear();
        SetUp();
        d->ErrorCount = d->WarningCount = 0;
    }

    // Rows for every pattern, each repeated freq times, then the pattern table and marginals.
    void LoadPatterns(const std::vector<TPatternFreq>& table)
    {
        std::vector<std::string> rows;
        for (const auto& p : table)
            for (std::int32_t n = 0; n < p.freq; ++n) rows.push_back(p.pattern);
        LoadRows(rows);
    }
    void LoadOracle(const TLcaOracle& o)
    {
        std::vector<TPatternFreq> table;
        for (std::size_t j = 0; j < o.patterns.size(); ++j) table.push_back({o.patterns[j], o.freq[j]});
        LoadPatterns(table);
    }
    void LoadRows(const std::vector<std::string>& rows)
    {
        Load(rows);
        ASSERT_TRUE(AnalysePatterns(*d, d->Data, false, false, false));
    }

    // A run over the record's matrix for G classes from an empty reference set.
    std::unique_ptr<TLcaRun> MakeRun(std::int32_t G, long double criterion = 0.0001L)
    {
        auto run = std::make_unique<TLcaRun>(*d, d->Data, *std::make_unique<TLcaParameterSet>());
        run->Classes = G;
        run->Criterion = criterion;
        run->ParamCount = G * (d->ItemCount + 1) - 1;
        return run;
    }

    // Class sizes first, then the item probabilities class by class.
    static void SetParams(TLcaRun& run, const std::vector<long double>& sizes,
                          const std::vector<std::vector<long double>>& probs)
    {
        for (std::size_t g = 0; g < sizes.size(); ++g) {
            run.Work->Param[static_cast<std::int64_t>(g) + 1][0] = sizes[g];
            for (std::size_t i = 0; i < probs[g].size(); ++i)
                run.Work->Param[static_cast<std::int64_t>(g) + 1][static_cast<std::int64_t>(i) + 1] = probs[g][i];
        }
    }
};

}  // namespace kv::testing
