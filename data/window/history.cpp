// The file history: its dialog, its file and the window's side of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "appglobals.h"
#include "handlers.h"
#include "histform.h"
#include "mainform.h"
#include "services.h"
#include "text_data.h"

namespace kv {

namespace {

// Writable, and not marked read-only: the mode bits count also for an administrator.
bool FolderWritable(const QString& folder)
{
    const QFileInfo info(folder);
    // One write bit of the three is enough. For a folder of mode 0555 the mask leaves 0, so it
    // counts as not writable even where isWritable() answers yes.
    constexpr QFile::Permissions WriteBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & WriteBits) != 0;
}

}  // namespace

// The user's data location is looked up only when the program's folder cannot be written.
// Otherwise dataFolder stays empty, and HistoryFilePath() makes the choice from the three values.
std::string DeriveHistoryFileName(const std::string& executableFolder)
{
    const bool writable = FolderWritable(Qs(executableFolder));
    std::string dataFolder;
    if (!writable) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!folder.isEmpty()) {
            // mkpath() also makes missing parent folders and succeeds when the folder is already
            // there.
            QDir().mkpath(folder);
            dataFolder = Ss(folder);
        }
    }
    return HistoryFilePath(executableFolder, writable, dataFolder);
}

// ---- the dialog ---------------------------------------------------------------------------------

THistForm::THistForm(std::string historyFileName, IPromptService& prompts,
                     std::function<void(const std::string& folder)> openFolder, QWidget* parent)
    : QDialog(parent), fileName_(std::move(historyFileName)), prompts_(&prompts), openFolder_(std::move(openFolder))
{
    setObjectName(QStringLiteral("HistForm"));
    setWindowTitle(QStringLiteral("Kastelvorn: History"));
    resize(404, 404);
    setMinimumSize(400, 400);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical);
    outer->addWidget(splitter, 1);
    auto* filePane = new QWidget;
    splitter->addWidget(filePane);
    {
        // Each builder lives in a block of its own, so it is destroyed before the next pane is
        // built.
        TFormBuilder b(controls_, filePane);
        b.Note("  Recently used files");
        b.List("HistFileBox", "");
    }
    auto* folderPane = new QWidget;
    splitter->addWidget(folderPane);
    {
        TFormBuilder b(controls_, folderPane);
        b.Note("  Recently used directories");
        b.List("HistDirBox", "");
    }
    auto* bar = new QWidget;
    outer->addWidget(bar);
    {
        TFormBuilder b(controls_, bar);
        b.Row();
        b.Button("HistOKBut", "OK");
        b.Button("HistCANCELBut", "CANCEL");
        b.Stretch();
        b.Button("HistDELBut", "DELETE").Hint("Delete selected entry");
        b.Button("HistTOPBut", "TOP").Hint("Move selected entry to top of the list");
        b.Button("HistClearBut", "CLEAR").Hint("Clear the list (delete all)");
        b.End();
    }
    // The status text spans the dialog's width, as a status bar does.
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    outer->addWidget(status);
    // The label is made without a builder, so it is registered by hand: StatusText() and
    // SetStatusText() look it up in controls_.
    controls_.Add(status, TControlKind::Panel);
    controls_.As<QPushButton>("HistOKBut")->setDefault(true);

    // An exception must not leave a Qt slot, so each button's handler runs inside a try block and
    // a failure becomes a message.
    auto connectButton = [this](const char* name, void (THistForm::*handler)()) {
        connect(controls_.As<QPushButton>(name), &QPushButton::clicked, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                prompts_->ShowMessage(UserMessageOf(e));
            }
        });
    };
    connectButton("HistOKBut", &THistForm::HistOKButClick);
    connectButton("HistCANCELBut", &THistForm::HistCANCELButClick);
    connectButton("HistDELBut", &THistForm::HistDELButClick);
    connectButton("HistTOPBut", &THistForm::HistTOPButClick);
    connectButton("HistClearBut", &THistForm::HistClearButClick);
    auto* files = controls_.As<QListWidget>("HistFileBox");
    connect(files, &QListWidget::itemClicked, this, [this] { HistFileBoxClick(); });
    // The first click of a double click has already put the path into the status line, which is
    // where HistOKButClick() reads it.
    connect(files, &QListWidget::itemDoubleClicked, this, [this] { HistOKButClick(); });
    connect(controls_.As<QListWidget>("HistDirBox"), &QListWidget::itemClicked, this, [this] { HistDirBoxClick(); });

    // This comes last because it fills the two list boxes, which must exist and be registered by
    // then.
    FormCreate();
}

