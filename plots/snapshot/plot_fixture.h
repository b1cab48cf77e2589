// A record that every plot family can draw: the results of a run of k items on simulated Rasch
// data (source 31), written from smooth formulas instead of an estimation, with one split test and
// its bootstrap, person-fit indices and two latent-class solutions (slot 0 with two classes, slot
// 1 with three). The snapshot tool and the benchmarks draw from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plot_list.h"
#include "rm_record.h"

namespace kv::snapshot {

// m bootstrap samples of test `test` under H0 and H1 and a chi-square reference sample of 1000,
// spread like chi-square distributions with k - 1 degrees of freedom (H1 a little wider).
inline void FillBootstrapFixture(TRMData& d, std::int32_t test, std::int32_t m)
{
    const long double df = std::max(d.RunItemCount - 1, 1);
    // Wilson and Hilferty's chi-square quantile at the probability u, with a logistic normal quantile.
    const auto quantile = [df](long double u, long double stretch) {
        const long double z = std::log(u / (1 - u)) / 1.702L;
        const long double c = 1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df));
        return stretch * df * c * c * c;
    };
    d.BootLrtH1[test][0] = m;
    d.BootLrtH0ByTest[test] = CheckedVector<long double>(static_cast<std::size_t>(m) + 1, 0.0L);
    d.BootLrtH0ByTest[test][0] = m;
    for (std::int32_t s = 1; s <= m; ++s) {
        // The samples in a scrambled order, as a bootstrap gives them.
        const long double u = (((s * 7919L) % m) + 0.5L) / m;
        d.BootLrtH0ByTest[test][s] = quantile(u, 1.0L);
        d.BootLrtH1[test][s] = quantile(u, 1.25L);
    }
    d.McChiSquare[0] = 1000;
    for (std::int32_t s = 1; s <= 1000; ++s) d.McChiSquare[s] = quantile((s - 0.5L) / 1000, 1.0L);
}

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
    for (std::int32_t c = 0; c <= 2; ++c) d.SimItemParams[0][c] = k;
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
    for (std::int32_t r = 1; r <= k - 1; ++r)
        for (std::int32_t i = 1; i <= k; ++i)
            d.ScoreItemProportion[r][i] =
                std::min(1.0L, std::max(0.0L, 1 / (1 + std::exp(d.CmlSigma[i][0] - d.CmlKsi[r][0])) + 0.04L * std::sin(1.0L * r * i)));
    for (std::int32_t v = 1; v <= n; ++v) d.PersonFit[v] = 0.5L + 0.45L * std::sin(0.37L * v) * std::cos(0.011L * v);
    FillBootstrapFixture(d, 1, 500);
    // Latent classes: the solution of the latent-class split (two classes) and one of three.
    for (std::int32_t slot = 0; slot <= 1; ++slot) {
        TLcaParameterSet& set = d.LcaSolutions[slot];
        const std::int32_t classes = slot + 2;
        set.Items = k;
        set.Classes = classes;
        for (std::int32_t c = 1; c <= classes; ++c) {
            const long double level = 3.0L * (c - 1) / (classes - 1) - 1.5L;
            set.Param[c][0] = 1.0L / classes;
            for (std::int32_t i = 1; i <= k; ++i) set.Param[c][i] = 1 / (1 + std::exp(d.CmlSigma[i][0] - level));
        }
        for (std::int32_t v = 1; v <= n; ++v)
            set.Posterior[v][0] = 1 - (1 - 1.0L / classes) * std::pow(std::fabs(std::sin(0.73L * v + slot)), 3);
    }
}

// Undoes the fixture where clearing the results leaves the record as it is: the run's counts and
// source, the bootstrap stores, the latent-class solutions and the generating parameters.
inline void ClearPlotFixture(TRMData& d)
{
    ClearAnalysisResults(d);
    d.DataSource = 0;
    d.ItemCount = d.RunItemCount = 0;
    d.ObservationCount = d.RunObservationCount = 0;
    d.PairCorrectionApplied = false;
    for (std::int32_t t = 0; t <= 10; ++t) {
        d.BootLrtH1[t][0] = 0;
        d.BootLrtH0ByTest[t] = CheckedVector<long double>();
    }
    d.McChiSquare[0] = 0;
    static const auto empty = std::make_unique<TLcaParameterSet>();
    for (TLcaParameterSet& set : d.LcaSolutions) set = *empty;
    d.LcaTrue = *empty;
    d.LcaTrueClassCount = 0;
    for (auto& row : d.SimItemParams) row.Fill(0);
}

// The plot list a run on that record writes, one line per family.
inline std::vector<std::string> PlotFixtureLines()
{
    return {*PlotListEntry(0, 0, 0, "Difficulty Estimates (Sigma)"),
            *PlotListEntry(1, 0, 0, "Ability Estimates (Ksi)"),
            *PlotListEntry(2, 0, 0, "Sim. x CML"),
            *PlotListEntry(2, 1, 0, "Split by Median"),
            *PlotListEntry(3, 1, 0, "Split by Median: Bootstrap distribution (500 samples)"),
            *PlotListEntry(4, 1, 0, "Emp. ICC"),
            *PlotListEntry(4, 2, 0, "Est. ICC"),
            *PlotListEntry(4, 3, 0, "Sim. ICC"),
            *PlotListEntry(5, 0, 1, "LCA: Item profiles within classes"),
            *PlotListEntry(5, 0, 2, "LCA: Ex-post allocation probabilities"),
            *PlotListEntry(5, 1, 1, "LCA: Profile plot (3 classes)"),
            *PlotListEntry(5, 1, 2, "LCA: Ex-post allocation probabilities"),
            *PlotListEntry(6, 0, 0, "PFI"),
            *PlotListEntry(8, 0, 0, "Information Function")};
}

}  // namespace kv::snapshot
