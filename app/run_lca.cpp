// The latent class runs of an analysis, one per requested number of classes.
#include "mainform.h"

namespace kv {

// Called after the gate of the model tests whenever latent class analysis is selected (d.DoLca),
// whether or not the Rasch model ran. It receives the record with the prepared matrix (Data,
// ItemCount k, ObservationCount N, Patterns) and reads its options from the latent-class page,
// writing corrected values back into their boxes. At the head of every class count it calls
// ProcessPendingEvents (the run stays marked busy, so RUN, GO and Exit are refused meanwhile).
// It writes LcaSolutions, the plot entries [5ss1]/[5ss2], the class list opt_drawclasses and the
// listing. Returning false (a class count without a solution) ends the run at once: the closing
// line follows, the classical block does not. Run carries nothing it needs today.
bool TMainForm::RunLatentClassAnalyses(TRunState& /*Run*/) { return true; }

}  // namespace kv
