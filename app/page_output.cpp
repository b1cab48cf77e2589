// The output view: listing, plots, log and the developer's detail panes.
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>

#include "mainform.h"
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
    b.List("SelectPlotBox", "").Width(156);
    b.Panel("PlotDim", "", "");
    b.Check("opt_plottitle", "Title", true);
    b.Row();
    b.Button("SavePlotBut", "Save...").Hint("Save visible plot to file (BMP)");
    b.Button("plot2clip", "CLIP").Hint("Copy plot to clipboard");
    b.End();
    b.NextColumn();
    auto* frame = static_cast<QFrame*>(b.Frame("PlotPanel"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* image = new QLabel(QStringLiteral("Select plot to draw!"));
    image->setObjectName(QStringLiteral("SigmaPlot"));
    image->setAlignment(Qt::AlignCenter);
    image->setMinimumSize(320, 240);
    b.Box()->addWidget(image, 1);
    b.Adopt(image, TControlKind::Image);
    b.End();
    b.NextColumn();

    QTabWidget* opts = b.Pages("plotopts");
    struct TOptionPage {
        const char* Page;
        const char* Caption;
        const char* Box;  // the page's list box, if it has one
        const char* Label;
        bool Editable;
    };
    static const TOptionPage optionPages[] = {
        {"opt0", "0", "Barwidthbox", "Bar width:", false}, {"opt2", "2", "DotSizeBox", "Dot size:", false},
        {"opt3", "3", "opt_barcount", "No. of Intervals", true}, {"opt4", "4", "ICCMaxBox", "Max. theta:", true},
        {"opt5", "5", "opt_cl_bullsize", "Bullet size:", false}, {"opt7", "7", "AIC_BarCount", "No. of Intervals", true},
        {"opt8", "8", nullptr, nullptr, false},
    };
    for (const TOptionPage& option : optionPages) {
        TFormBuilder p(controls_, b.Page(opts, option.Page, option.Caption));
        if (option.Box != nullptr) p.Combo(option.Box, option.Label, option.Editable);
        if (std::string(option.Page) != "opt5") continue;
        p.Check("opt_simcl", "True classes", false).Dev();
        for (int i = 0; i <= 12; ++i) {
            const std::string name = "col_cl" + FormatIntZeroPad(i, 2);
            TDecl colour = p.Panel(name.c_str(), "", "");
            colour.Width(40);
            if (i == 0) colour.Dev();
        }
    }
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
