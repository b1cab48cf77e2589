// Minimum chi-square estimation of the item difficulties from the pairwise count matrix, with the
// person parameters by raw score.
#pragma once

#include "rm_record.h"

namespace kv {

// Writes TRMData.MinchiSigma (items 1..k) and TRMData.MinchiKsi (scores 1..k-1); after an error
// line (ErrorCount + 1) nothing is written. PrintNij and PrintXij list the count and weight
// matrices.
void EstimateMINCHI(TRMData& Data, bool PrintNij, bool PrintXij);

}  // namespace kv
