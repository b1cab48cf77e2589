// The output view: listing, plots, log and the developer's detail panes.
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabWidget>
#include <tuple>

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
    // Tables are aligned with spaces, so a proportional font would break their columns. Where
    // Courier New is not installed, the style hint and the fixed pitch steer Qt to another font of
    // equal character widths.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    memo->setFont(font);
}

}  // namespace

// Builds the tabs for listing, plots, log and details. Listing and log are filled here, while the
// plot and detail pages go to methods of their own, which receive the empty page and start a new
// builder on it. The tabs appear in the order of the Page calls. Every memo given to SetFixedFont
// gets the same 10-point font, so a change there reaches listing, log and detail panes together.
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
        // Widget closes the chain, since SetFixedFont wants the bare widget and not the builder's
        // declaration.
        SetFixedFont(p.Memo("lst").Widget());
        // A second pane under the listing, kept for comparing two listings.
        auto* splitter = new QFrame;
        // The object name comes before Adopt, which is given no name of its own and can take it
        // only from the widget.
        splitter->setObjectName(QStringLiteral("lstsplitter"));
        splitter->setFrameShape(QFrame::HLine);
        splitter->setFixedHeight(5);
        p.Box()->addWidget(splitter);
        p.Adopt(splitter, TControlKind::Splitter);
        QWidget* second = p.Memo("lstlst").Widget();
        // Hidden, the second pane must leave the listing the whole page.
        for (int i = 0; i < p.Box()->count(); ++i) {
            // The memo does not lie in the page's box directly but in a row of its own, and the
            // stretch belongs to that row. So the row is searched for: itemAt(i)->layout() is null
            // for a plain widget such as the splitter, and indexOf gives -1 for a row without the
            // pane. With stretch 0 the row claims no share of the spare height.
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
        // Marks the page as a whole, so that the developer's panes need no mark one by one. Some
        // controls inside carry a mark of their own besides.
        b.MarkDev(details);
        BuildDetailPages(details);
    }
}

