// The analysis run: RUN from the loaded data to the closing line.
#include <QCoreApplication>

#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectRunHandlers() {}

bool TMainForm::RefuseWhileBusy()
{
    if (!Busy()) return false;
    SetStatusText(0, "  Busy: wait until the current run or job has ended.");
    return true;
}

void TMainForm::ProcessPendingEvents()
{
    ++busyDepth_;
    struct TLeave {
        int* Depth;
        ~TLeave() { --*Depth; }
    } leave{&busyDepth_};
    QCoreApplication::processEvents();
}

}  // namespace kv
