// Navigation and window miscellany: the about panel, hints, keyboard shortcuts, the quick
// navigation panel, the project folder, the help page's font, two print switches, and the
// snapshot, stop, desktop-link and time-stamp buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

#include "handlers.h"
#include "history.h"
#include "mainform.h"
#include "rm_export.h"
#include "rm_format.h"
#include "utilities.h"

namespace kv {

namespace {

// The words of the quick navigation in the order they are tested: each word found in a cell's
// text selects its view and page, so the last one found decides.
struct TNaviWord {
    const char* Word;
    const char* View;
    const char* Page;  // nullptr: the view only
};

const TNaviWord NaviWords[] = {
    {"options", "RM_OPT_VIEW", nullptr},       {"syntax", "RM_SYN_View", nullptr},
    {"data", "RM_DAT_View", nullptr},          {"spss", "RM_DAT_View", "DAT_SPSS_Page"},
    {"ascii", "RM_DAT_View", "DAT_ASCII_Page"}, {"sim", "RM_DAT_View", "DAT_SIM_Page"},
    {"grid", "RM_DAT_View", "DAT_GRID_Page"},   {"miss val", "RM_DAT_View", "DAT_MIS_Page"},
    {"export", "RM_DAT_View", "DAT_EXP_Page"},  {"model", "RM_MOD_View", nullptr},
    {"rm", "RM_MOD_View", "MOD_RM_Page"},       {"nplm", "RM_MOD_View", "MOD_nPLM_Page"},
    {"lca", "RM_MOD_View", "MOD_LCA_Page"},     {"ctt", "RM_MOD_View", "MOD_CTT_Page"},
    {"output", "RM_OUT_View", nullptr},         {"listing", "RM_OUT_View", "OUT_LST_Page"},
    {"plots", "RM_OUT_View", "OUT_PLT_Page"},   {"log", "RM_OUT_View", "OUT_LOG_Page"},
    {"detail", "RM_OUT_View", "OUT_DET_PAGE"},  {"help", "RM_HLP_View", nullptr},
};

// Ctrl + keypad 0 to 3 show the four main views.
const char* const ShortcutViews[] = {"RM_SYN_View", "RM_DAT_View", "RM_MOD_View", "RM_OUT_View"};



bool InWindow(QObject* watched, const QWidget* window)
{
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window;
}

}  // namespace

void TMainForm::ConnectNavigationHandlers()
{
    const auto click = [this](const char* name, void (TMainForm::*handler)()) { OnClick(this, C<QAbstractButton>(name), handler); };
    const auto toggle = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QCheckBox>(name), &QCheckBox::toggled, this, GuardedSlot(this, handler));
    };
    click("AboutBut", &TMainForm::AboutButClick);
    toggle("ShowHintsBox", &TMainForm::ShowHintsBoxClick);
    click("ExpandQuickNavi", &TMainForm::ExpandQuickNaviClick);
    click("setprojbut", &TMainForm::setprojbutClick);
    click("path_cancel", &TMainForm::path_cancelClick);
    click("path_ok", &TMainForm::path_okClick);
    toggle("useprojname", &TMainForm::useprojnameClick);
    click("newprojdir", &TMainForm::newprojdirClick);
    click("Button14", &TMainForm::Button14Click);
    click("Button15", &TMainForm::Button15Click);
    click("dec_hlp_font", &TMainForm::dec_hlp_fontClick);
    click("inc_hlp_font", &TMainForm::inc_hlp_fontClick);
    click("boldhelpfont", &TMainForm::boldhelpfontClick);
    toggle("opt_print_data", &TMainForm::opt_print_dataClick);
    toggle("opt_print_pat", &TMainForm::opt_print_patClick);
    click("snapbut", &TMainForm::snapbutClick);
    // The one command of the window that a working run or job takes.
    OnClick(this, C<QAbstractButton>("stopbut"), &TMainForm::stopbutClick, TWhileBusy::Allowed);
    click("CreateLinkBut", &TMainForm::CreateLinkButClick);
    click("quicksimbut", &TMainForm::quicksimbutClick);
    click("freqbut", &TMainForm::freqbutClick);
    connect(C<QComboBox>("DriveComboBox1"), &QComboBox::activated, this,
            GuardedSlot(this, &TMainForm::DriveComboBox1Change));

    auto* navi = C<QTableWidget>("NaviGrid");
    // A cell reached by the keys or the mouse navigates, and so does a second click on it.
    connect(navi, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row >= 0 && col >= 0) Guarded(services_, [&] { NaviGridSelectCell(col, row); });
    });
    connect(navi, &QTableWidget::cellClicked, this,
            [this](int row, int col) { Guarded(services_, [&] { NaviGridSelectCell(col, row); }); });

    for (const char* name : {"AboutProduct", "AboutLine1", "AboutLine2"}) {
        HookEvents(this, controls_.Widget(name), [this](QObject*, QEvent* event) {
            if (event->type() == QEvent::MouseButtonPress) asdfasdfMouseDown();
            return false;
        });
    }
    // The window sees keys before its controls, and drops the hints while they are switched off.
    // Both only show: a busy window shows its pages by key as by their tabs.
    HookEvents(
        this, QCoreApplication::instance(),
        [this](QObject* watched, QEvent* event) {
            if (event->type() == QEvent::ToolTip)
                return InWindow(watched, this) && !C<QCheckBox>("ShowHintsBox")->isChecked();
            if (event->type() != QEvent::KeyPress || !InWindow(watched, this)) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            return FormKeyDown(key->key(), key->modifiers());
        },
        TWhileBusy::Allowed);
}

