// The header of the model tests and the likelihood-ratio split tests of a run, each with its
// optional bootstrap.
#include "mainform.h"

namespace kv {

// Called after the model-fit block, inside the same gate (Rasch model and CML selected, the CML
// estimation of the whole sample succeeded). It receives the record as the estimations left it
// (ItemCount k, ObservationCount N, Data, ScoreProportion, ItemNames and ItemLabels with the
// external criteria after the k items, CriterionCount, CmlSigma) and the global LrtSettings that
// the validation wrote (Samples 0 without bootstrap, AutoCorrect written every run). From Run it
// reads GammaCode, BootstrapCount, CutOffValue and RandomSplitCount (0 for "none"), and it counts
// every attempted split in Run.TestNumber (0 on entry), which the Martin-Löf test and the note on
// multiple tests go on from. It writes GroupCode, LrtSnapshots, LcaSolutions[0], the plot entries
// [2NN0]/[3NN0]/[5001]/[5002], the class list and the listing.
void TMainForm::RunSplitTests(TRunState& /*Run*/) {}

}  // namespace kv
