// The simulation page: GENERATE and the handlers of its parameter grids.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectSimulationHandlers() {}

}  // namespace kv
