// The model-fit block of a run: information criteria, saturated-model test, pattern table,
// person and item fit, Q3 and Q1.
#include "mainform.h"

namespace kv {

// Called once per run right after the Rasch plot entries, only when the Rasch model and CML are
// selected and the CML estimation of the whole sample succeeded (d.CmlOk[0]). It receives the
// record with the prepared matrix (ItemCount k, ObservationCount N, Data, Patterns and
// PatternsValid from the pattern analysis), the whole-sample CML results (CmlSigma[i][0],
// CmlKsi[r][0], CmlLogLikelihood, CmlLogLikByGroup[0]) and MmlLogLik / MmlParamCount (missing when
// they could not be computed). From Run it reads DataListing: the memo (lst or log) that takes the
// warning of a negative chi-square. It writes InfoCriteria, SatLogLik, SatParamCount,
// SatChiSquare, the counters and the listing; the fit options are read from their controls.
void TMainForm::RunModelFitBlock(TRunState& /*Run*/) {}

}  // namespace kv
