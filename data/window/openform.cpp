// The open-and-preview dialog and the window's EXT. PREVIEW button.
#include "openform.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "handlers.h"
#include "mainform.h"
#include "open_listing.h"
#include "rm_format.h"
#include "services.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// Lets the user browse folders and look into a file before opening it: an SPSS file shows its
// variables, another file its text. The process's current folder is the shared state: tabs, tree,
// double click and Backspace change it, ListDirectory() lists it, and the grid's bare names are
// relative to it. A click stores the name in "currfile" and fills a preview; OPEN or a double
// click goes through Choose(), which keeps the full path and sets the dialog's tag to 1.
// nc_butClick() reads both after the modal call and loads the file. Counting and previewing share
// SPSSData2, so each closes or abandons it.
const char* const OpenUnitButtons[] = {"unit_b", "unit_k", "unit_m", "unit_g"};
// The order matches the entries of "nc_filt", whose index picks the mask in ListDirectory(). The
// unit buttons above are tied to the unit's number in the same way.
const char* const FilterMasks[] = {"*.*", "*.sav", "*.dat"};

// A side panel floating over the dialog, hidden until asked for.
QFrame* SidePanel(TControlRegistry& controls, QWidget* dialog, const char* name, int width, int height)
{
    // A child of the dialog that is put into no layout, so it keeps its size and floats where
    // move() places it.
    auto* frame = new QFrame(dialog);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->resize(width, height);
    frame->hide();
    controls.Add(frame, TControlKind::Panel);
    return frame;
}

}  // namespace

