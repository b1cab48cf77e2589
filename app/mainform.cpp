#include "mainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "handlers.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// Keeps an overlay on the place of a slot in a layout: same position and height, its own width.
class TOverlayFollower : public QObject {
public:
    TOverlayFollower(QWidget* slot, QWidget* overlay) : QObject(slot), slot_(slot), overlay_(overlay)
    {
        slot->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            overlay_->setGeometry(slot_->x(), slot_->y(), overlay_->width(), slot_->height());
        return false;
    }

private:
    QWidget* slot_;
    QWidget* overlay_;
};

}  // namespace

TMainForm::TMainForm(std::int32_t edition, const TServices& services, TRMData& data, QWidget* parent)
    : QMainWindow(parent), edition_(edition), services_(services), data_(&data)
{
    if (services_.Prompts == nullptr || services_.Clock == nullptr || services_.Screen == nullptr
        || services_.Beeper == nullptr)
        RaiseInternalError("main window without its services");
    setObjectName(QStringLiteral("MainForm"));
    // Every run reads the loaded SPSS file again: an unchanged file is served from its last read.
    SPSSData.KeepLastRead = true;
    resize(1024, 740);
    BuildFrame();
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The controls still signal while they go (a box that has the focus gives it up, an editable
    // list then takes its typed text): no handler of the window may hear them once it is going.
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    // The record outlives the window: it must not keep references to memos that are gone.
    auto unbind = [](ITextPane*& slot, const std::unique_ptr<TTextPaneQt>& pane) {
        if (pane != nullptr && slot == pane.get()) slot = nullptr;
    };
    unbind(data_->ListingMemo, lstPane_);
    unbind(data_->LogMemo, logPane_);
    unbind(data_->PatternMemo, patPane_);
    unbind(data_->LrtDetailsMemo, det1Pane_);
    unbind(data_->AicDetailsMemo, det2Pane_);
}

// ---- the frame: button bar, quick navigation, the views, about panel, status bar -------------

void TMainForm::BuildFrame()
{
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("MainPanel"));
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(2);

    auto* bar = new QWidget;
    outer->addWidget(bar);
    {
        TFormBuilder b(controls_, bar);
        b.Row();
        b.Button("RunBut", "RUN").Hint("Run the analysis with the current settings");
        b.Button("stopbut", "STOP").Dev();
        b.Button("buildbut", "BUILD SYNTAX").Hint("Convert current settings to syntax job").Dev();
        b.Button("SaveAllBut", "SAVE ALL").Dev();
        b.Button("quicksimbut", "QUICKSIM").Dev();
        b.Button("freqbut", "FREQ").Dev();
        b.Stretch();
        b.Button("snapbut", "*").Hint("Creaste a snapshot of the window and copy it to the clipboard").Dev();
        b.Button("AboutBut", "ABOUT");
        b.Button("ExitBut", "EXIT");
    }

    auto* area = new QWidget;
    outer->addWidget(area, 1);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* navi = new QWidget;
    row->addWidget(navi);
    BuildQuickNavigation(navi);

    auto* views = new QWidget;
    row->addWidget(views, 1);
    {
        TFormBuilder b(controls_, views);
        QTabWidget* pages = b.Pages("RMPages");
        BuildSyntaxView(b.Page(pages, "RM_SYN_View", "[0] Syntax"));
        BuildDataView(b.Page(pages, "RM_DAT_View", "[1] Data"));
        BuildModelView(b.Page(pages, "RM_MOD_View", "[2] Model -->"));
        BuildOutputView(b.Page(pages, "RM_OUT_View", "[3] Output"));
        BuildOptionsView(b.Page(pages, "RM_OPT_VIEW", "[!] Options"));
        BuildHelpView(b.Page(pages, "RM_HLP_View", "[H] Help"));
        b.MarkDev(controls_.Widget("RM_SYN_View"));
    }

    progress_ = new QFrame(central);
    progress_->setObjectName(QStringLiteral("progressbar"));
    progress_->setFixedHeight(6);
    progress_->setAutoFillBackground(true);
    QPalette pal = progress_->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 0));
    progress_->setPalette(pal);
    outer->addWidget(progress_, 0, Qt::AlignLeft);
    controls_.Add(progress_, TControlKind::Panel);

    BuildAboutPanel(central);
    BuildStatusBar();

    aboutTimer_ = new QTimer(this);
    aboutTimer_->setObjectName(QStringLiteral("AboutTimer"));
}