// ---- about panel and hints --------------------------------------------------------------------

void TMainForm::AboutButClick()
{
    QWidget* panel = controls_.Widget("AboutPanel");
    panel->raise();
    panel->show();
}

void TMainForm::asdfasdfMouseDown()
{
    services_.Prompts->ShowMessage("Kastelvorn 1.0 - checked to the last printed digit.");
}

void TMainForm::ShowHintsBoxClick()
{
    if (!C<QCheckBox>("ShowHintsBox")->isChecked()) QToolTip::hideText();
}

// ---- keys and quick navigation ----------------------------------------------------------------

bool TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl must be the only modifier held; keypad keys carry the keypad mark besides it.
    if (!(modifiers & Qt::KeypadModifier) || (modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    if (key < Qt::Key_0 || key > Qt::Key_3) return false;
    const int view = key - Qt::Key_0;
    if (view == 0 && !DeveloperMode()) return false;
    ShowPage(controls_.Widget(ShortcutViews[view]));
    return true;
}

void TMainForm::ExpandQuickNaviClick()
{
    QWidget* label = controls_.Widget("quicknavilabel");
    QWidget* panel = controls_.Widget("QuickNaviPanel");
    auto* grid = C<QTableWidget>("NaviGrid");
    auto* button = C<QPushButton>("ExpandQuickNavi");
    const bool expand = Tag(label) == 0;
    panel->raise();
    panel->setFixedWidth(expand ? 800 : 146);
    grid->setColumnHidden(1, !expand);
    if (expand) grid->setColumnWidth(1, 600);
    button->setText(expand ? QStringLiteral("<") : QStringLiteral(">"));
    button->setChecked(expand);
    SetTag(label, expand ? 1 : 0);
}

void TMainForm::NaviGridSelectCell(int col, int row)
{
    const QTableWidgetItem* cell = C<QTableWidget>("NaviGrid")->item(row, col);
    const QString text = cell == nullptr ? QString() : cell->text().toLower();
    for (const TNaviWord& word : NaviWords) {
        if (!text.contains(QLatin1String(word.Word))) continue;
        // Pages that this edition hides stay hidden.
        QWidget* view = controls_.Widget(word.View);
        if (!IsShown(view)) continue;
        ShowPage(view);
        if (word.Page != nullptr && IsShown(controls_.Widget(word.Page))) ShowPage(controls_.Widget(word.Page));
    }
}

// ---- project folder ---------------------------------------------------------------------------

void TMainForm::setprojbutClick()
{
    auto* tree = C<QTreeView>("DirectoryListBox1");
    auto* drives = C<QComboBox>("DriveComboBox1");
    const QString current = QDir::currentPath();
    if (tree->model() == nullptr) {
        // Made on first use: the folder model watches the disc from a thread of its own.
        auto* model = new QFileSystemModel(tree);
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        model->setRootPath(QStringLiteral("/"));
        tree->setModel(model);
        for (int c = 1; c < model->columnCount(); ++c) tree->hideColumn(c);
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                GuardedSlot(this, &TMainForm::DirectoryListBox1Change));
    }
    drives->clear();
    int selected = -1;
    int longest = -1;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        drives->addItem(root);
        const bool holds = current == root || current.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > longest) {
            longest = static_cast<int>(root.size());
            selected = drives->count() - 1;
        }
    }
    drives->setCurrentIndex(selected);
    ShowProjectFolder(Ss(current));
    SetShown(controls_.Widget("setprojectpathpanel"), true);
}

void TMainForm::ShowProjectFolder(const std::string& path)
{
    auto* tree = C<QTreeView>("DirectoryListBox1");
    if (auto* model = qobject_cast<QFileSystemModel*>(tree->model())) {
        const QModelIndex index = model->index(Qs(path));
        if (index.isValid()) {
            tree->setCurrentIndex(index);
            tree->scrollTo(index);
        }
    }
    C<QLabel>("SelPathLabel")->setText(Qs(path));
}

