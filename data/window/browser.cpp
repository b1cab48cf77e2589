// The SPSS file browser of the data page: a volume box, a folder list and a list of the .sav files
// in the folder, kept in step; the size, date, counts and dictionary of the file selected; OPEN.
// The missing-value sheet's treatment box.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

#include "handlers.h"
#include "mainform.h"
#include "rm_format.h"
#include "run_steps.h"
#include "sav_browser.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// Folder entries carry their full path under this role, because their visible text is an indented
// name.
constexpr int PathRole = Qt::UserRole;
const char* const FileMask = "*.sav";
// A button's position is the unit number handed to PreviewSizeText, 0 for opt_byte up to 3 for
// opt_giga; the handler table in ConnectBrowserHandlers keeps the same order.
const char* const BrowserUnitButtons[] = {"opt_byte", "opt_kilo", "opt_mega", "opt_giga"};

}  // namespace

// The panel stays hidden until spss_preview_butClick shows it. Each Row and the Group are closed
// by an End of their own, and the names given here are the ones the other methods look the widgets
// up by.
void TMainForm::BuildSpssBrowser(TFormBuilder& p)
{
    QWidget* panel = p.Group("spss_preview_panel", "   Preview SPSS data  ");
    panel->hide();
    p.Combo("DriveComboBox2", "", false);
    p.Row();
    p.List("DirectoryListBox2", "");
    p.List("FileListBox1", "");
    p.End();
    p.Label("dirlabel", "");
    p.Edit("prev_fn", "File:", FileMask).ReadOnly().Width(300);
    p.Row();
    p.Panel("prev_fs", "Size:", " ---").Width(110);
    p.Panel("prev_fc", "Changed:", " ---").Width(150);
    p.End();
    p.Row();
    p.Panel("prev_var", "Variables:", " ---").Width(70);
    p.Panel("prev_obs", "Cases:", " ---").Width(70);
    p.Radio("opt_byte", "B", false);
    p.Radio("opt_kilo", "K", true);
    p.Radio("opt_mega", "M", false);
    p.Radio("opt_giga", "G", false);
    p.End();
    p.Grid("spss_preview_grid", 2, 1);
    p.Button("OpenSPSSPrevbut", "OPEN").Disabled();
    p.End();
    for (QWidget* list : {controls_.Widget("DirectoryListBox2"), controls_.Widget("FileListBox1")})
        list->setMinimumHeight(140);
    auto* dictionary = C<QTableWidget>("spss_preview_grid");
    dictionary->setMinimumHeight(160);
    dictionary->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TMainForm::ConnectBrowserHandlers()
{
    OnClick(this, C<QPushButton>("spss_preview_but"), &TMainForm::spss_preview_butClick);
    OnClick(this, C<QPushButton>("OpenSPSSPrevbut"), &TMainForm::OpenSPSSPrevbutClick);
    void (TMainForm::*const units[])() = {&TMainForm::opt_byteClick, &TMainForm::opt_kiloClick,
                                          &TMainForm::opt_megaClick, &TMainForm::opt_gigaClick};
    // toggled fires for the button going off as well as for the one coming on; only the latter
    // runs its handler, so a change of unit redraws the size once.
    for (int u = 0; u < 4; ++u)
        connect(C<QRadioButton>(BrowserUnitButtons[u]), &QRadioButton::toggled, this, [this, handler = units[u]](bool on) {
            if (on) GuardedSlot(this, handler)();
        });
    connect(C<QComboBox>("DriveComboBox2"), &QComboBox::activated, this,
            GuardedSlot(this, &TMainForm::DriveComboBox2Change));
    auto* folders = C<QListWidget>("DirectoryListBox2");
    connect(folders, &QListWidget::itemActivated, this, GuardedSlot(this, &TMainForm::DirectoryListBox2Change));
    auto* files = C<QListWidget>("FileListBox1");
    // The box shows the selected name, or the mask while none is selected; every change of it is
    // a change of the list.
    connect(files, &QListWidget::currentRowChanged, this, [this, files](int row) {
        // prev_fn is set first because both handlers build the path from its text.
        // FileListBox1Click goes before FileListBox1Change, so OPEN is enabled even when the
        // dictionary then cannot be read.
        Guarded(services_, [this, files, row] {
            C<QLineEdit>("prev_fn")->setText(row >= 0 ? files->item(row)->text() : QString::fromLatin1(FileMask));
            if (row >= 0) FileListBox1Click();
            FileListBox1Change();
        });
    });
    // A click on the row already selected changes no row, so it needs a connection of its own.
    connect(files, &QListWidget::itemClicked, this, GuardedSlot(this, &TMainForm::FileListBox1Click));
    connect(files, &QListWidget::itemDoubleClicked, this, GuardedSlot(this, &TMainForm::FileListBox1DblClick));
    connect(C<QComboBox>("opt_mvtreat"), &QComboBox::activated, this, GuardedSlot(this, &TMainForm::opt_mvtreatChange));
}

// Switches the browser on or off. The panel's tag holds the state, 1 while shown, and OpenSPSSBut
// is disabled for that time, its bold type passing to the browser's own OPEN button.
void TMainForm::spss_preview_butClick()
{
    QWidget* panel = controls_.Widget("spss_preview_panel");
    auto* button = C<QPushButton>("spss_preview_but");
    const bool show = Tag(panel) == 0;
    if (show) {
        // Listed afresh at every showing: files may have come or gone meanwhile.
        const QString kept = Qs(browsedFolder_);
        // The folder last browsed is taken up again, unless there is none or it has since
        // vanished; then the current folder is listed.
        BrowseFolder(Ss(!kept.isEmpty() && QDir(kept).exists() ? kept : QDir::currentPath()));
        panel->show();
        panel->raise();
    } else {
        panel->hide();
    }
    SetBoldFont(button, !show);
    SetBoldFont(controls_.Widget("OpenSPSSBut"), !show);
    controls_.Widget("OpenSPSSBut")->setEnabled(!show);
    SetBoldFont(controls_.Widget("OpenSPSSPrevbut"), show);
    button->setText(show ? QStringLiteral("PREVIEW OFF") : QStringLiteral("PREVIEW..."));
    SetTag(panel, show ? 1 : 0);
}

// Makes the given folder the listed one and refills the drive box, folder list and file list from
// it, so that the three agree. Any file selection is lost.
void TMainForm::BrowseFolder(const std::string& folder)
{
    // A relative path is resolved against the current folder and ".." parts are removed:
    // "/data/a/../b" becomes "/data/b".
    const QString path = QDir::cleanPath(QFileInfo(Qs(folder)).absoluteFilePath());
    browsedFolder_ = Ss(path);

    auto* drives = C<QComboBox>("DriveComboBox2");
    std::vector<std::string> roots;
    for (const TDriveInfo& volume : Volumes().Volumes()) roots.push_back(volume.DriveLetter);
    // The index of the root the folder lies under; a negative one leaves the box without a choice,
    // and "/" then serves as the root of the folder list.
    const int volume = RootHolding(roots, browsedFolder_);
    drives->clear();
    for (const std::string& root : roots) drives->addItem(Qs(root));
    drives->setCurrentIndex(volume);

    const QDir dir(path);
    std::vector<std::string> below;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        below.push_back(Ss(name));
    auto* folders = C<QListWidget>("DirectoryListBox2");
    const QSignalBlocker quietFolders(folders);
    folders->clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const TFolderEntry& entry : FolderListEntries(volume >= 0 ? roots[static_cast<std::size_t>(volume)] : "/",
                                                       browsedFolder_, below)) {
        auto* item = new QListWidgetItem(entry.Open ? open : closed, QString(entry.Level * 2, QLatin1Char(' ')) + Qs(entry.Name));
        item->setData(PathRole, Qs(entry.Path));
        folders->addItem(item);
        if (entry.Open) folders->setCurrentItem(item);
    }
    C<QLabel>("dirlabel")->setText(path);

    auto* files = C<QListWidget>("FileListBox1");
    {
        // Clearing and refilling could otherwise fire currentRowChanged and run the selection
        // handler on a half-filled list. What it would have done is done by hand below.
        const QSignalBlocker quietFiles(files);
        files->clear();
        // Without QDir::CaseSensitive the mask ignores case, so DATA.SAV is listed too.
        files->addItems(dir.entryList({QString::fromLatin1(FileMask)}, QDir::Files, QDir::Name | QDir::IgnoreCase));
        files->setCurrentRow(-1);
    }
    // Nothing is selected in the new folder: nothing to open.
    controls_.Widget("OpenSPSSPrevbut")->setEnabled(false);
    C<QLineEdit>("prev_fn")->setText(QString::fromLatin1(FileMask));
    // With the mask in prev_fn this ends at the failed open, so the panels go on describing the
    // file last shown.
    FileListBox1Change();
}

