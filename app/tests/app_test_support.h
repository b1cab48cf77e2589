// Shared pieces of the window tests: one application object, scripted services, and a window of
// either edition built on them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainform.h"
#include "services.h"

namespace kv::test {

// The one application object of the test binary; it is destroyed after the last test.
QApplication& App();

// Messages and questions are recorded. Questions and dialogs take their answers from queues that
// the test fills beforehand; a question or a dialog without a queued answer fails the test instead
// of blocking it.
class TScriptedPrompts : public IPromptService {
public:
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<TFileDialogSettings> FileDialogs;  // the settings each dialog opened with
    std::deque<bool> YesNoAnswers;
    // A path chooses that file; nullopt cancels the dialog.
    std::deque<std::optional<std::string>> FileAnswers;
    std::deque<std::optional<QColor>> ColourAnswers;
    std::vector<QColor> ColourDialogs;  // the colour each colour dialog opened with
    std::deque<std::optional<QFont>> FontAnswers;
    // What the user does in a modal dialog of the program, one script per showing; the dialog
    // counts as closed when its script ends.
    std::deque<std::function<void(QDialog&)>> ModalScripts;
    std::vector<std::string> ModalDialogs;  // the objectName of each dialog shown

    // Called with each question before it is answered: a test can do there what a user can do
    // while a question waits.
    std::function<void(const std::string&)> OnQuestion;

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        Questions.push_back(text);
        if (OnQuestion) OnQuestion(text);
        if (YesNoAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = YesNoAnswers.front();
        YesNoAnswers.pop_front();
        return answer;
    }
    bool ShowFileDialog(TFileDialogKind, TFileDialogSettings& settings) override
    {
        FileDialogs.push_back(settings);
        if (FileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << settings.Title;
            return false;
        }
        const std::optional<std::string> answer = FileAnswers.front();
        FileAnswers.pop_front();
        if (!answer) return false;
        settings.FileName = *answer;
        return true;
    }
    bool ChooseColour(QColor& colour) override
    {
        ColourDialogs.push_back(colour);
        if (ColourAnswers.empty()) {
            ADD_FAILURE() << "unexpected colour dialog";
            return false;
        }
        const std::optional<QColor> answer = ColourAnswers.front();
        ColourAnswers.pop_front();
        if (!answer) return false;
        colour = *answer;
        return true;
    }
    bool ChooseFont(QFont& font) override
    {
        if (FontAnswers.empty()) {
            ADD_FAILURE() << "unexpected font dialog";
            return false;
        }
        const std::optional<QFont> answer = FontAnswers.front();
        FontAnswers.pop_front();
        if (!answer) return false;
        font = *answer;
        return true;
    }
    void ShowModal(QDialog& dialog) override
    {
        ModalDialogs.push_back(dialog.objectName().toStdString());
        if (ModalScripts.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << ModalDialogs.back();
            return;
        }
        const std::function<void(QDialog&)> script = ModalScripts.front();
        ModalScripts.pop_front();
        script(dialog);
    }
};

class TFixedClock : public IClock {
public:
    QDateTime Moment = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Moments handed out first, one per reading, before Moment.
    mutable std::deque<QDateTime> Queue;
    QDateTime Now() const override
    {
        if (Queue.empty()) return Moment;
        const QDateTime next = Queue.front();
        Queue.pop_front();
        return next;
    }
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

// Makes a folder the current folder while it lives, and the old one current again afterwards.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const QString& folder) : old_(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(folder)); }
    ~TCurrentFolder() { QDir::setCurrent(old_); }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    QString old_;
};

// The bytes of a file ("" when it cannot be read).
std::string FileBytes(const std::string& path);
// The names in a folder, sorted, hidden ones included.
std::vector<std::string> FolderEntries(const QString& folder);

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

// The two editions as parameters name them in the test report.
std::string EditionName(const ::testing::TestParamInfo<std::int32_t>& edition);

}  // namespace kv::test
