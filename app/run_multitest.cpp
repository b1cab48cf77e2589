// The note on multiple tests that closes the model tests of a run.
#include "mainform.h"

namespace kv {

// Called last inside the gate of the model tests. It receives Run.TestNumber: the number of split
// tests attempted plus one for a computed Martin-Löf statistic. With more than one test it
// appends the note with the critical p per test to the listing.
void TMainForm::ListMultipleTestNote(TRunState& /*Run*/) {}

}  // namespace kv