void TMainForm::DriveComboBox2Change()
{
    const QString root = C<QComboBox>("DriveComboBox2")->currentText();
    if (!root.isEmpty()) BrowseFolder(Ss(root));
}

void TMainForm::DirectoryListBox2Change()
{
    const QListWidgetItem* item = C<QListWidget>("DirectoryListBox2")->currentItem();
    // BrowseFolder clears the list and with it this item, so the path is copied out first.
    if (item != nullptr) BrowseFolder(Ss(item->data(PathRole).toString()));
}

// The file named in prev_fn, in the listed folder; the program's current folder plays no part.
std::string TMainForm::BrowsedFilePath() const
{
    const QString name = C<QLineEdit>("prev_fn")->text();
    return Ss(QDir(Qs(browsedFolder_)).absoluteFilePath(name));
}

void TMainForm::FileListBox1Change()
{
    const std::string name = TextOf(controls_, "prev_fn");
    if (name.empty()) return;
    const std::string path = BrowsedFilePath();
    // Only what can be opened as a file is looked at: the mask, a vanished or unreadable file
    // are passed over without a word.
    QFile bytes(Qs(path));
    if (!bytes.open(QIODevice::ReadOnly)) return;
    previewBytes_ = bytes.size();
    bytes.close();
    const QDateTime changed = QFileInfo(Qs(path)).lastModified();

    // Whatever follows, the panels describe this file and no other one.
    ShowPreviewSize();
    C<QLabel>("prev_fc")->setText(QStringLiteral(" ") + Qs(RunStartText(changed)));
    auto* table = C<QTableWidget>("spss_preview_grid");
    TGridQt grid(table);
    // Cut to the heading row before reading, so that a file whose dictionary fails leaves no
    // variables of the previous file on show.
    grid.SetRowCount(1);
    grid.SetColCount(2);
    SetFixedCells(table, 1, 0);
    table->setColumnWidth(0, 100);
    table->setColumnWidth(1, 300);
    grid.SetCell(0, 0, "Variable");
    grid.SetCell(1, 0, "Label");
    TSavDictionary dictionary;
    std::string failure;
    try {
        dictionary = ReadSavDictionary(path, &failure);
    } catch (const std::exception&) {
        // Only the counts go back to " ---"; size and date stay, as they were read from the file
        // system and hold for this file.
        C<QLabel>("prev_var")->setText(QStringLiteral(" ---"));
        C<QLabel>("prev_obs")->setText(QStringLiteral(" ---"));
        services_.Prompts->ShowMessage(WithReason("Error opening " + name, failure));
        return;
    }
    const auto k = static_cast<std::int32_t>(dictionary.Variables.size());
    C<QLabel>("prev_var")->setText(QStringLiteral(" ") + Qs(IntText(k)));
    C<QLabel>("prev_obs")->setText(QStringLiteral(" ") + Qs(IntText(dictionary.Cases)));
    // Row 0 is the heading, so 12 variables take 13 rows and entry i - 1 goes into row i.
    grid.SetRowCount(k + 1);
    for (std::int32_t i = 1; i <= k; ++i) {
        const TSavDictionary::TEntry& v = dictionary.Variables[static_cast<std::size_t>(i - 1)];
        grid.SetCell(0, i, "   " + v.Name);
        grid.SetCell(1, i, v.Label.empty() ? std::string(" - none - ") : v.Label);
    }
}

