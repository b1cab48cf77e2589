// The output view: listing, plots, log and the developer's detail panes.
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QTabWidget>

#include "estimate_plots.h"
#include "mainform.h"
#include "plot_canvas.h"
#include "plot_widgets.h"
#include "rm_format.h"

namespace kv {

namespace {

// The output memos show fixed-width tables.
void SetFixedFont(QWidget* memo)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    memo->setFont(font);
}

}  // namespace

void TMainForm::BuildOutputView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("OUTPages");
    {
        TFormBuilder p(controls_, b.Page(pages, "OUT_LST_Page", "LISTING"));
        p.Row();
        p.Button("ClearBut", "CLEAR");
        p.Button("save_output_but", "SAVE...");
        p.Button("IncFont", "F-");
        p.Button("DecFont", "F+");
        p.Button("Button4", "BOT").Hint("Scroll to the bottom of the listing");
        p.Check("listbold", "bold", false);
        p.Stretch();
        p.End();
        SetFixedFont(p.Memo("lst").Widget());
        // A second pane under the listing, kept for comparing two listings.
        auto* splitter = new QFrame;
        splitter->setObjectName(QStringLiteral("lstsplitter"));
        splitter->setFrameShape(QFrame::HLine);
        splitter->setFixedHeight(5);
        p.Box()->addWidget(splitter);
        p.Adopt(splitter, TControlKind::Splitter);
        QWidget* second = p.Memo("lstlst").Widget();
        // Hidden, the second pane must leave the listing the whole page.
        for (int i = 0; i < p.Box()->count(); ++i) {
            QLayout* row = p.Box()->itemAt(i)->layout();
            if (row != nullptr && row->indexOf(second) >= 0) p.Box()->setStretch(i, 0);
        }
    }
    BuildPlotPage(b.Page(pages, "OUT_PLT_Page", "PLOTS"));
    {
        TFormBuilder p(controls_, b.Page(pages, "OUT_LOG_Page", "LOG"));
        p.Row();
        p.Button("clearlogbut", "CLEAR");
        p.Button("savelogbut", "SAVE...");
        p.Button("dot2comma2", "\".\" ---> \",\"").Dev();
        p.Button("DecLogFont", "F-");
        p.Button("IncLogFont", "F+");
        p.Stretch();
        p.End();
        SetFixedFont(p.Memo("log").Widget());
    }
    {
        QWidget* details = b.Page(pages, "OUT_DET_PAGE", "DETAILS");
        b.MarkDev(details);
        BuildDetailPages(details);
    }
}

