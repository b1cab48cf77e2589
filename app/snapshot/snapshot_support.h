// What the snapshot tools share: the services of a window that renders itself without a user
// (messages go to the error stream, questions and dialogs are declined, the screen is large
// enough, the beep is silent), and bringing a page to the front.
#pragma once

#include <cstdio>
#include <string>

#include "controls.h"
#include "services.h"

namespace kv::snapshot {

class TSilentPrompts : public IPromptService {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
    bool ShowFileDialog(TFileDialogKind, TFileDialogSettings&) override { return false; }
    bool ChooseColour(QColor&) override { return false; }
    bool ChooseFont(QFont&) override { return false; }
};

class TFixedScreen : public IScreenInfo {
public:
    QSize ScreenSize() const override { return {1280, 1024}; }
};

class TQuietBeeper : public IBeeper {
public:
    void Beep() override {}
};

// Brings a page to the front together with the pages that hold it.
inline void Reveal(QWidget* page)
{
    for (QWidget* w = page; w != nullptr; w = w->parentWidget())
        if (PageControlOf(w) != nullptr) ShowPage(w);
}

}  // namespace kv::snapshot