void TMainForm::DriveComboBox1Change()
{
    const QString root = C<QComboBox>("DriveComboBox1")->currentText();
    if (!root.isEmpty()) ShowProjectFolder(Ss(root));
}

void TMainForm::DirectoryListBox1Change()
{
    auto* tree = C<QTreeView>("DirectoryListBox1");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    if (model == nullptr || !tree->currentIndex().isValid()) return;
    C<QLabel>("SelPathLabel")->setText(model->filePath(tree->currentIndex()));
    SetBoldFont(controls_.Widget("path_ok"), true);
}

void TMainForm::path_cancelClick() { SetShown(controls_.Widget("setprojectpathpanel"), false); }

void TMainForm::path_okClick()
{
    const QString path = C<QLabel>("SelPathLabel")->text();
    // Relative names resolve against the current folder: the label must never show a folder
    // that did not become current.
    if (path.isEmpty() || !QDir::setCurrent(path)) {
        services_.Prompts->ShowMessage("Error changing to directory " + Ss(path));
        return;
    }
    C<QLabel>("projpathlabel")->setText(QStringLiteral(" ") + QDir::toNativeSeparators(path));
    SetBoldFont(controls_.Widget("path_ok"), false);
    SetShown(controls_.Widget("setprojectpathpanel"), false);
}

void TMainForm::useprojnameClick()
{
    controls_.Widget("ProjNameBox")->setEnabled(C<QCheckBox>("useprojname")->isChecked());
}

void TMainForm::newprojdirClick()
{
    controls_.Widget("path_ok")->setEnabled(false);
    controls_.Widget("path_cancel")->setEnabled(false);
    SetShown(controls_.Widget("newdirpanel"), true);
}

void TMainForm::Button14Click()
{
    const QString name = C<QLineEdit>("newdirname")->text();
    if (!name.isEmpty()) {
        // The new folder goes into the folder the list shows.
        QString shown = C<QLabel>("SelPathLabel")->text();
        if (shown.isEmpty()) shown = QDir::currentPath();
        QDir parent(shown);
        // The folder where the system made it: a ".." after a linked folder in the name leads to
        // the parent of the link's target, which taking ".." away as text would not.
        if (parent.mkdir(name))
            ShowProjectFolder(Ss(QDir::cleanPath(Qs(FullPath(Ss(parent.filePath(name)))))));
        else
            services_.Prompts->ShowMessage("Error creating directory " + Ss(name));
    }
    Button15Click();
}

void TMainForm::Button15Click()
{
    SetShown(controls_.Widget("newdirpanel"), false);
    controls_.Widget("path_ok")->setEnabled(true);
    controls_.Widget("path_cancel")->setEnabled(true);
}

// ---- help page and print switches -------------------------------------------------------------

void TMainForm::dec_hlp_fontClick() { StepFontSize(controls_.Widget("hlp"), -1); }
void TMainForm::inc_hlp_fontClick() { StepFontSize(controls_.Widget("hlp"), +1); }
void TMainForm::boldhelpfontClick() { SetBoldFont(controls_.Widget("hlp"), C<QPushButton>("boldhelpfont")->isChecked()); }

void TMainForm::opt_print_dataClick()
{
    const bool on = C<QCheckBox>("opt_print_data")->isChecked();
    controls_.Widget("opt_dat2lst")->setEnabled(on);
    controls_.Widget("opt_dat2log")->setEnabled(on);
}

void TMainForm::opt_print_patClick()
{
    const bool on = C<QCheckBox>("opt_print_pat")->isChecked();
    controls_.Widget("opt_print_allpat")->setEnabled(on);
    controls_.Widget("opt_print_obspat")->setEnabled(on);
}

// ---- buttons of the bar -----------------------------------------------------------------------

void TMainForm::snapbutClick()
{
    // The button is not part of the picture.
    QWidget* button = controls_.Widget("snapbut");
    SetShown(button, false);
    const QPixmap picture = grab();
    SetShown(button, true);
    QGuiApplication::clipboard()->setPixmap(picture);
}

void TMainForm::stopbutClick() { data_->StopRequested = true; }

void TMainForm::CreateLinkButClick()
{
    if (!CreateDesktopLink()) services_.Prompts->ShowMessage("Error creating desktop link.");
}

// A Rasch-model data set in one press: the item definition and the cases the simulation page
// describes at that moment.
void TMainForm::quicksimbutClick()
{
    def_rmClick();
    GenButClick();
}

void TMainForm::freqbutClick() { setWindowTitle(QString::number(ReadTimeStampCounter())); }

}  // namespace kv
