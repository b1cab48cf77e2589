// The window of the window benchmarks: one per process, offscreen, with prompts that show nothing
// and answer every question alike.
#pragma once

#include <QApplication>
#include <cstdlib>

#include "mainform.h"
#include "services.h"

namespace kvbench {

class TQuietPrompts : public kv::IPromptService {
public:
    explicit TQuietPrompts(bool yes) : yes_(yes) {}
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return yes_; }
    bool ShowFileDialog(kv::TFileDialogKind, kv::TFileDialogSettings&) override { return false; }
    bool ChooseColour(QColor&) override { return false; }
    bool ChooseFont(QFont&) override { return false; }

private:
    bool yes_;
};

class TScreen : public kv::IScreenInfo {
public:
    QSize ScreenSize() const override { return {1280, 1024}; }
};

class TBeeper : public kv::IBeeper {
public:
    void Beep() override {}
};

// The window of edition (0 developer mode, 100 standard), made on the first call; every
// question it asks is answered with yes. The window and the application live until the process
// ends: at exit Qt's own globals go before the statics of this function would, and a window
// destroyed after them crashes.
inline kv::TMainForm& BenchWindow(std::int32_t edition, bool yes)
{
    static int argc = 1;
    static char name[] = "kv_bench";
    static char* argv[] = {name, nullptr};
    static TQuietPrompts prompts(yes);
    static kv::TSystemClock clock;
    static TScreen screen;
    static TBeeper beeper;
    static kv::TMainForm* form = nullptr;
    if (form == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
        form = new kv::TMainForm(edition, kv::TServices{&prompts, &clock, &screen, &beeper}, kv::AnalysisData);
    }
    return *form;
}

}  // namespace kvbench
