// PROX: item difficulties and person measures by raw score from the normal approximation
// (expansion factors for test width and sample spread), their standard errors and the item
// discrimination index DISC.
#pragma once

#include "rm_record.h"

namespace kv {

// Writes TRMData.ProxSigma, ProxSigmaSE, ProxKsi, ProxKsiSE (count in element 0) and ProxDisc.
// Details lists the frequency, expansion and result tables.
void EstimatePROX(TRMData& Data, bool Details);

}  // namespace kv
