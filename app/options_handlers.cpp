// The option handlers of the model pages: dependent options, presets, class bounds, bootstrap
// panel, seeds, start values and key filters.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectOptionHandlers() {}

}  // namespace kv
