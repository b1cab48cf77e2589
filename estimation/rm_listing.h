// The result tables of a run: item and score estimates of every selected method side by side, the
// item information by raw score and the response probabilities under the CML estimates.
#pragma once

#include "kv_text.h"
#include "rm_record.h"

namespace kv {

// 1 / (1 + exp(-x)), through exp(x) for negative x so that the exponential can only underflow.
long double Logistic(long double x);

// Probability of a 1-answer at person parameter ksi and item difficulty sigma.
long double RaschProbability(long double ksi, long double sigma);

// Appends the item table and the score table (one column per selected method) to the listing.
// Marks the PROX person estimates of the extreme scores as missing in the record when PROX is on.
void ListResults(TRMData& Data);

// Appends the item information at every raw score 0..k (the slot estimated last) to the listing.
void ListInformationMatrix(TRMData& Data);

// Appends to Memo, for every row of the analysed matrix, the probability of a 1-answer to each
// item under the whole-sample CML estimates; "." where the raw score is extreme or an estimate
// is missing.
void ListResponseProbabilities(TRMData& Data, ITextPane& Memo);

}  // namespace kv
