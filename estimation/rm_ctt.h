// The statistics of classical test theory over the analysed matrix: inter-item correlations, the
// variance-covariance matrix, item-total and corrected item-total correlations and Cronbach's
// alpha, and their block of the run's listing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rm_record.h"
#include "rm_vector.h"

namespace kv {

// The block header of an analysis block of the run's listing: four empty lines, the title between
// two rules of 73 hyphens, two empty lines.
void ListAnalysisBlockHeader(ITextPane& Pane, const std::string& Title);

struct TCttOptions {
    bool Correlations = true;   // the correlation matrix
    bool Covariances = false;   // the variance-covariance matrix
    bool FullMatrices = false;  // both matrices full instead of their lower triangle
    bool LineHeaders = true;    // row numbers at the start of matrix rows
    bool ItemTotal = true;      // item-total and corrected item-total correlations
    bool Alpha = true;          // Cronbach's alpha
    std::int32_t Decimals = 3;  // decimals of both matrices
};

// Every statistic over items 1..k of rows 1..N; a value without a definition is the missing
// marker. The matrices are symmetric: [i][j] = [j][i].
struct TCttStatistics {
    std::int32_t Items = 0;
    TItemMatrix Correlation{};
    TItemMatrix Covariance{};        // denominator n
    TParamVector ItemTotal{};        // correlation of the item with the total score
    TParamVector ItemRest{};         // ... with the total of the other items
    long double Alpha = MissingValue;
};

std::unique_ptr<TCttStatistics> ClassicalStatistics(const TRMData& Data);

// The block of the listing with the parts chosen in Options; writes CttCorrelation when the
// correlation matrix is chosen.
void ListClassicalStatistics(TRMData& Data, const TCttOptions& Options);

}  // namespace kv