void TMainForm::ShowPreviewSize()
{
    if (previewBytes_ < 0) return;  // no file shown yet: the panel keeps its " ---"
    int unit = 1;
    for (int u = 0; u < 4; ++u)
        if (C<QRadioButton>(BrowserUnitButtons[u])->isChecked()) unit = u;
    C<QLabel>("prev_fs")->setText(Qs(PreviewSizeText(previewBytes_, unit)));
}

void TMainForm::opt_byteClick() { ShowPreviewSize(); }
void TMainForm::opt_kiloClick() { ShowPreviewSize(); }
void TMainForm::opt_megaClick() { ShowPreviewSize(); }
void TMainForm::opt_gigaClick() { ShowPreviewSize(); }

// Enables OPEN and shows the full path in place of the folder; reached both from a change of row
// and from a click.
void TMainForm::FileListBox1Click()
{
    if (C<QListWidget>("FileListBox1")->currentRow() < 0) return;
    C<QLabel>("dirlabel")->setText(Qs(BrowsedFilePath()));
    controls_.Widget("OpenSPSSPrevbut")->setEnabled(true);
}

// Also serves the OPEN button, so the check for a selected row guards both ways in. The data grid
// page is shown only after a successful load.
void TMainForm::FileListBox1DblClick()
{
    if (C<QListWidget>("FileListBox1")->currentRow() < 0) return;
    // A failed load has shown the loader's message, a declined one none.
    if (LoadDataFile(BrowsedFilePath(), 1, true)) ShowPage(controls_.Widget("DAT_GRID_Page"));
}

void TMainForm::OpenSPSSPrevbutClick() { FileListBox1DblClick(); }

void TMainForm::opt_mvtreatChange()
{
    // Index 4 is the fifth entry; any other choice disables both the label and opt_p_repl.
    const bool random = C<QComboBox>("opt_mvtreat")->currentIndex() == 4;
    for (const char* name : {"opt_p_label", "opt_p_repl"}) controls_.Widget(name)->setEnabled(random);
}

}  // namespace kv