void TMainForm::BuildPlotPage(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();

    // The list, its header and the picture's size. The list lies over its place in the column, so
    // that widening it covers the plot instead of squeezing it.
    auto* left = new QWidget;
    left->setFixedWidth(164);
    b.Box()->addWidget(left);
    {
        TFormBuilder l(controls_, left);
        l.Header("SelectPlotHeader", "  Select Plot")->setFixedWidth(156);
        QLabel* title = controls_.Entry("SelectPlotHeader").Caption;
        QFont font = title->font();
        font.setPointSize(page->font().pointSize());
        title->setFont(font);
        title->parentWidget()->layout()->setContentsMargins(0, 2, 2, 2);
        title->parentWidget()->layout()->setSpacing(1);
        const std::pair<const char*, const char*> buttons[] = {
            {"SelBoxPlotFontdec", "F-"}, {"SelBoxPlotFontinc", "F+"}, {"Expandbut", ">>"}};
        for (const auto& [name, text] : buttons) {
            QWidget* button = l.Button(name, text).Width(20).Widget();
            QPalette pal = button->palette();
            pal.setColor(QPalette::ButtonText, Qt::black);
            button->setPalette(pal);
        }
        l.End();
        auto* place = new QWidget;
        place->setFixedWidth(156);
        place->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        l.Box()->addWidget(place, 1);
        auto* list = new QListWidget(page);
        list->setObjectName(QStringLiteral("SelectPlotBox"));
        l.Adopt(list, TControlKind::ListBox);
        plotListPlacement_ = new TOverlayPlacement(place, list);
        l.Panel("PlotDim", "", "");
        l.Check("opt_plottitle", "Title", true);
        l.Row();
        l.Button("SavePlotBut", "Save...").Hint("Save visible plot to file (BMP)");
        l.Button("plot2clip", "CLIP").Hint("Copy plot to clipboard");
        l.End();
    }

    // The drawing surface over the panel's caption, which shows while there is no picture.
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("PlotPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QStackedLayout(panel);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(5, 5, 5, 5);
    auto* caption = new QLabel(QStringLiteral("Select plot to draw!"));
    caption->setAlignment(Qt::AlignCenter);
    stack->addWidget(caption);
    auto* image = new TPlotImage;
    image->setObjectName(QStringLiteral("SigmaPlot"));
    image->setMinimumSize(320, 240);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack->addWidget(image);
    stack->setCurrentWidget(image);
    b.Box()->addWidget(panel, 1);
    b.Adopt(panel, TControlKind::Panel);
    controls_.Entry("PlotPanel").Caption = caption;
    b.Adopt(image, TControlKind::Image);

    auto* right = new QWidget;
    b.Box()->addWidget(right);
    TFormBuilder r(controls_, right);
    QTabWidget* opts = r.Pages("plotopts");
    // A colour panel with its first colour.
    auto colourPanel = [](TFormBuilder& p, const char* name, const char* label, const QColor& colour) {
        TDecl decl = p.Panel(name, label, "");
        decl.Width(40);
        SetPanelColour(decl.Widget(), colour);
    };
    {
        TFormBuilder p(controls_, b.Page(opts, "opt0", "0"));
        p.Check("plot_freq", "Rel. obs. freq. (%)", false);
        p.Row();
        p.Check("rfreqbars", "Bars", true).Disabled();
        p.Check("rfreqline", "Line", false).Disabled();
        p.End();
        p.Row();
        p.Check("rfreqvalues", "Values", true).Disabled();
        p.Check("rfreqcum", "cum. %", false).Disabled();
        p.End();
        p.Combo("Barwidthbox", "Bar width:", false).Disabled();
        colourPanel(p, "Barcolor", "Bar colour:", colours::Silver);
        p.Row();
        p.Check("opt_showgrid", "Y-grid", false);
        p.Check("opt_xlabels", "X-labels", false);
        p.End();
        for (const TEstimateCurveControls& curve : EstimateCurveTable) {
            p.Row();
            p.Check(curve.Box, curve.Caption, true);
            p.Check(curve.ValueBox, "values", false);
            p.Stretch();
            colourPanel(p, curve.ColourPanel, "", curve.Colour);
            p.End();
        }
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt2", "2"));
        p.Combo("DotSizeBox", "Dot size:", false);
        colourPanel(p, "ScatterColor", "Dot colour:", colours::Red);
        p.Check("opt_itemlab", "Show item no.", true);
        p.Check("opt_scatval", "Show estim.", false);
        p.Check("opt_scat_fsz", "Show z-values", false);
        p.Check("opt_diag", "Show diagonal", true);
        p.Check("opt_xgrid", "Show x-grid", false);
        p.Check("opt_ygrid", "Show y-grid", false);
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt3", "3"));
        p.Combo("opt_barcount", "No. of Intervals", true);
        p.Frame("h0h1panel");
        p.End();
        colourPanel(p, "histocolor", "Colour:", colours::Red);
    }
    QWidget* opt4 = b.Page(opts, "opt4", "4");
    {
        TFormBuilder p(controls_, opt4);
        p.Row();
        p.Label("iccmaxx1", "X-Axis min/max:");
        p.Label("iccmaxx2", "+/-");
        p.Combo("ICCMaxBox", "", true);
        p.End();
        p.Check("opt_sigline", "Item location", true);
        colourPanel(p, "ICCsigColor", "Location lines:", colours::Silver);
        p.CheckList("opt_drawitem", "Select items to draw");
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt5", "5"));
        p.Combo("opt_cl_bullsize", "Bullet size:", false);
        p.Check("opt_simcl", "True classes", false).Dev();
        for (int i = 0; i <= 12; ++i) {
            const std::string name = "col_cl" + FormatIntZeroPad(i, 2);
            TDecl colour = p.Panel(name.c_str(), "", "");
            colour.Width(40);
            if (i == 0) colour.Dev();
        }
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt7", "7"));
        p.Combo("AIC_BarCount", "No. of Intervals", true);
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt8", "8"));
        p.Combo("opt_infoitem", "Item:", false);
    }
    // Until the first plot is drawn.
    opts->setCurrentWidget(opt4);
    b.End();
}

void TMainForm::BuildDetailPages(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("DETPages");
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_PAT_Page", "PAT"));
        p.Row();
        p.Button("ClearPatBut", "CLEAR");
        p.Button("SavePatBut", "SAVE...");
        p.Button("decpatfont", "F-");
        p.Button("incpatfont", "F+");
        p.Stretch();
        p.End();
        SetFixedFont(p.Memo("pat").Widget());
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_LRT_Page", "LRT"));
        p.Row();
        p.Button("ClearLRTBut", "CLEAR");
        p.Button("SaveLRTBut", "SAVE...");
        p.Button("dot2comma", "\".\" ---> \",\"");
        p.Button("addheader", "ADD HDR");
        p.Stretch();
        p.End();
        SetFixedFont(p.Memo("det1sam").Widget());
        p.NextColumn();
        p.Grid("det1sum", 2, 2);
        p.Grid("det1dis", 2, 2);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_AIC_Page", "AIC"));
        p.Row();
        p.Button("ClearAICBut", "CLEAR");
        p.Button("SaveAICBut", "SAVE...");
        p.Button("dot2com_aic", "\".\" ---> \",\"");
        p.Stretch();
        p.End();
        SetFixedFont(p.Memo("det2sam").Widget());
        p.NextColumn();
        p.Grid("det2sum", 2, 2);
        p.Grid("det2dis", 2, 2);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_MC_Page", "MC"));
        p.Row();
        p.Button("savemcgrid", "SAVE");
        p.Button("clearmcgrid", "CLEAR");
        p.Check("mc_hd", "Header", false).Hint("Write Header with variable names (ASCII only)");
        p.Check("mc_id", "ID", true).Hint("Save observation ID (ASCII only)");
        p.Stretch();
        p.End();
        p.Grid("mcgrid", 2, 2);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_UTILS_Page", "UTILS"));
        p.Edit("kbox", "k / n:", "6").Dev();
        p.Edit("kkkbox", "k:", "");
        p.Edit("rrrbox", "r:", "");
        p.Edit("chbox", "Chi2:", "");
        p.Edit("dfbox", "df:", "");
        p.Row();
        p.Button("pattbut", "PATT").Hint("all patterns with k items").Dev();
        p.Button("xbut", "!").Hint("Make output visible").Dev();
        p.Button("dualbut", "DUAL").Hint("k in dual representation").Dev();
        p.Button("facbut", "FAC").Hint("factorial");
        p.Button("nukbut", "NuK").Hint("n choose k");
        p.Button("rinkbut", "r in k").Hint("Find all pattern of k items with a raw score of r");
        p.Button("pchibut", "p(X2,df)");
        p.Button("normtestbut", "NORM").Dev();
        p.End();
        SetFixedFont(p.Memo("divmemo").Widget());
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_GAMMA_Page", "GAMMA"));
        p.Row();
        p.Edit("gamma_k", "k:", "").Hint("Enter number of items and press OK");
        p.Button("gamma_ok_but", "OK");
        p.End();
        p.Grid("gamma_eps", 2, 2);
        p.Check("opt_gamma_log", "values are logarithmic", true);
        p.Row();
        p.Combo("opt_gamma_xalg", "Algorithm:", false);
        p.Button("gamma_go_but", "GO");
        p.End();
        SetFixedFont(p.Memo("gamma_lst").Widget());
    }
}

}  // namespace kv