Topenform::Topenform(IPromptService& prompts, std::function<TDriveInfoArray()> volumes, QWidget* parent)
    : QDialog(parent), prompts_(&prompts), volumes_(std::move(volumes))
{
    setObjectName(QStringLiteral("openform"));
    setWindowTitle(QStringLiteral("Preview and open datafile"));
    resize(960, 600);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("drivetabs"));
    tabs->setExpanding(false);
    outer->addWidget(tabs);
    // Made without a builder, so it is registered by hand; FormShow() and drivetabsChange() look
    // it up by name.
    controls_.Add(tabs, TControlKind::PageControl);

    auto* panes = new QHBoxLayout;
    outer->addLayout(panes, 1);
    auto* left = new QWidget;
    panes->addWidget(left, 3);
    {
        TFormBuilder b(controls_, left);
        b.Label("nc_dirname", "");
        // The file grid takes the spare height, and the labels above and below keep their own.
        b.Box()->setStretchFactor(b.Grid("filegrid2", 5, 2).Widget(), 1);
        b.Label("dirinfo", "");
    }
    auto* right = new QWidget;
    panes->addWidget(right, 2);
    // The two previews share one pane. PreviewDictionary() and PreviewText() each show their own
    // and hide the other.
    QWidget* dictionaryPane = nullptr;
    QWidget* textPane = nullptr;
    {
        TFormBuilder b(controls_, right);
        b.Label("selfilename", "").Widget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        dictionaryPane = b.Grid("spss_preview2_grid", 3, 1).Widget();
        textPane = b.Frame("nc_preview_panel");
        b.Memo("nc_preview").ReadOnly();
        b.Label("linecount", "").Widget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b.End();
    }
    // The preview shown fills the pane below the file's name, leaving nothing to the builder's
    // closing stretch.
    for (auto* column : right->findChildren<QVBoxLayout*>()) {
        // setStretchFactor() changes nothing in a layout that does not hold the widget, so trying
        // every column below the pane does no harm.
        column->setStretchFactor(dictionaryPane, 1000);
        column->setStretchFactor(textPane, 1000);
    }
    auto* bar = new QWidget;
    outer->addWidget(bar);
    {
        TFormBuilder b(controls_, bar);
        b.Row();
        b.Combo("nc_filt", "", false);
        b.Radio("unit_b", "B", false);
        // KB is checked at the start, in line with the unit ListDirectory() falls back on.
        b.Radio("unit_k", "KB", true);
        b.Radio("unit_m", "MB", false);
        b.Radio("unit_g", "GB", false);
        b.Button("Button1", "?").Width(30);
        b.Check("opt_nc", "classical look", false);
        b.Button("nc_tree", "TREE").Hint("Display the tree panel.");
        b.Button("nc_help", "HELP").Hint("Some hints for using this interface...");
        b.Stretch();
        b.Panel("currfile", "", "").Width(200);
        b.Button("okbut", "OPEN").Hint("Open the highlighted file").Bold();
        b.Button("cnbut", "CANCEL").Hint("Close this window without opening a file");
        b.End();
    }
    {
        TFormBuilder b(controls_, SidePanel(controls_, this, "nc_treepanel", 320, 420));
        b.Row();
        b.Note("Directory Tree");
        b.Stretch();
        b.Button("Button2", "X").Hint("Close the tree panel.").Width(30);
        b.End();
        b.Combo("nc_drv", "", false);
        auto* tree = new QTreeView;
        tree->setObjectName(QStringLiteral("nc_dir"));
        tree->setHeaderHidden(true);
        b.Box()->addWidget(tree, 1);
        // The tree is made by hand and must be registered for the later look-ups. It gets its
        // model only when the panel is first opened.
        b.Adopt(tree, TControlKind::Tree);
        b.Button("tree_ok", "OK").Hint("Close the tree panel.");
    }
    {
        TFormBuilder b(controls_, SidePanel(controls_, this, "nc_help_panel", 480, 220));
        b.Row();
        b.Note(" HELP");
        b.Stretch();
        b.Button("Button5", "X").Width(30);
        b.End();
        b.Memo("nc_help_text").ReadOnly();
        b.Button("nc_help_ok", "OK");
    }
    {
        TFormBuilder b(controls_, SidePanel(controls_, this, "nc_unitspanel", 260, 200));
        b.Row();
        b.Note(" Units of Measurement");
        b.Stretch();
        b.Button("Button3", "X").Width(30);
        b.End();
        for (const char* line : {"  1 Bit (b) = 0 or 1", "  1 Byte (B) = 8 Bit", "  1 KiloByte (KB) = 1024 B",
                                 "  1 MegaByte (MB) = 1024 KB", "  1 GigaByte (GB) = 1024 MB"})
            b.Note(line);
        b.Button("units_ok", "OK");
    }

    // FormCreate: the grids' headers and widths, "[..]" in row 1, the filter on SPSS files.
    QTableWidget* files = FileGrid();
    TGridQt list(files);
    const char* const headers[] = {"Name", "Size", "Date", "Vars", "Obs"};
    // The size column is wider than the sizes of 32-bit counts needed: a file of gigabytes in
    // bytes or kilobytes takes more digits.
    const int widths[] = {160, 100, 150, 50, 50};
    for (int c = 0; c < 5; ++c) {
        list.SetCell(c, 0, headers[c]);
        files->setColumnWidth(c, widths[c]);
    }
    // Written once only: ListDirectory() never shrinks the grid below two rows and fills it from
    // row 2, so the way to the parent folder stays in place.
    list.SetCell(0, 1, "[..]");
    SetFixedCells(files, 1, 0);
    files->setSelectionBehavior(QAbstractItemView::SelectRows);
    files->setSelectionMode(QAbstractItemView::SingleSelection);
    files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's key presses pass through eventFilter() first, which gives Enter and Backspace
    // their meaning here.
    files->installEventFilter(this);
    auto* dictionary = controls_.As<QTableWidget>("spss_preview2_grid");
    TGridQt dict(dictionary);
    const char* const dictHeaders[] = {" No.", " Name", " Label"};
    const int dictWidths[] = {40, 100, 200};
    for (int c = 0; c < 3; ++c) {
        dict.SetCell(c, 0, dictHeaders[c]);
        dictionary->setColumnWidth(c, dictWidths[c]);
    }
    SetFixedCells(dictionary, 1, 0);
    dictionary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    controls_.Widget("nc_preview_panel")->hide();
    auto* filter = controls_.As<QComboBox>("nc_filt");
    filter->addItems({QStringLiteral("All files (*.*)"), QStringLiteral("SPSS Data (*.sav)"),
                      QStringLiteral("ASCII Data (*.dat)")});
    // Index 1 is "*.sav". The connection made below listens to activated, which only a user's
    // choice sends, so this starts no listing.
    filter->setCurrentIndex(1);
    // Set before the first Open(). This reader is used for counts and variable lists; no case
    // values are taken from it.
    SPSSData2.DictionaryOnly = true;

    // Button handlers run through Guard(), so an exception in one ends as a message. Two buttons
    // may share a handler, as "X" and "OK" of a panel do.
    auto button = [this](const char* name, void (Topenform::*handler)()) {
        connect(controls_.As<QPushButton>(name), &QPushButton::clicked, this, [this, handler] {
            Guard([this, handler] { (this->*handler)(); });
        });
    };
    button("okbut", &Topenform::okbutClick);
    button("cnbut", &Topenform::cnbutClick);
    button("nc_tree", &Topenform::nc_treeClick);
    button("Button2", &Topenform::tree_okClick);
    button("tree_ok", &Topenform::tree_okClick);
    button("Button1", &Topenform::Button1Click);
    button("units_ok", &Topenform::units_okClick);
    button("Button3", &Topenform::units_okClick);
    button("nc_help", &Topenform::nc_helpClick);
    button("nc_help_ok", &Topenform::nc_help_okClick);
    button("Button5", &Topenform::nc_help_okClick);
    connect(controls_.As<QCheckBox>("opt_nc"), &QCheckBox::toggled, this, [this] { Guard([this] { opt_ncClick(); }); });
    for (const char* name : OpenUnitButtons)
        connect(controls_.As<QRadioButton>(name), &QRadioButton::toggled, this, [this](bool on) {
            // A change of unit sends toggled twice, from the button going off and the one going
            // on. Listening to the latter gives one listing per change.
            if (on) Guard([this] { ListAgain(); });
        });
    connect(filter, &QComboBox::activated, this, [this] { Guard([this] { ListAgain(); }); });
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) { Guard([this, index] { drivetabsChange(index); }); });
    connect(controls_.As<QComboBox>("nc_drv"), &QComboBox::activated, this, [this] { Guard([this] { nc_drvChange(); }); });
    connect(files, &QTableWidget::cellClicked, this, [this](int row, int) { Guard([this, row] { filegrid2Click(row); }); });
    connect(files, &QTableWidget::cellDoubleClicked, this, [this] { Guard([this] { filegrid2DblClick(); }); });
}

