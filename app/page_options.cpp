// The options view: general settings, print switches, the limits of the record, the project.
#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>

#include "mainform.h"

namespace kv {

// Builds the tab pages for general settings and for the project. The outer builder makes the tab
// widget and its pages, and a second builder, p, fills each page inside its own braces, so that no
// group or row of one page can run on into the next. All of them register in the same controls_,
// which makes the name the one handle to a control on whichever page it sits. Three parts of the
// project page are built complete and then hidden, so their controls exist from the start even
// while nobody sees them.
void TMainForm::BuildOptionsView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("OPTPages");
    {
        TFormBuilder p(controls_, b.Page(pages, "OPT_GEN_Page", "GENERAL"));
        p.Group("", "  General  ");
        p.Check("ShowHintsBox", "Show hints", true);
        p.Check("opt_autosave", "Autosave on exit", false)
            .Hint("Autosave data, listing and logs when closing program to default directory (autosave.*)");
        // Unchecked as the form holds it: the creation checks it, and its handler moves the tabs.
        p.Check("tabtop", "Level-2-tabs on top", false).Hint("It's a matter of taste...");
        p.Radio("opt_lst_app", "Append listing", true).Hint("Append new output to the listing");
        p.Radio("opt_lst_rep", "Replace listing", false).Hint("Clear listing when the RUN button is pushed");
        p.Button("OutputFontBut", "Output Font").Hint("Set default output font for log and listing.");
        p.Button("CreateLinkBut", "Create Desktop Link").Hint("Create a link to Kastelvorn on the Desktop");
        p.Combo("LRTAlpha", "Alpha: ", false).Hint("Select global type-I-error risk for likelihood ratio tests.");
        p.End();

        p.NextColumn();
        p.Group("", "  Print  ");
        p.Check("opt_print_data", "Data matrix", false).Hint("Print (weighted) data matrix to output");
        p.Row();
        // The target of the data matrix is disabled while "Data matrix" is unchecked. One of the
        // two is checked all the same, so that a valid target stands as soon as they are enabled.
        p.Radio("opt_dat2lst", "--> lst", true).Disabled();
        p.Radio("opt_dat2log", "--> log", false).Disabled();
        p.Stretch();
        p.End();
        p.Check("opt_print_pat", "Response pattern (-> log)", false).Hint("Print response pattern and frequencies to output");
        p.Row();
        p.Check("opt_print_obspat", "Observed", true).Disabled();
        p.Check("opt_print_allpat", "All (2^k)", false).Disabled();
        p.Stretch();
        p.End();
        p.Check("opt_print_empicc", "Rawscore x items", false);
        p.Check("opt_annotate", "Annotate output", false);
        p.Check("opt_printlabels", "Variable labels", true);
        p.Check("opt_print_inf", "Information matrix", false);
        p.Check("opt_print_prob", "Probability matrix", false);
        p.End();

        p.NextColumn();
        p.Group("", "  Current maxima  ");
        // These are panels and not edit fields: they show limits and take no input. Their text
        // begins empty.
        p.Panel("MAXKBox", "Items:", "");
        p.Panel("MAXNBox", "Obs:", "");
        p.Panel("MAXGBox", "Item groups:", "");
        p.Panel("MAXCBox", "Split criteria:", "");
        p.Panel("MAXLBox", "Classes: ", "");
        p.Panel("MAXRBox", "Starting sets:", "");
        p.End();
    }
    {
        TFormBuilder p(controls_, b.Page(pages, "OPT_PRJ_Page", "PROJECT"));
        p.Group("", "  Project  ");
        p.Edit("titlebox", "Title", "").Width(360);
        p.Edit("subtitlebox", "Subtitle", "").Width(360);
        p.End();
        // The group's widget is kept because hiding it takes everything inside along, down to the
        // label with the path.
        QWidget* path = p.Group("projpathbox", "  Project path  ");
        p.Row();
        p.Check("useprojname", "Name", false);
        p.Edit("ProjNameBox", "", "").Disabled();
        p.Button("setprojbut", "SET").Hint("Click this button to select a different location for your project.");
        p.Stretch();
        p.End();
        p.Panel("projpathlabel", "", "");
        p.End();
        SetShown(path, false);

        // The folder chooser of SET: drives, a folder tree, and a small panel for a new folder.
        QWidget* chooser = p.Group("setprojectpathpanel", "  Set project path  ");
        p.Combo("DriveComboBox1", "", false).Width(360);
        // The builder has no call for a tree, so it is made by hand. The layout becomes
        // responsible for it in addWidget, and Adopt then enters it in controls_. Adopt is given
        // no name, so the object name has to be set before.
        auto* tree = new QTreeView;
        tree->setObjectName(QStringLiteral("DirectoryListBox1"));
        tree->setHeaderHidden(true);
        tree->setMinimumSize(360, 220);
        p.Box()->addWidget(tree);
        p.Adopt(tree, TControlKind::Tree);
        p.Label("SelPathLabel", "");
        p.Row();
        p.Button("path_ok", "OK");
        p.Button("path_cancel", "CLOSE");
        p.Button("newprojdir", "NEW");
        p.Stretch();
        p.End();
        QWidget* newFolder = p.Group("newdirpanel", "  New directory...  ");
        p.Edit("newdirname", "", "").Width(240);
        p.Row();
        p.Button("Button14", "OK");
        p.Button("Button15", "CANCEL");
        p.Stretch();
        p.End();
        p.End();
        // Hidden in its own right and not just with the chooser around it, so that opening the
        // chooser does not open the panel for a new folder as well.
        SetShown(newFolder, false);
        p.End();
        SetShown(chooser, false);
        // Takes up the height left over, so that the groups stay together at the top.
        p.Stretch();
    }
}

}  // namespace kv
