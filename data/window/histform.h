// The history dialog: the files opened or saved through the window and their folders, kept in a
// history file across program runs. The main window owns it and shows it modally.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "controls.h"
#include "history.h"

namespace kv {

class IPromptService;

// The history file beside the executable when its folder is writable, else in the user's
// application data folder, which is made when missing. A folder marked read-only counts as
// read-only also for an administrator, who could write into it all the same.
std::string DeriveHistoryFileName(const std::string& executableFolder);

class THistForm : public QDialog {
    Q_OBJECT

public:
    // openFolder runs the window's command for opening an SPSS file in the folder given.
    THistForm(std::string historyFileName, IPromptService& prompts,
              std::function<void(const std::string& folder)> openFolder, QWidget* parent = nullptr);

    // The result of a showing: true only when OK accepted an existing file, whose name ChosenFile
    // then holds. False at the start of every showing.
    bool FileChosen = false;
    std::string ChosenFile;

    TControlRegistry& Controls() { return controls_; }
    const std::string& HistoryFileName() const { return fileName_; }
    const THistoryList& List() const { return list_; }
    // The text below the lists, which OK acts on.
    std::string StatusText() const;

    // Records a path in the lists as a full path, made in the current folder; the file changes only
    // when the dialog closes or the program ends. Always true.
    bool AddToHistory(const std::string& path);
    // Shows the dialog modally through the prompt service; FileChosen and ChosenFile then tell
    // what the user picked.
    void ShowModally();
    // Writes the entries into the history file, unless there are none. False (after a message)
    // when the file cannot be written.
    bool SaveHistory();

    // ---- handlers ----
    void FormCreate();
    void FormClose();
    void HistOKButClick();
    void HistCANCELButClick();
    void HistDELButClick();
    void HistTOPButClick();
    void HistClearButClick();
    void HistFileBoxClick();
    void HistDirBoxClick();

protected:
    // OK, CANCEL, Esc and the close box all end here.
    void done(int result) override;

private:
    void ShowLists(int selectedFile);
    int SelectedFile() const;  // -1 when no entry is selected
    void SetStatusText(const std::string& text);

    std::string fileName_;
    IPromptService* prompts_;
    std::function<void(const std::string&)> openFolder_;
    TControlRegistry controls_;
    THistoryList list_;
};

}  // namespace kv