// Sets up the plot page as one row of three parts: the list of plots at a fixed width, the drawing
// surface, which takes all spare width, and the column of plot options. The row opened first stays
// open to the last line, so b.Box() means this row wherever a part is added. Builder l fills the
// left part, r the option column, and a short-lived p each option page.
void TMainForm::BuildPlotPage(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();

    // The list, its header and the picture's size. The list lies over its place in the column, so
    // that widening it covers the plot instead of squeezing it.
    auto* left = new QWidget;
    // Eight pixels wider than the header and the place of the list, which are 156 each.
    left->setFixedWidth(164);
    b.Box()->addWidget(left);
    {
        TFormBuilder l(controls_, left);
        // The header stays open until the End after the button loop, which is what puts the three
        // buttons beside its title.
        l.Header("SelectPlotHeader", "  Select Plot")->setFixedWidth(156);
        // Asked from controls_ because Header returns the header's widget and not the label
        // inside. The entry exists only once Header has run.
        QLabel* title = controls_.Entry("SelectPlotHeader").Caption;
        QFont font = title->font();
        font.setPointSize(page->font().pointSize());
        title->setFont(font);
        // The three buttons take 60 of the 156 pixels, so the margins and gaps are cut down to
        // leave the title its room. The label's parent is the header, whose layout holds them.
        title->parentWidget()->layout()->setContentsMargins(0, 2, 2, 2);
        title->parentWidget()->layout()->setSpacing(1);
        const std::pair<const char*, const char*> buttons[] = {
            {"SelBoxPlotFontdec", "F-"}, {"SelBoxPlotFontinc", "F+"}, {"Expandbut", ">>"}};
        for (const auto& [name, text] : buttons) {
            QWidget* button = l.Button(name, text).Width(20).Widget();
            // A palette is changed as a copy and then set back. Setting the role without a colour
            // group covers the active, inactive and disabled states alike, so the text stays black
            // in each of them.
            QPalette pal = button->palette();
            pal.setColor(QPalette::ButtonText, Qt::black);
            button->setPalette(pal);
        }
        l.End();
        // An empty widget that does nothing but reserve the list's space in the column. It has the
        // stretch, so it grows with the window, and the list follows it through the placement
        // object.
        auto* place = new QWidget;
        place->setFixedWidth(156);
        place->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        l.Box()->addWidget(place, 1);
        // The parent is the page and not the placeholder, because Qt clips a child to its parent:
        // inside the column the list could never reach out over the plot. For the same reason it
        // is adopted but added to no layout, which would take over its position.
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
    // StackAll keeps both widgets visible, one over the other. By default a stacked layout shows
    // only the current one, and the caption could not appear behind the image.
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
    // The first widget added becomes the current one, which would put the caption in front of the
    // image.
    stack->setCurrentWidget(image);
    b.Box()->addWidget(panel, 1);
    b.Adopt(panel, TControlKind::Panel);
    // Adopt knows the panel but not which label is its caption, so the entry is completed by hand.
    // It is looked up by name and therefore has to be adopted first.
    controls_.Entry("PlotPanel").Caption = caption;
    b.Adopt(image, TControlKind::Image);

    // The options of the plot in front. The column keeps the width of its widest state, so that
    // bringing another page to the front does not resize the picture, and scrolls when the window
    // is too low for every option of a plot.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("plotoptsscroll"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Without a horizontal bar, whatever is wider than the column would be cut off out of reach.
    // The width must therefore fit the contents, which keepWidest sees to.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    b.Box()->addWidget(scroller);
    auto* right = new QWidget;
    scroller->setWidget(right);
    // Only ever widens the column. setFixedWidth also sets the minimum width, so that value serves
    // as the memory of the widest state. With a bar of 15 pixels, contents of 200 fix the column
    // at 215; contents of 180 ask for 195 and change nothing; contents of 230 widen it to 245. The
    // bar is counted even while it is hidden, so that it does not cover the options when it
    // appears. The pointers are captured by value because the function outlives this method in the
    // event watch.
    const auto keepWidest = [scroller, right] {
        const int width = right->sizeHint().width() + scroller->verticalScrollBar()->sizeHint().width();
        if (width > scroller->minimumWidth()) scroller->setFixedWidth(width);
    };
    // Qt sends LayoutRequest when the contents need a new layout, for instance after options were
    // shown or hidden, and this is when they may have become wider.
    new TEventWatch(right, QEvent::LayoutRequest, keepWidest);
    TFormBuilder r(controls_, right);
    QTabWidget* opts = r.Pages("plotopts");
    // A colour panel with its first colour.
    auto colourPanel = [](TFormBuilder& p, const char* name, const char* label, const QColor& colour) {
        TDecl decl = p.Panel(name, label, "");
        decl.Width(40);
        SetPanelColour(decl.Widget(), colour);
    };
    {
        // The pages are numbered 0, 2, 3, 4, 5, 7 and 8, so the number is not the index of the
        // tab: opt7 is the sixth page, at index 5. Find a page by its name or pointer. b can add
        // pages to a tab widget that r made because Page is told which one to use.
        TFormBuilder p(controls_, b.Page(opts, "opt0", "0"));
        p.Check("plot_freq", "Rel. obs. freq. (%)", false);
        p.Row();
        // The details of the frequency display are disabled while "Rel. obs. freq. (%)" is
        // unchecked, but already hold their defaults.
        p.Check("rfreqbars", "Bars", true).Disabled();
        p.Check("rfreqline", "Line", false).Disabled();
        p.End();
        p.Row();
        p.Check("rfreqvalues", "Values", true).Disabled();
        p.Check("rfreqcum", "cum. %", false).Disabled();
        p.End();
        p.Combo("Barwidthbox", "Bar width:", false).Disabled();
        colourPanel(p, "Barcolor", "Bar colour:", colours::Silver);
        p.Check("opt_xlabels", "X-labels", false);
        // One row for each entry of the table, with the control names, the caption and the first
        // colour all taken from it. A further curve needs a table entry and no change here. Each
        // curve begins switched on and its values off.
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
        p.Row();
        p.Check("opt_histobar", "Bars", true);
        p.Check("opt_histoline", "Line", false);
        p.End();
        p.Row();
        p.Check("automax", "Autoscale", true);
        // Disabled because "Autoscale" is checked and leaves no maximum to enter.
        p.Edit("maxchi", "", "").Disabled().Width(60);
        p.End();
        p.Row();
        p.Check("opt3_xgrid", "X-grid", false);
        p.Check("opt3_ygrid", "Y-grid", false);
        p.End();
        p.Row();
        p.Check("opt3_xlabel", "X-labels", false);
        p.Check("opt3_ylabel", "Y-labels", false);
        p.End();
        p.Frame("h0h1panel");
        // The loop runs over a braced list, so all tuples must have exactly the same type. That
        // holds as long as each has three string literals and a colour of the same type, in this
        // order.
        for (const auto& [box, text, colourName, colour] :
             {std::tuple{"opt_h0", "... H0 (bootstrap)", "h0color", colours::Lime},
              std::tuple{"opt_h1", "... H1 (bootstrap)", "h1color", colours::Red},
              std::tuple{"opt_h2", "... H0 (theoret.)", "h2color", colours::Blue}}) {
            p.Row();
            p.Check(box, text, true);
            p.Stretch();
            colourPanel(p, colourName, "", colour);
            p.End();
        }
        p.End();
        colourPanel(p, "histocolor", "Colour:", colours::Red);
    }
    // Kept in a variable because this page is brought to the front at the end, after the others
    // have been added.
    QWidget* opt4 = b.Page(opts, "opt4", "4");
    {
        TFormBuilder p(controls_, opt4);
        p.CheckList("opt_drawitem", "Select items to draw").CaptionAbove();
        p.Row();
        p.Button("Button12", "ALL");
        p.Button("Button17", "INV");
        p.Button("Button18", "NONE");
        p.End();
        p.Row();
        p.Check("do_empicc", "Draw emp. ICC:", true);
        p.Stretch();
        colourPanel(p, "ICCempColor", "", colours::Red);
        p.End();
        p.Row();
        p.Check("do_esticc", "Draw est. ICC:", false);
        p.Stretch();
        colourPanel(p, "ICCestColor", "", colours::Teal);
        p.End();
        p.Row();
        p.Label("iccmaxx1", "X-Axis min/max:");
        p.Combo("ICCMaxBox", "", true);
        p.Label("iccmaxx2", "+/-");
        p.End();
        p.Check("opt_sigline", "Item location", true);
        colourPanel(p, "ICCsigColor", "Location lines:", colours::Silver);
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt5", "5"));
        p.CheckList("opt_drawclasses", "Select class(es) to draw").CaptionAbove();
        p.Row();
        p.Button("cl_all", "ALL");
        p.Button("cl_inv", "INV");
        p.Button("cl_none", "NONE");
        p.End();
        p.Row();
        p.Check("opt_cl_bul", "Circles", true);
        p.Check("opt_cl_fill", "Fill", false);
        p.End();
        p.Combo("opt_cl_bullsize", "Bullet size:", false);
        p.Check("opt_cl_num", "Class number", true);
        // The colour of the true profiles beside the box that draws them.
        p.Row();
        // Both the box and its colour panel are marked, as a mark on the box alone would leave a
        // colour without an option.
        p.Check("opt_simcl", "Draw Sim Probs", true).Dev();
        p.Panel("col_cl00", "", "").Width(24).Dev();
        p.Stretch();
        p.End();
        // The class colours, four to a row.
        for (int i = 1; i <= 12; ++i) {
            // Rows open at i = 1, 5 and 9 and close at 4, 8 and 12. The number of colours has to
            // stay a multiple of four: with 10, the row holding 9 and 10 would never be closed,
            // and what follows would land in it.
            if (i % 4 == 1) p.Row();
            // Padded to two digits, which gives col_cl01 to col_cl12, in line with col_cl00 above.
            const std::string name = "col_cl" + FormatIntZeroPad(i, 2);
            p.Panel(name.c_str(), IntText(i).c_str(), "").Width(24);
            if (i % 4 == 0) {
                p.Stretch();
                p.End();
            }
        }
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt7", "7"));
        p.Combo("AIC_BarCount", "No. of Intervals", true);
        p.Row();
        p.Check("AICBars", "Bars", true);
        p.Check("AICLine", "Line", false);
        p.End();
        // The control names are listed and not put together from the criterion, because they
        // follow no single pattern: CAIC goes with DrawCICtot, and the second names are in lower
        // case. Only the total of AIC begins checked.
        for (const auto& [criterion, total, sub, checked] :
             {std::tuple{"AIC", "DrawAICtot", "drawaicsub", true}, std::tuple{"BIC", "DrawBICtot", "drawbicsub", false},
              std::tuple{"CAIC", "DrawCICtot", "drawcicsub", false}}) {
            p.Row();
            p.Note(criterion);
            p.Check(total, "total", checked);
            p.Check(sub, "sub", false);
            p.End();
        }
        p.Row();
        p.Button("aicallbut", "ALL");
        p.Button("aicinvbut", "INV");
        p.Button("aicnonbut", "NONE");
        p.End();
        p.Edit("aic_dispmin", "Minimum", "");
        p.Edit("aic_dispmax", "Maximum", "");
        p.Button("drawcustom", "REDRAW");
        p.Check("opt_aicorig", "Show original value(s)", false);
    }
    {
        TFormBuilder p(controls_, b.Page(opts, "opt8", "8"));
        p.Radio("opt_infotest", "Test", true);
        p.Radio("opt_infoall", "All items", false);
        p.Radio("opt_infosingle", "Single item", false);
        p.Radio("opt_infoboth", "Test + all items", false);
        // Disabled because the view begins with "Test", which needs no choice of an item.
        p.Combo("opt_infoitem", "", false).Disabled();
        p.Row();
        p.Button("prevbut", "PREV");
        p.Button("nextbut", "NEXT");
        p.End();
        // The defaults are text, since these are edit fields; whoever reads them has to convert
        // them and to expect other input than numbers.
        p.Edit("opt_infosteps", "Points:", "300").Width(60);
        p.Row();
        p.Edit("opt_infomin", "from", "-3").Width(40);
        p.Edit("opt_infomax", "to", "3").Width(40);
        p.End();
        colourPanel(p, "opt_infocol", "Colour:", colours::Red);
        p.Button("redrawinfobut", "REDRAW");
    }
    // Two options that plots of different pages read sit below the pages, so that they show
    // whichever page such a plot brings to the front: the grid lines of the estimate plots and of
    // the person-fit and allocation histograms, and the reference line of the item curves and the
    // class profiles. The dispatcher shows each with the plots that read it.
    r.Check("opt_showgrid", "Y-grid", false);
    r.Check("opt_p05", "Reference line (p=0.5)", true);
    // Called once by hand, now that all options exist. The watch reacts only to events, and the
    // column should have its width before the first of them arrives.
    keepWidest();
    // Until the first plot is drawn.
    opts->setCurrentWidget(opt4);
    b.End();
}

// Builds the inner tabs of the details page. Most follow one pattern: a row of buttons over a memo
// in the fixed font, with grids in a second column where there are figures to tabulate. The grids
// begin at 2 by 2 cells.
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
        // Buttons with this caption also stand on the log and AIC pages. Each has a different
        // name, because controls are told apart by name alone.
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
        // The one detail page without a memo: its output goes into a grid, so SetFixedFont is not
        // needed.
        p.Grid("mcgrid", 2, 2);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DET_UTILS_Page", "UTILS"));
        // The mark sits on single controls here, so that the page mixes tools with and without it.
        // The buttons of the row below share these input fields, which is why the fields stand
        // outside it.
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
        // Concerns how the numbers in the grid above are to be read, so it has to be set to match
        // what is entered there.
        p.Check("opt_gamma_log", "values are logarithmic", true);
        p.Row();
        p.Combo("opt_gamma_xalg", "Algorithm:", false);
        p.Button("gamma_go_but", "GO");
        p.End();
        SetFixedFont(p.Memo("gamma_lst").Widget());
    }
}

}  // namespace kv
