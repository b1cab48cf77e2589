// The data view: SPSS and text files, the simulation, the data grid, missing values, export.
#include <QTabWidget>

#include "mainform.h"

namespace kv {

void TMainForm::BuildDataView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("DATPages");

    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_SPSS_Page", "SPSS"));
        p.Group("", "  SPSS data file  ");
        p.Row();
        p.Button("OpenSPSSBut", "OPEN...");
        p.Button("HistoryBut", "FILE HISTORY");
        p.End();
        p.Row();
        p.Combo("nprevbox", "Cases to preview:", true);
        p.Button("spss_preview_but", "PREVIEW");
        p.End();
        p.End();
        p.Group("", "  Drives  ");
        p.Combo("drivemeasure", "Unit:", false);
        p.End();
        p.Stretch();
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_ASCII_Page", "ASCII"));
        p.Row();
        p.Button("OpenASCIIBut", "OPEN...");
        p.Check("opt_ascii_hdr", "Header (variable names in line 1)", false);
        p.Button("ASCIIReadBut", "READ");
        p.Stretch();
        p.End();
        p.Memo("asciipreview").ReadOnly();
        p.NextColumn();
        p.Grid("asciivars", 3, 3);
    }
    {
        QWidget* sim = b.Page(pages, "DAT_SIM_Page", "SIM");
        b.MarkDev(sim);
        BuildSimulationPage(sim);
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "DAT_GRID_Page", "GRID"));
        p.Grid("DATAGrid", 5, 5);
        p.NextColumn();
        p.CheckList("usevarlist", "Variables:");
        p.Row();
        p.Button("AllBut", "ALL").Disabled();
        p.Button("NonBut", "NONE").Disabled();
        p.Button("InvBut", "INV").Disabled();
        p.End();
        p.Combo("wghtvarbox", "Weight:", false);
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
        p.Radio("exp_ascii", "ASCII", true);
        p.Radio("exp_spss", "SPSS", false);
        p.Combo("exp_delimlist", "Delimiter", true).LabelName("exp_delimlabel");
        p.Check("exp_header", "Header", true);
        p.Button("exp_but", "EXPORT").Disabled();
        p.End();
        p.Stretch();
        p.NextColumn();
        p.CheckList("exportlist", "Variables:");
    }
}

}  // namespace kv
