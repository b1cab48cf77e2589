// The model-fit block of a run: information criteria, saturated-model test, pattern table,
// person and item fit, Q3 and Q1.
#include "mainform.h"

namespace kv {

void TMainForm::RunModelFitBlock(TRunState& /*Run*/) {}

}  // namespace kv