// Exceptions must not travel through Qt's event loop, so they are turned into a message at this
// point.
void Topenform::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        prompts_->ShowMessage(UserMessageOf(e));
    }
}

QTableWidget* Topenform::FileGrid() const { return controls_.As<QTableWidget>("filegrid2"); }

// The bare name of the file clicked last, relative to the folder current at that time. It is empty
// until a file has been clicked.
std::string Topenform::CurrentFile() const { return Ss(controls_.As<QLabel>("currfile")->text()); }

void Topenform::ShowModally()
{
    // The dialog object is reused, so the last result is wiped first. Closing it by the window
    // frame then leaves tag 0, the same as CANCEL.
    SetTag(this, 0);
    chosenPath_.clear();
    FormShow();
    prompts_->ShowModal(*this);
}

void Topenform::FormShow()
{
    auto* tabs = controls_.As<QTabBar>("drivetabs");
    const QString current = QDir::currentPath();
    {
        // Removing and adding tabs changes the current tab. Unblocked, the signal would run
        // drivetabsChange() and move to another folder while the tabs are being built.
        const QSignalBlocker quiet(tabs);
        while (tabs->count() > 0) tabs->removeTab(0);
        driveTab_ = -1;
        qsizetype longest = -1;
        // The volumes are asked for at each showing. Without a callback there are simply no tabs.
        for (const TDriveInfo& volume : volumes_ ? volumes_() : TDriveInfoArray{}) {
            const QString root = Qs(volume.DriveLetter);
            const int index = tabs->addTab(root);
            // The tab of the volume that holds the current folder: the one with the longest root.
            const bool holds = current == root || current.startsWith(root.endsWith(u'/') ? root : root + u'/');
            // For "/mnt/usb/data" both "/" and "/mnt/usb" hold the folder, and the longer root
            // wins. The slash added to a root keeps "/mnt/us" from matching.
            if (holds && root.size() > longest) {
                longest = root.size();
                driveTab_ = index;
            }
        }
        if (driveTab_ >= 0) tabs->setCurrentIndex(driveTab_);
        // Read back from the tab bar: when no root holds the folder, this is the tab Qt selected
        // by itself, or -1 without tabs.
        driveTab_ = tabs->currentIndex();
    }
    ListDirectory(Ss(current));
    FileGrid()->setFocus();
}

