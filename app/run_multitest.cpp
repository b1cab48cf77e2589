// The Monte Carlo grid row of a run and the note on its multiple tests.
#include "mainform.h"

namespace kv {

void TMainForm::AddMonteCarloRow(TRunState& /*Run*/) {}

void TMainForm::ListMultipleTestNote(TRunState& /*Run*/) {}

}  // namespace kv
