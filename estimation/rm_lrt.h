// Andersen's likelihood-ratio test of the Rasch model for one split of the observations into two
// groups (rm_split.h), with the Fischer-Scheiblechner z of every item and, on request, a Wald test
// of the same hypothesis.
#pragma once

#include <cstdint>
#include <string>

#include "kv_text.h"
#include "rm_record.h"

namespace kv {

// Estimates CML in group 1 and group 2 (TRMData.CmlOk[1], [2] and group slots 1 and 2 of the CML
// arrays), lists frequencies, estimates and the model tests into Memo and stores the statistic in
// LrtChiSquare and the item z values of test TestNo in LrtItemZ. The total sample (slot 0) must
// have been estimated before. True when both group estimations succeeded.
bool RunLRT(TRMData& Data, std::int32_t TestNo, std::int32_t GammaCode, bool Wald, TLrtSettings Settings,
            const std::string& SplitName, ITextPane& Memo);

// The Wald statistic of the two groups' CML estimates in slots 1 and 2, normalised to the last
// item: d' (V1 + V2)^-1 d with V_g the inverse of group g's conditional information matrix of the
// first k - 1 difficulties; k - 1 degrees of freedom. MissingValue when a matrix cannot be
// inverted. The matrices and differences go to the log.
long double WaldStatistic(TRMData& Data);

}  // namespace kv