// Called back by ListFolder() to fill the Vars and Obs columns. After false the two counts are not
// to be relied on, since a failure may come between them.
bool Topenform::CountSavFile(const std::string& name, std::int32_t& variables, std::int32_t& cases)
{
    try {
        SPSSData2.FileName = name;
        SPSSData2.Mode = fmOpenRead;
        SPSSData2.Open();
        variables = SPSSData2.Variables.Count();
        cases = SPSSData2.RecordCount();
        SPSSData2.Close();
        return true;
    } catch (const std::exception&) {
        // Lets go of the file, so that one unreadable file does not stop the counting of the next.
        SPSSData2.Abandon();
        return false;
    }
}

void Topenform::ListDirectory(const std::string& folder)
{
    TBusyCursor busy;
    QTableWidget* files = FileGrid();
    // Hidden while it is filled, so that the cells are not painted one by one.
    files->hide();
    // The list comes back also when a step fails.
    struct TShowAgain {
        QTableWidget* Grid;
        ~TShowAgain() { Grid->show(); }
    } showAgain{files};
    TGridQt list(files);
    // Drops the old entries but keeps the header and "[..]".
    list.SetRowCount(2);
    // The index of the checked button is the unit: 0 for B, 1 for KB, 2 for MB, 3 for GB.
    int unit = 1;
    for (int u = 0; u < 4; ++u)
        if (controls_.As<QRadioButton>(OpenUnitButtons[u])->isChecked()) unit = u;
    const int filter = controls_.As<QComboBox>("nc_filt")->currentIndex();
    // An index outside 0 to 2, such as -1 for no choice, falls back to all files.
    const std::string mask = FilterMasks[filter >= 0 && filter <= 2 ? filter : 0];
    // A folder that cannot be entered leaves the current one, which is listed then.
    QDir::setCurrent(Qs(folder));
    // Lists "." and so the folder just made current; the names it passes on can be opened by
    // CountSavFile() as they are.
    const TFolderListing listing = ListFolder(
        ".", mask, unit, [this](const std::string& name, std::int32_t& variables, std::int32_t& cases) {
            return CountSavFile(name, variables, cases);
        });
    // Row 0 is the header and row 1 is "[..]", so three entries need five rows and start at row 2.
    list.SetRowCount(2 + static_cast<int>(listing.Rows.size()));
    for (std::size_t r = 0; r < listing.Rows.size(); ++r)
        for (int c = 0; c < 5; ++c) list.SetCell(c, static_cast<int>(r) + 2, listing.Rows[r][static_cast<std::size_t>(c)]);
    controls_.As<QLabel>("dirinfo")->setText(Qs(FolderSummaryText(listing.FileCount, listing.ByteTotal)));
    // Taken from the process and not from the argument, so the label is right also when the folder
    // could not be entered.
    controls_.As<QLabel>("nc_dirname")->setText(QDir::currentPath());
}

// Lists the same folder again after a change of unit or filter.
void Topenform::ListAgain() { ListDirectory(Ss(QDir::currentPath())); }

void Topenform::Choose(const std::string& name)
{
    // Kept absolute: the next listing changes the current folder the bare name is relative to.
    chosenPath_ = Ss(QDir::current().absoluteFilePath(Qs(name)));
    // The tag must be set before accept() ends the modal call, because nc_butClick() reads it
    // right after.
    SetTag(this, 1);
    accept();
}

