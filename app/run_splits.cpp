// The header of the model tests and the likelihood-ratio split tests of a run, each with its
// optional bootstrap.
#include "mainform.h"

namespace kv {

void TMainForm::RunSplitTests(TRunState& /*Run*/) {}

}  // namespace kv
