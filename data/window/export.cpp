// Export of the data grid, the SPSS file browser, the open dialog and the drive information.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectExportHandlers() {}

}  // namespace kv
