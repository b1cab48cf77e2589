// The job language: interpreter, editor and syntax builder.
#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectJobHandlers() {}

}  // namespace kv