void TMainForm::BuildQuickNavigation(QWidget* parent)
{
    QWidget* panel = nullptr;
    {
        TFormBuilder b(controls_, parent);
        panel = b.Frame("QuickNaviPanel");
        panel->setFixedWidth(149);
        b.Row();
        b.Panel("quicknavilabel", "", "Quick Navigation")
            .Hint("Click on one of the entries to directly access the according tab.");
        b.Button("ExpandQuickNavi", ">").Hint("Show/hide tab description").Width(22).As<QPushButton>()->setCheckable(true);
        b.End();
        auto* grid = b.Grid("NaviGrid", 2, 1).ReadOnly().As<QTableWidget>();
        grid->setColumnWidth(0, 130);
        grid->setColumnHidden(1, true);
        grid->setShowGrid(false);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        b.End();
    }
    // The panel lies over the views rather than in the row: expanded, it covers them instead of
    // squeezing them. Its place in the row stays reserved.
    parent->setFixedWidth(149);
    panel->setAutoFillBackground(true);
    panel->setParent(parent->parentWidget());
    new TOverlayFollower(parent, panel);
    panel->show();
}

void TMainForm::BuildAboutPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("AboutPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->resize(520, 420);
    controls_.Add(panel, TControlKind::Panel);

    TFormBuilder b(controls_, panel);
    b.Row();
    QPixmap picture(64, 64);
    picture.fill(QColor(0, 79, 153));
    {
        QPainter p(&picture);
        p.setPen(QPen(Qt::white, 3));
        for (int i = 0; i < 4; ++i) p.drawLine(8 + 14 * i, 56, 8 + 14 * i, 44 - 10 * i);
    }
    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("AboutImage"));
    image->setPixmap(picture);
    b.Adopt(image, TControlKind::Image);
    b.Box()->addWidget(image);
    // The product line and the two lines below it; a press on any of them shows a remark.
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    const char* const texts[3][2] = {{"AboutProduct", "Kastelvorn 1.0"},
                                     {"AboutLine1", "Rasch model, latent class and classical test analysis"},
                                     {"AboutLine2", "of dichotomous item responses"}};
    for (const auto& [name, text] : texts) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setObjectName(QString::fromLatin1(name));
        column->addWidget(label);
        b.Adopt(label, TControlKind::Label);
    }
    QLabel* product = C<QLabel>("AboutProduct");
    QFont f = product->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    product->setFont(f);
    b.Box()->addWidget(lines, 1);
    b.End();
    b.Memo("AboutMemo").ReadOnly();
    b.Row();
    b.Stretch();
    b.Button("OKBut", "OK").Width(80);
    b.End();
}

void TMainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Panels 1 to 3 hold short texts ("SIM (GUTTMAN/LDM)", "50 Items/10 Classes") and grow to
    // show them whole. The progress texts of panel 0 and the file name of panel 4 can be longer
    // than any window: they share the rest of the bar and never widen the window.
    const int minimumWidths[5] = {260, 60, 80, 80, 0};
    const int stretches[5] = {3, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(minimumWidths[i]);
        if (stretches[i] > 0) panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar->addWidget(panel, stretches[i]);
        statusPanels_[i] = panel;
    }
}

QLabel* TMainForm::StatusPanel(int panel) const
{
    if (panel < 0 || panel > 4) RaiseRangeError();
    return statusPanels_[panel];
}

std::string TMainForm::StatusText(int panel) const { return Ss(StatusPanel(panel)->text()); }

void TMainForm::SetStatusText(int panel, const std::string& text) { StatusPanel(panel)->setText(Qs(text)); }

TGridQt TMainForm::Grid(const char* name) const { return TGridQt(C<QTableWidget>(name)); }

// ---- handlers --------------------------------------------------------------------------------

void TMainForm::ConnectHandlers()
{
    connect(C<QCheckBox>("tabtop"), &QCheckBox::toggled, this, GuardedSlot(this, &TMainForm::tabtopClick));
    connect(C<QPushButton>("OKBut"), &QPushButton::clicked, this, GuardedSlot(this, &TMainForm::OKButClick));
    connect(aboutTimer_, &QTimer::timeout, this, GuardedSlot(this, &TMainForm::AboutTimerTimer, TWhileBusy::Allowed));
    ConnectLoaderHandlers();
    ConnectSimulationHandlers();
    ConnectExportHandlers();
    ConnectRunHandlers();
    ConnectOptionHandlers();
    ConnectOutputHandlers();
    ConnectJobHandlers();
    ConnectPlotHandlers();
}

void TMainForm::tabtopClick()
{
    const QTabWidget::TabPosition position =
        C<QCheckBox>("tabtop")->isChecked() ? QTabWidget::North : QTabWidget::South;
    for (const char* name : {"DATPages", "MODPages", "OUTPages", "OPTPages"})
        C<QTabWidget>(name)->setTabPosition(position);
}

void TMainForm::AboutTimerTimer()
{
    controls_.Widget("AboutPanel")->hide();
    aboutTimer_->stop();
}

void TMainForm::OKButClick() { controls_.Widget("AboutPanel")->hide(); }

}  // namespace kv