// The status line holds the user's choice, from either list. OK reads this text and not the lists'
// selection.
std::string THistForm::StatusText() const { return Ss(controls_.As<QLabel>("StatusBar")->text()); }

void THistForm::SetStatusText(const std::string& text) { controls_.As<QLabel>("StatusBar")->setText(Qs(text)); }

// Both boxes are emptied and filled again from list_, which drops the selection. A row outside the
// list, such as -1, leaves nothing selected.
void THistForm::ShowLists(int selectedFile)
{
    auto fill = [](QListWidget* box, const std::vector<std::string>& entries) {
        box->clear();
        for (const std::string& entry : entries) box->addItem(Qs(entry));
    };
    auto* files = controls_.As<QListWidget>("HistFileBox");
    fill(files, list_.Files());
    fill(controls_.As<QListWidget>("HistDirBox"), list_.Folders());
    if (selectedFile >= 0 && selectedFile < files->count()) files->setCurrentRow(selectedFile);
}

// An item can be current without being selected, for instance after the box merely got the focus,
// so both are tested. The answer is -1 when nothing is selected.
int THistForm::SelectedFile() const
{
    const auto* files = controls_.As<QListWidget>("HistFileBox");
    const QListWidgetItem* item = files->currentItem();
    return item != nullptr && item->isSelected() ? files->row(item) : -1;
}

void THistForm::FormCreate()
{
    // A missing file is no error: the history then starts empty. Only a file that exists and
    // cannot be read is reported.
    if (QFileInfo::exists(Qs(fileName_))) {
        std::string text;
        if (ReadWholeFile(fileName_, text)) list_.Load(text);
        else prompts_->ShowMessage("Error reading " + fileName_);
    }
    ShowLists(-1);
}

bool THistForm::AddToHistory(const std::string& path)
{
    // Read before ShowLists() empties the box. What is kept is the row number, not the entry that
    // stood there.
    const int selected = SelectedFile();
    // A relative name holds only in the folder current now; a full one holds from any folder in
    // any later session, and names one file in one form only.
    list_.Add(FullPath(path));
    ShowLists(selected);
    return true;
}

void THistForm::ShowModally()
{
    // The dialog object is used again at each showing. Without this reset, a file chosen last time
    // would be loaded again after CANCEL.
    FileChosen = false;
    prompts_->ShowModal(*this);
}

