// What the window asks of the desktop, behind small interfaces so that tests can script it:
// message boxes, questions and the file, colour and font dialogs; the clock; the screen size;
// the beep. The window never opens a dialog of its own.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QSize>
#include <string>

class QDialog;
class QWidget;

namespace kv {

// The properties of the shared open and save dialogs; a command sets those it needs, the others
// keep the values of the dialog's last use.
struct TFileDialogSettings {
    std::string Title;
    std::string Filter;        // "Text (*.txt)|*.txt|All files (*.*)|*.*"
    int FilterIndex = 1;       // 1-based, as the filter's pairs are counted
    std::string DefaultExt;    // without the dot
    std::string InitialDir = ".";
    std::string FileName;      // proposed name in, chosen path out
    bool OverwritePrompt = false;
};

enum class TFileDialogKind { Open, Save };

class IPromptService {
public:
    virtual ~IPromptService() = default;
    // A message box with an OK button; returns when it is closed.
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A file dialog; true when the user chose a file (settings.FileName and FilterIndex then hold
    // the choice), false when cancelled. The chosen name comes back as a full path without "." or
    // ".." pieces, made in the current folder whatever form the dialog gave it (one opened on "."
    // answers "./name"): the history, the messages and the next proposal carry that path.
    bool ChooseFile(TFileDialogKind kind, TFileDialogSettings& settings);
    // The colour dialog, opening with colour; true and the chosen colour when confirmed.
    virtual bool ChooseColour(QColor& colour) = 0;
    // The font dialog, opening with font; true and the chosen font when confirmed.
    virtual bool ChooseFont(QFont& font) = 0;
    // Shows one of the program's own dialogs modally; returns when it is closed.
    virtual void ShowModal(QDialog& dialog);

protected:
    // The file dialog itself: the chosen name in the form the dialog gives it.
    virtual bool ShowFileDialog(TFileDialogKind kind, TFileDialogSettings& settings) = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;  // local time
};

class IScreenInfo {
public:
    virtual ~IScreenInfo() = default;
    virtual QSize ScreenSize() const = 0;  // pixels
};

class IBeeper {
public:
    virtual ~IBeeper() = default;
    virtual void Beep() = 0;
};

// The services one window uses; they must outlive it.
struct TServices {
    IPromptService* Prompts = nullptr;
    IClock* Clock = nullptr;
    IScreenInfo* Screen = nullptr;
    IBeeper* Beeper = nullptr;
};

// ---- the desktop's own implementations --------------------------------------------------------

class TDesktopPrompts : public IPromptService {
public:
    // Dialogs are centred on the owner when one is set.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    bool ChooseColour(QColor& colour) override;
    bool ChooseFont(QFont& font) override;

protected:
    bool ShowFileDialog(TFileDialogKind kind, TFileDialogSettings& settings) override;

private:
    QWidget* owner_ = nullptr;
};

class TSystemClock : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

class TPrimaryScreen : public IScreenInfo {
public:
    QSize ScreenSize() const override;
};

class TSystemBeeper : public IBeeper {
public:
    void Beep() override;
};

// "Text (*.txt)|*.txt|All (*.*)|*.*" as the name filters of a Qt file dialog.
QString QtNameFilters(const std::string& filter);

}  // namespace kv
