// Two model-fit indices over the whole-sample CML results: Yen's Q3 (correlations of the item
// residuals) and van den Wollenberg's Q1 (observed against expected answers per item and raw
// score).
#pragma once

#include "rm_record.h"
#include "rm_vector.h"

namespace kv {

// Q3[i][j], i, j = 1..k: the Pearson correlation of the residuals x_vi - P_vi and x_vj - P_vj over
// the observations with a raw score strictly between 0 and k, P from CmlKsi and CmlSigma of
// slot 0. A cell whose correlation is undefined (fewer than two such observations, a residual
// that never varies, a missing parameter) holds the missing marker. Writes nothing else.
void ComputeQ3Matrix(TRMData& Data, TItemMatrix& Q3);

// Appends the table of 1-answers by raw score and item to the listing and returns Q1 from the
// final CML parameters of slot 0; the missing marker when the computation faults.
long double ComputeQ1Index(TRMData& Data);

}  // namespace kv
