// The open-and-preview dialog: a file list of the current folder with sizes, dates and the counts
// of SPSS files, a preview of a file's dictionary or lines, and the choice of one file to open.
// Every listing makes the listed folder the current folder of the program.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "SPSSData.h"
#include "controls.h"
#include "drive_info.h"

class QTableWidget;

namespace kv {

class IPromptService;

// The mounted volumes as the system reports them (data/window/drives.cpp).
IVolumeSource& SystemVolumes();

class Topenform : public QDialog {
    Q_OBJECT
public:
    // volumes gives the drive tabs when the dialog is shown.
    Topenform(IPromptService& prompts, std::function<TDriveInfoArray()> volumes, QWidget* parent = nullptr);

    TControlRegistry& Controls() { return controls_; }
    // Shows the dialog modally through the prompt service. Afterwards Tag() of the dialog is 1
    // when a file was chosen, whose absolute path ChosenPath() then gives; 0 otherwise.
    void ShowModally();
    const std::string& ChosenPath() const { return chosenPath_; }
    // The chosen or highlighted file's name as listed (the caption of currfile).
    std::string CurrentFile() const;

    // Lists the folder into the file list after making it the current folder; a folder that
    // cannot be entered lists the current folder instead.
    void ListDirectory(const std::string& folder);

    // ---- handlers ----
    void FormShow();
    void okbutClick();
    void cnbutClick();
    void nc_treeClick();
    void tree_okClick();
    void Button1Click();
    void units_okClick();
    void nc_helpClick();
    void nc_help_okClick();
    void opt_ncClick();
    void ListAgain();  // the unit buttons and the filter
    void drivetabsChange(int index);
    void nc_dirChange();
    void nc_drvChange();
    void filegrid2Click(int row);
    void filegrid2DblClick();
    void filegrid2Backspace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* FileGrid() const;
    void Choose(const std::string& name);
    void PreviewDictionary(const std::string& name);
    void PreviewText(const std::string& name);
    void CentreAndShow(const char* panel);
    void ShowTreeAt(const QString& folder);
    bool CountSavFile(const std::string& name, std::int32_t& variables, std::int32_t& cases);
    void Guard(const std::function<void()>& handler);

    IPromptService* prompts_;
    std::function<TDriveInfoArray()> volumes_;
    TControlRegistry controls_;
    // Reads the dictionaries of the listing and the preview; never the window's loaded source.
    TSPSSDataFile SPSSData2;
    std::string chosenPath_;
    int driveTab_ = -1;  // the tab of the folder listed, to go back to when a drive is not ready
};

}  // namespace kv
