// The latent class runs of an analysis, one per requested number of classes.
#include "mainform.h"

namespace kv {

bool TMainForm::RunLatentClassAnalyses(TRunState& /*Run*/) { return true; }

}  // namespace kv
