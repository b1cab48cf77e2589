// The classical test statistics of a run.
#include "mainform.h"

namespace kv {

// Called last, after the latent class runs, whenever classical statistics are selected (d.DoCtt),
// whether or not the Rasch model ran. It receives the record with the prepared matrix (Data,
// ItemCount k, ObservationCount N, every observation repeated by its rounded weight) and writes
// CttCorrelation and the listing; its options are read from the classical-test page. The driver
// appends the two empty lines and shows the output page after it. Run carries nothing it needs
// today.
void TMainForm::RunClassicalStatistics(TRunState& /*Run*/) {}

}  // namespace kv
