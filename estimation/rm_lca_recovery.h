// How well a latent class solution recovers the generating parameters of simulated data:
// distances, divergences and correlations of the class profiles against the true classes and a
// null model of probabilities 0.5, and the crosstab of true by predicted class.
#pragma once

#include <cstdint>

#include "rm_record.h"
#include "rm_shared_types.h"

namespace kv {

// Set.Items := Items, Set.Classes := Classes, every item probability of classes 1..Classes 0.5.
void SetNullParameters(std::int32_t Classes, std::int32_t Items, TLcaParameterSet& Set);

// (sum over the items of |Y[h][i] - X[g][i]|^r)^(1/r).
long double MinkowskiDistance(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g, std::int32_t h,
                              long double r);

// sum of x_i ln(x_i / y_i) over the positive-response probabilities; the missing marker when a
// product x_i y_i is not positive.
long double KullbackLeiblerDivergence(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g,
                                      std::int32_t h);

// Correlation of profile g of X with profile h of Y; the missing marker for a constant profile.
long double ParameterCorrelation(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g, std::int32_t h);

// The recovery table, the class correlation table and the crosstab, to the listing. Nothing when
// the two sets differ in their number of items.
void LCARecoveryTable(TRMData& Data, const TLcaParameterSet& True, const TLcaParameterSet& Estimate);

void ListClassCorrelations(TRMData& Data, const TLcaParameterSet& True, const TLcaParameterSet& Estimate);

// Predicted and true class of every observation (element 0: the number of observations).
void ListClassesCrosstab(TRMData& Data, const CheckedArray<std::int32_t, 0, 5000>& Predicted,
                         const CheckedArray<std::int32_t, 0, 5000>& TrueClass);

}  // namespace kv
