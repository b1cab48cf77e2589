// A record that every plot family can draw: the results of a run of k items on simulated Rasch
// data (source 31), written from smooth formulas instead of an estimation, with one split test.
// The snapshot tool and the benchmarks draw from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plot_list.h"
#include "rm_record.h"

namespace kv::snapshot {

inline void FillPlotFixture(TRMData& d, std::int32_t k, std::int32_t n)
{
    ClearAnalysisResults(d);
    d.DataSource = 31;
    d.ItemCount = d.RunItemCount = k;
    d.ObservationCount = d.RunObservationCount = n;
    d.PairCorrectionApplied = true;
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double s = -2.5L + 5.0L * (i - 1) / std::max(k - 1, 1);
        d.SimItemParams[i][0] = s + 0.15L * std::sin(3.0L * i);
        d.SimItemParams[i][1] = 1;
        d.SimItemParams[i][2] = 0;
        d.CmlSigma[i][0] = s;
        d.PairSigma[i] = 1.02L * s + 0.03L * std::cos(1.0L * i);
        d.PairCorrSigma[i] = 1.01L * s;
        d.Uml1Sigma[i] = 1.1L * s;
        d.Uml2Sigma[i] = 1.08L * s;
        d.MinchiSigma[i] = 0.98L * s + 0.02L;
        d.ProxSigma[i] = 1.05L * s;
        d.ItemProportion[i][0] = 1 / (1 + std::exp(s));
        d.LrtSnapshots[1].Tables[0][i][1] = s + 0.2L * std::sin(2.0L * i);
        d.LrtSnapshots[1].Tables[0][i][2] = s - 0.2L * std::sin(2.0L * i);
        d.LrtItemZ[i][1] = 2.2L * std::sin(2.0L * i);
    }
    long double cumulative = 0;
    long double total = 0;
    for (std::int32_t r = 0; r <= k; ++r) total += std::exp(-std::pow((r - k / 2.0L) / (k / 4.0L), 2) / 2);
    for (std::int32_t r = 0; r <= k; ++r) {
        const long double logit = std::log((r + 0.5L) / (k - r + 0.5L));
        if (r >= 1 && r <= k - 1) {
            const long double ksi = 1.1L * std::log(static_cast<long double>(r) / (k - r));
            d.CmlKsi[r][0] = ksi;
            d.PairKsi[r] = 1.02L * ksi;
            d.PairCorrKsi[r] = 1.01L * ksi;
            d.Uml1Ksi[r] = 1.12L * ksi;
            d.Uml2Ksi[r] = 1.1L * ksi;
            d.MinchiKsi[r] = 0.97L * ksi;
        }
        d.ProxKsi[r] = 1.05L * logit;
        d.WleKsi[r][0] = logit;
        const long double p = std::exp(-std::pow((r - k / 2.0L) / (k / 4.0L), 2) / 2) / total;
        cumulative += p;
        d.ScoreProportion[r][0] = p;
        d.ScoreCumulative[r][0] = cumulative;
    }
}

// The plot list a run on that record writes, one line per family.
inline std::vector<std::string> PlotFixtureLines()
{
    return {*PlotListEntry(0, 0, 0, "Difficulty Estimates (Sigma)"),
            *PlotListEntry(1, 0, 0, "Ability Estimates (Ksi)"),
            *PlotListEntry(2, 0, 0, "Sim. x CML"),
            *PlotListEntry(2, 1, 0, "Split by Median"),
            *PlotListEntry(4, 1, 0, "Emp. ICC"),
            *PlotListEntry(4, 2, 0, "Est. ICC"),
            *PlotListEntry(4, 3, 0, "Sim. ICC"),
            *PlotListEntry(8, 0, 0, "Information Function")};
}

}  // namespace kv::snapshot