void Topenform::okbutClick()
{
    const std::string name = CurrentFile();
    if (name.empty()) return;
    // The label keeps its name when the folder changes, so the file may not exist where the dialog
    // stands now.
    if (!QFileInfo(Qs(name)).isFile()) {
        prompts_->ShowMessage("Error: file " + name + " not found");
        return;
    }
    Choose(name);
}

void Topenform::cnbutClick()
{
    SetTag(this, 0);
    reject();
}

void Topenform::filegrid2Click(int row)
{
    if (row < 1) return;
    const std::string name = TGridQt(FileGrid()).Cell(0, row);
    // Folder entries are in brackets. A single click only highlights them; a double click or Enter
    // goes into them.
    if (name.empty() || name[0] == '[') return;
    // "currfile" is what OPEN reads later; "selfilename" is only the heading of the preview.
    controls_.As<QLabel>("currfile")->setText(Qs(name));
    controls_.As<QLabel>("selfilename")->setText(Qs(name));
    if (IsSavName(name)) PreviewDictionary(name);
    else PreviewText(name);
}

void Topenform::PreviewDictionary(const std::string& name)
{
    auto* dictionary = controls_.As<QTableWidget>("spss_preview2_grid");
    dictionary->show();
    controls_.Widget("nc_preview_panel")->hide();
    TGridQt grid(dictionary);
    try {
        SPSSData2.FileName = name;
        SPSSData2.Mode = fmOpenRead;
        SPSSData2.Open();
        const std::int32_t n = SPSSData2.Variables.Count();
        grid.SetRowCount(n + 1);
        for (std::int32_t r = 1; r <= n; ++r) {
            // Grid rows count from 1 below the header, the reader's variables from 0: row 1 shows
            // Variables[0].
            const TSPSSVariable& v = SPSSData2.Variables[r - 1];
            grid.SetCell(0, r, " " + IntText(r));
            grid.SetCell(1, r, " " + v.Name);
            grid.SetCell(2, r, " " + (v.VarLabel.empty() ? std::string(" - none - ") : v.VarLabel));
        }
        // Closed at once, since the next listing or preview opens another file with the same
        // reader.
        SPSSData2.Close();
    } catch (const std::exception& e) {
        SPSSData2.Abandon();
        // Only the header stays, so rows of the file shown before, or of a half-read one, do not
        // remain.
        grid.SetRowCount(1);
        prompts_->ShowMessage(WithReason("Error opening " + name, ReadFailureReason(SPSSData2, e)));
    }
}

void Topenform::PreviewText(const std::string& name)
{
    controls_.Widget("spss_preview2_grid")->hide();
    controls_.Widget("nc_preview_panel")->show();
    auto* memo = controls_.As<QPlainTextEdit>("nc_preview");
    memo->clear();
    memo->hide();
    std::vector<std::string> lines;
    // A file that cannot be read shows a single line saying so in place of its text.
    if (!PreviewLines(name, PreviewLineLimit, lines)) lines = {PreviewDeniedLine};
    else {
        // The closing line that marks a cut preview is no line of the file: 101 entries ending in
        // it are counted as 100.
        const auto numbered = static_cast<std::int64_t>(lines.size()) -
                              (!lines.empty() && lines.back() == PreviewTruncatedLine ? 1 : 0);
        controls_.As<QLabel>("linecount")->setText(Qs(IntText(numbered) + " lines"));
    }
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    // The joined text is set in one step while the memo is hidden, which spares a layout for each
    // line.
    memo->setPlainText(Qs(text));
    memo->show();
}

// Runs for a double click and, through eventFilter(), for Enter. A file ends the dialog; a folder
// is entered and listed.
void Topenform::filegrid2DblClick()
{
    QTableWidget* files = FileGrid();
    const int row = files->currentRow();
    if (row < 1) return;
    const std::string name = TrimBlanks(TGridQt(files).Cell(0, row));
    if (name.empty()) return;
    if (name[0] != '[') {
        Choose(name);
        return;
    }
    // Takes off the brackets: "[data]" has six characters, so substr(1, 4) gives "data", and
    // "[..]" gives "..". Without a closing bracket only the first character goes.
    const std::string folder = name.size() >= 2 && name.back() == ']' ? name.substr(1, name.size() - 2) : name.substr(1);
    if (!QDir::setCurrent(Qs(folder))) {
        // The listing stays as it is.
        prompts_->ShowMessage("I/O error 3");
        return;
    }
    ShowTreeAt(QDir::currentPath());
    ListDirectory(Ss(QDir::currentPath()));
}

