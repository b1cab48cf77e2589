// Record set-up shared by the latent class tests: data given as response patterns with their
// frequencies, expanded into observations in pattern order so that the pattern table keeps it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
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

struct LcaFixture : public RecordFixture {
    // A fresh record and empty panes, for tests that loop over cases.
    void Reset()
    {
        lst.Clear();
        log.Clear();
        SetUp();
    }

    // Rows for every pattern, each repeated freq times, then the pattern table and marginals.
    void LoadPatterns(const std::vector<TPatternFreq>& table)
    {
        std::vector<std::string> rows;
        for (const auto& p : table)
            for (std::int32_t n = 0; n < p.freq; ++n) rows.push_back(p.pattern);
        LoadRows(rows);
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
