// The plot list's dispatcher, the plot page's buttons and the plot options.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectPlotHandlers() {}

void TMainForm::ClearPlot() {}

}  // namespace kv