bool THistForm::SaveHistory()
{
    // An empty list writes nothing and counts as success, so a file already on disc stays.
    // HistClearButClick() removes it itself for that reason.
    if (list_.Files().empty()) return true;
    const QString name = Qs(fileName_);
    QDir().mkpath(QFileInfo(name).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a failed
    // save leaves the earlier history intact.
    QSaveFile file(name);
    const std::string text = list_.Text();
    // The steps stop at the first failure: after a short write commit() is not reached, and the
    // temporary file is discarded.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size())
                         && file.commit();
    if (!written) prompts_->ShowMessage("Error saving " + fileName_);
    return written;
}

// accept(), reject() and the Escape key all end here, so the history is saved however the dialog
// is closed.
void THistForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The result is dropped on purpose of closing: SaveHistory() has already shown a failure, and the
// dialog closes all the same.
void THistForm::FormClose() { SaveHistory(); }

void THistForm::HistOKButClick()
{
    const std::string status = StatusText();
    if (status.empty()) {
        prompts_->ShowMessage("No entry selected.");
        return;
    }
    // Set before the path is checked, so it may also name a folder or a missing file. Only
    // FileChosen tells that it can be loaded.
    ChosenFile = status;
    // A final slash marks a folder: "/data/x/" goes to the open dialog, "/data/x/a.sav" is taken
    // as a file. back() needs the test for empty text above.
    if (status.back() == '/') {
        if (openFolder_) openFolder_(status);
        // Ends with FileChosen still false, so HistoryButClick() loads nothing after the callback
        // has done its work.
        reject();
        return;
    }
    if (QFileInfo(Qs(status)).isFile()) {
        FileChosen = true;
        accept();
        return;
    }
    prompts_->ShowMessage("File " + status + " not found.");
}

void THistForm::HistCANCELButClick() { reject(); }

void THistForm::HistDELButClick()
{
    const int selected = SelectedFile();
    if (selected < 0) return;
    list_.Remove(selected);
    // No row is selected afterwards, so pressing DELETE again removes nothing until another entry
    // is picked.
    ShowLists(-1);
}

void THistForm::HistTOPButClick()
{
    if (list_.Files().empty()) {
        prompts_->ShowMessage("The file history is empty.");
        return;
    }
    const int selected = SelectedFile();
    // -1 means that nothing is selected, and row 0 is at the top already.
    if (selected <= 0) return;
    list_.MoveToTop(selected);
    // The selection follows the moved entry: row 3 becomes row 0.
    ShowLists(0);
}

void THistForm::HistClearButClick()
{
    if (list_.Files().empty()) {
        prompts_->ShowMessage("The file history is empty.");
        return;
    }
    if (!prompts_->AskYesNo("Are you sure you want to clear the list?")) return;
    list_.ClearFiles();
    ShowLists(-1);
    // SaveHistory() skips an empty list, so without this removal the old entries would come back
    // from the file at the next start.
    QFile::remove(Qs(fileName_));
}

// The whole entry: a path may hold any character, "]" included.
void THistForm::HistFileBoxClick()
{
    if (const QListWidgetItem* item = controls_.As<QListWidget>("HistFileBox")->currentItem())
        SetStatusText(Ss(item->text()));
}

void THistForm::HistDirBoxClick()
{
    // OK later treats this text as a folder only if it ends in a slash.
    if (const QListWidgetItem* item = controls_.As<QListWidget>("HistDirBox")->currentItem())
        SetStatusText(Ss(item->text()));
}

// ---- the window's side ------------------------------------------------------------------------

THistForm& TMainForm::HistoryForm()
{
    // Made on first use and then kept. The window is its parent and deletes it; the constructor
    // reads the history file.
    if (histForm_ == nullptr) {
        histForm_ = new THistForm(HistoryFileName, *services_.Prompts,
                                  [this](const std::string& folder) {
                                      GuardedCommand(this, [this, &folder] {
                                          // The folder must be set first: OpenSPSSButClick()
                                          // passes OpenDlg on to the file dialog without changing
                                          // InitialDir.
                                          OpenDlg.InitialDir = folder;
                                          OpenSPSSButClick();
                                      });
                                  },
                                  this);
    }
    return *histForm_;
}

void TMainForm::AddToHistory(const std::string& fileName) { HistoryForm().AddToHistory(fileName); }

// The dialog is made on first use, so that the entries of the file are there also when asked for
// before anything was recorded.
std::vector<std::string> TMainForm::HistoryEntries() const
{
    return const_cast<TMainForm*>(this)->HistoryForm().List().Files();
}

void TMainForm::HistoryButClick()
{
    THistForm& history = HistoryForm();
    history.ShowModally();
    const std::string& chosen = history.ChosenFile;
    // The length is tested before compare(), since size() - 3 would wrap around for a shorter
    // name. "x.sav" goes on to the load, "x.dat" does not.
    if (!history.FileChosen || chosen.size() < 3 || chosen.compare(chosen.size() - 3, 3, "sav") != 0) return;
    // The path came out of the history, so it is not recorded again.
    if (LoadDataFile(chosen, 1, false)) {
        ShowPage(controls_.Widget("DAT_GRID_Page"));
        SetStatusText(0, " Data read successfully.");
    }
}

}  // namespace kv
