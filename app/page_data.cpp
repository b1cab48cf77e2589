// The data view: SPSS and text files, the simulation, the data grid, missing values, export.
#include <QPushButton>
#include <QTabWidget>

#include "mainform.h"

namespace kv {

// Builds the data view as a set of tabs, from reading SPSS and text files through the data grid to
// the export. The outer builder makes the tabs, and each tab is then filled by a builder of its
// own inside a block. The SPSS browser and the simulation tab are left to methods of their own.
// Nothing is loaded here: the lists and grids are only created and registered in controls_ by
// name, for the handlers to find.
void TMainForm::BuildDataView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("DATPages");

    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_SPSS_Page", "SPSS"));
        p.Group("", "  SPSS data file  ");
        p.Row();
        p.Button("OpenSPSSBut", "OPEN...").Bold();
        p.Button("HistoryBut", "FILE HISTORY");
        p.Button("nc_but", "EXT. PREVIEW").Hint("External Preview");
        p.End();
        p.Row();
        p.Combo("nprevbox", "Cases to preview:", true);
        p.Button("spss_preview_but", "PREVIEW");
        p.End();
        p.Check("opt_skipstrings", "Skip string variables", true);
        p.Button("drivesbut", "DRIVE INFO...");
        p.End();
        // Hidden as soon as it is created. The controls added to it afterwards stay out of sight
        // with it until it is shown.
        p.Group("drivespanel", "  Drive info  ")->hide();
        p.Row();
        p.Combo("drivemeasure", "Unit:", false);
        p.Button("refreshbut", "REFRESH");
        p.End();
        p.Grid("filegrid", 6, 1);
        p.End();
        p.Stretch();
        p.NextColumn();
        // Gets this tab's builder, not a page, so its controls go into the column just begun. The
        // call must therefore follow NextColumn.
        BuildSpssBrowser(p);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_ASCII_Page", "ASCII"));
        p.Row();
        p.Button("OpenASCIIBut", "OPEN...").Bold();
        p.Button("ASCIIReadBut", "READ").Disabled();
        p.Button("save_ascii_but", "SAVE...");
        p.Stretch();
        p.Button("decasciifont", "F-").Width(30);
        p.Button("incasciifont", "F+").Width(30);
        // A plain push button springs back after a click; setCheckable lets it stay down. As ends
        // the chain because it gives the Qt widget and no longer the builder's item.
        p.Button("boldasciifont", "B").Width(30).As<QPushButton>()->setCheckable(true);
        p.End();
        p.Check("opt_ascii_hdr", "The first line contains the variable names", false);
        p.Row();
        p.Group("", "  End of line  ");
        p.Radio("opt_ascii_crlf", "Windows (CR+LF)", true);
        p.Radio("opt_ascii_lf", "Linux (LF only)", false);
        p.Radio("opt_ascii_cr", "Mac (CR only)", false);
        p.End();
        p.Group("", "  Decimal separator  ");
        p.Radio("decdot", "dot", true);
        p.Radio("deccom", "comma", false);
        p.End();
        p.Group("", "  View  ");
        p.Row();
        // These are check boxes, so text, HEX and DEC can be on together; the end of line and
        // decimal separator above are radio buttons, a choice of one.
        p.Check("opt_ascii_txt", "Text", true);
        p.Check("opt_ascii_hex", "HEX", false);
        p.Check("opt_ascii_dec", "DEC", false);
        p.End();
        p.Row();
        p.Check("opt_ascii_dis", "<CR>+<LF>", false);
        p.Check("opt_ascii_linenum", "Line numbers", true);
        p.End();
        p.End();
        p.Stretch();
        p.End();
        p.Panel("asciifilenamepanel", "", "");
        p.Memo("asciipreview");
        p.NextColumn();
        p.Grid("asciivars", 3, 3);
    }
    {
        QWidget* sim = b.Page(pages, "DAT_SIM_Page", "SIM");
        // The page is kept in a variable because it is needed twice, to be marked for the
        // developer and to be filled. The missing values tab does the same.
        b.MarkDev(sim);
        BuildSimulationPage(sim);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_GRID_Page", "GRID"));
        p.Grid("DATAGrid", 5, 5).ReadOnly();
        p.NextColumn();
        p.CheckList("usevarlist", "Variables:");
        p.Row();
        // These three start disabled, while the buttons of the same captions on the export tab can
        // be used from the start.
        p.Button("AllBut", "ALL").Disabled();
        p.Button("NonBut", "NONE").Disabled();
        p.Button("InvBut", "INV").Disabled();
        p.Button("hintbut01", "!").Width(24);
        p.End();
        p.Combo("wghtvarbox", "Weight:", false);
        QWidget* hint = p.Frame("hintpanel01");
        p.Note("Press key of first letter of the variable you are seeking.");
        p.Note("You can use the arrow keys and the space bar for selecting and (un)checking items.");
        p.Note("Alternatively you can click into the according column of the grid.");
        p.Note("For items selected for analysis, any value other than 0 or 1 will be regarded as missing.");
        p.Row();
        p.Stretch();
        p.Button("Button11", "X").Width(24);
        p.End();
        p.End();
        // The panel is filled and closed first and hidden last, so it starts out of sight with its
        // notes and its X button in place.
        SetShown(hint, false);
    }
    {
        QWidget* missing = b.Page(pages, "DAT_MIS_Page", "MISS VAL");
        b.MarkDev(missing);
        TFormBuilder p(controls_, missing);
        p.Group("", "  Missing values  ");
        p.Combo("opt_mvtreat", "Treatment:", false);
        p.Combo("opt_p_repl", "p:", false).LabelName("opt_p_label").Disabled();
        p.End();
        p.Stretch();
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_EXP_Page", "EXPORT"));
        p.Group("", "  Export  ");
        p.Radio("exp_spss", "SPSS", true);
        p.Radio("exp_ascii", "ASCII", false);
        // With SPSS preselected, the delimiter and header start disabled. The export button itself
        // starts disabled too and needs a handler to enable it.
        p.Combo("exp_delimlist", "Delimiter", true).LabelName("exp_delimlabel").Disabled();
        p.Check("exp_header", "Header", true).Disabled();
        p.Check("exp_expand", "Expand weighted data", false).Disabled();
        p.Button("exp_but", "EXPORT...").Disabled();
        p.End();
        p.Stretch();
        p.NextColumn();
        p.CheckList("exportlist", "Variables:");
        p.Button("exportall", "ALL");
        p.Button("exportnone", "NONE");
        p.Button("exportinv", "INV");
    }
}

}  // namespace kv
