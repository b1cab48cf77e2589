// Shared pieces of the window tests: one application object, scripted services, and a window of
// either edition built on them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "mainform.h"
#include "services.h"

namespace kv::test {

// The one application object of the test binary; it is destroyed after the last test.
QApplication& App();

// Messages are recorded; a question or a dialog that the test did not expect fails it.
class TScriptedPrompts : public IPromptService {
public:
    std::vector<std::string> Messages;
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    bool ChooseFile(TFileDialogKind, TFileDialogSettings& settings) override
    {
        ADD_FAILURE() << "unexpected file dialog: " << settings.Title;
        return false;
    }
    bool ChooseColour(QColor&) override
    {
        ADD_FAILURE() << "unexpected colour dialog";
        return false;
    }
    bool ChooseFont(QFont&) override
    {
        ADD_FAILURE() << "unexpected font dialog";
        return false;
    }
};

class TFixedClock : public IClock {
public:
    QDateTime Moment = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    QDateTime Now() const override { return Moment; }
};

class TFixedScreen : public IScreenInfo {
public:
    QSize Size{1280, 1024};
    QSize ScreenSize() const override { return Size; }
};

class TCountingBeeper : public IBeeper {
public:
    int Beeps = 0;
    void Beep() override { ++Beeps; }
};

// A window with scripted services; the record is the program's one analysis record.
struct TWindowRig {
    TScriptedPrompts Prompts;
    TFixedClock Clock;
    TFixedScreen Screen;
    TCountingBeeper Beeper;
    std::unique_ptr<TMainForm> Form;

    explicit TWindowRig(std::int32_t edition) { Build(edition); }
    void Build(std::int32_t edition)
    {
        App();
        Form.reset();
        Form = std::make_unique<TMainForm>(edition, TServices{&Prompts, &Clock, &Screen, &Beeper}, AnalysisData);
    }
    TControlRegistry& Controls() { return Form->Controls(); }
};

}  // namespace kv::test
