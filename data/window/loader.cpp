// The data-file loader, the text data reader, the variable selection lists and the file history.
#include <QCoreApplication>

#include "handlers.h"
#include "mainform.h"

namespace kv {

void TMainForm::ConnectLoaderHandlers() {}

void TMainForm::AddToHistory(const std::string& fileName)
{
    for (const std::string& entry : historyStub_)
        if (entry == fileName) return;
    historyStub_.push_back(fileName);
}

std::vector<std::string> TMainForm::HistoryEntries() const { return historyStub_; }

}  // namespace kv
