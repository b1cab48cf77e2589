// The Martin-Löf test of a run.
#include "mainform.h"

namespace kv {

void TMainForm::RunMartinLofTest(TRunState& /*Run*/) {}

}  // namespace kv
