// The classical test statistics of a run.
#include "mainform.h"

namespace kv {

void TMainForm::RunClassicalStatistics(TRunState& /*Run*/) {}

}  // namespace kv
