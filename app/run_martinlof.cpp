// The Martin-Löf test of a run.
#include "mainform.h"

namespace kv {

// Called after the split tests, inside the same gate. It receives the record with the run's
// matrix (Data, ItemCount k, ItemNames) and the whole-sample CML results (CmlSigma[i][0] for the
// autosplit, CmlLogLikelihood). From Run it reads GammaCode and LrtAutoCorrect for the part
// estimations and DataListing for the warning of a negative statistic; a computed statistic adds
// one to Run.TestNumber. Data and ItemCount must be the run's again on every way out, a run error
// included; the item lists are MLCritList1 and MLCritList2 (opt_mlt_auto / opt_mlt_list).
void TMainForm::RunMartinLofTest(TRunState& /*Run*/) {}

}  // namespace kv
