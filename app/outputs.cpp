// The output panels and their files, autosave and shutdown, navigation and the detail utilities.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectOutputHandlers() {}

}  // namespace kv