// Backspace moves to the parent folder only, as the help text says.
void Topenform::filegrid2Backspace()
{
    // When the parent cannot be entered, the list and the tree stay as they are, without a
    // message.
    if (!QDir::setCurrent(QStringLiteral(".."))) return;
    ShowTreeAt(QDir::currentPath());
    ListDirectory(Ss(QDir::currentPath()));
}

bool Topenform::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys pressed in the file grid are caught; other controls keep their usual use of Enter
    // and Backspace.
    if (watched == FileGrid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace) {
            Guard([this] { filegrid2Backspace(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guard([this] { filegrid2DblClick(); });
            // True ends the event here. Passed on, Enter could also reach the dialog and press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Topenform::drivetabsChange(int index)
{
    auto* tabs = controls_.As<QTabBar>("drivetabs");
    // Qt reports -1 when the last tab is gone.
    if (index < 0) return;
    const QString root = tabs->tabText(index);
    if (!QDir::setCurrent(root)) {
        prompts_->ShowMessage(Ss(root) + " not ready.");
        // Going back to the old tab would otherwise call this method again for that tab.
        const QSignalBlocker quiet(tabs);
        if (driveTab_ >= 0) tabs->setCurrentIndex(driveTab_);
        driveTab_ = tabs->currentIndex();
    } else {
        // Remembered only after the folder was entered, so a later failure can return to a tab
        // that worked.
        driveTab_ = index;
        ShowTreeAt(QDir::currentPath());
        ListDirectory(Ss(QDir::currentPath()));
    }
    // The focus returns to the grid, where Enter and Backspace work.
    FileGrid()->setFocus();
}

// ---- the folder tree ------------------------------------------------------------------------------

void Topenform::ShowTreeAt(const QString& folder)
{
    auto* tree = controls_.As<QTreeView>("nc_dir");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    if (model == nullptr) return;  // made when the tree is first shown
    const QModelIndex index = model->index(folder);
    if (!index.isValid()) return;
    // Without the block, moving the tree to the folder would run nc_dirChange() and list that
    // folder once more.
    const QSignalBlocker quiet(tree->selectionModel());
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

void Topenform::nc_treeClick()
{
    QWidget* panel = controls_.Widget("nc_treepanel");
    QWidget* toggle = controls_.Widget("nc_tree");
    // The button's tag is the state of the panel: 1 while it is open, 0 while closed. A second
    // press therefore closes it.
    if (Tag(toggle) != 0) {
        tree_okClick();
        return;
    }
    auto* tree = controls_.As<QTreeView>("nc_dir");
    if (tree->model() == nullptr) {
        // Made on first use: the folder model watches the disc from a thread of its own.
        auto* model = new QFileSystemModel(tree);
        // Folders only, without "." and "..", since the tree serves to choose a folder.
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        model->setRootPath(QStringLiteral("/"));
        tree->setModel(model);
        // Column 0 holds the name; the others, such as size and date, are hidden.
        for (int c = 1; c < model->columnCount(); ++c) tree->hideColumn(c);
        // The selection model comes into being with setModel(), so this connection cannot be made
        // in the constructor.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this] { Guard([this] { nc_dirChange(); }); });
        auto* drives = controls_.As<QComboBox>("nc_drv");
        drives->clear();
        // Filled once together with the model, unlike the tabs, which are rebuilt at each showing.
        for (const TDriveInfo& volume : volumes_ ? volumes_() : TDriveInfoArray{}) drives->addItem(Qs(volume.DriveLetter));
    }
    ShowTreeAt(QDir::currentPath());
    // Placed at each opening from the dialog's present width: 960 less 320 less 8 puts the left
    // edge at 632.
    panel->move(width() - panel->width() - 8, 40);
    panel->show();
    panel->raise();
    SetTag(toggle, 1);
}

void Topenform::tree_okClick()
{
    controls_.Widget("nc_treepanel")->hide();
    // Reset together with hiding the panel; otherwise the next press of TREE would close it again
    // instead of opening it.
    SetTag(controls_.Widget("nc_tree"), 0);
}

void Topenform::nc_dirChange()
{
    auto* tree = controls_.As<QTreeView>("nc_dir");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    if (model == nullptr || !tree->currentIndex().isValid()) return;
    // Makes the picked folder current and lists it. ListDirectory() does not move the tree, so
    // this cannot run in a circle.
    ListDirectory(Ss(model->filePath(tree->currentIndex())));
}

void Topenform::nc_drvChange()
{
    const QString root = controls_.As<QComboBox>("nc_drv")->currentText();
    // Moves the tree only. As ShowTreeAt() blocks the tree's signal, the file list waits until a
    // folder is picked there.
    if (!root.isEmpty()) ShowTreeAt(root);
}

// ---- help, units, look ----------------------------------------------------------------------------

void Topenform::CentreAndShow(const char* name)
{
    QWidget* panel = controls_.Widget(name);
    // Centred on the dialog's present size: for 960 by 600, a panel of 260 by 200 goes to x 350
    // and y 200.
    panel->move(width() / 2 - panel->width() / 2, height() / 2 - panel->height() / 2);
    panel->show();
    panel->raise();
}

void Topenform::Button1Click() { CentreAndShow("nc_unitspanel"); }

void Topenform::units_okClick()
{
    controls_.Widget("nc_unitspanel")->hide();
    // Hands the keys back to the file grid once the panel is gone.
    FileGrid()->setFocus();
}

void Topenform::nc_helpClick()
{
    // The text is set before the panel shows, and again at each press.
    controls_.As<QPlainTextEdit>("nc_help_text")
        ->setPlainText(QStringLiteral("Use: \n"
                                      "  * the UP and DOWN arrow key  -> to move through files, \n"
                                      "  * the BACKSPACE key          -> to move to the parent directory, \n"
                                      "  * the ENTER key              -> to open the selected file\n\n\n"));
    CentreAndShow("nc_help_panel");
}

void Topenform::nc_help_okClick()
{
    controls_.Widget("nc_help_panel")->hide();
    FileGrid()->setFocus();
}

void Topenform::opt_ncClick()
{
    const bool classic = controls_.As<QCheckBox>("opt_nc")->isChecked();
    // The style sheet is set on the file grid alone, so the previews and panels keep their look.
    FileGrid()->setStyleSheet(classic ? QStringLiteral("QTableWidget { background: navy; color: white; }")
                                      : QStringLiteral("QTableWidget { background: white; color: black; }"));
}

// ---- the window's side ----------------------------------------------------------------------------

Topenform& TMainForm::OpenForm()
{
    // Made on first use and owned by the window. The volumes are passed as a callback, so each
    // showing asks for the present ones.
    if (openForm_ == nullptr)
        openForm_ = new Topenform(
            *services_.Prompts, [this] { return Volumes().Volumes(); }, this);
    return *openForm_;
}

void TMainForm::nc_butClick()
{
    Topenform& form = OpenForm();
    form.ShowModally();
    // The form outlives its closing, so tag and path can still be read. Every end except a choice
    // leaves the tag at 0.
    if (Tag(&form) != 1) return;
    const std::string fileName = form.ChosenPath();
    // A file gone since it was chosen is not loaded.
    if (!QFileInfo(Qs(fileName)).isFile()) return;
    // Kind 2 is a text preview and kind 1 an SPSS data set. The page changes only after a
    // successful load, while the path is recorded in the history either way.
    if (!IsSavName(fileName)) {
        if (LoadDataFile(fileName, 2, true)) ShowPage(controls_.Widget("DAT_ASCII_Page"));
    } else if (LoadDataFile(fileName, 1, true)) {
        ShowPage(controls_.Widget("DAT_GRID_Page"));
    }
}

}  // namespace kv
