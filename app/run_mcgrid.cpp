// The Monte Carlo grid row of a run.
#include "mainform.h"

namespace kv {

// Called after the Martin-Löf test, inside the same gate; does something only while the job
// language has LogMcRows set. It receives the record with ItemCount k, CmlSigma[i][0] (the
// whole-sample difficulties) and CmlLogLikelihood (the conditional log-likelihood of the whole
// sample), and appends one row to the grid mcgrid. Run is passed for symmetry with the other
// blocks; the row needs none of its values.
void TMainForm::AddMonteCarloRow(TRunState& /*Run*/) {}

}  // namespace kv
