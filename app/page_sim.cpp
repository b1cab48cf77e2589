// The simulation page: the generator frame and one sheet per model.
#include <QHBoxLayout>
#include <QTabWidget>

#include "mainform.h"

namespace kv {

namespace {

// The columns of a built page share its width weight to weight: the parameter grids, in the last
// column, take the larger share.
void WidenLastColumn(QWidget* page, int weight)
{
    // A page without a layout is left as it is, because the loop condition tests outer before it
    // asks for a count. Items of outer that hold a widget instead of a layout give a null
    // layout(), which the cast passes on as null.
    QLayout* outer = page->layout();
    for (int i = 0; outer != nullptr && i < outer->count(); ++i)
        if (auto* columns = qobject_cast<QHBoxLayout*>(outer->itemAt(i)->layout())) {
            // The index is taken from the number of columns present at this moment, so the call
            // belongs after the last NextColumn of the page. With two columns it sets the stretch
            // of column 1 and leaves column 0 alone. Only the first row of columns found is
            // changed.
            columns->setStretch(columns->count() - 1, weight);
            return;
        }
}

}  // namespace

// Builds the page in nested builder scopes: b fills the page itself, and a separate p fills each
// model sheet that b.Page hands out. All of them register in the same controls_, where other code
// looks controls up by name, so a name used here must stay unique and unchanged. Each Row, Group
// or Frame that is opened needs its own End, and the last End closes the outermost one.
void TMainForm::BuildSimulationPage(QWidget* page)
{
    // Holds only the sheets that call NextColumn, namely RM, LCA and GUTT/LDM. The NONE and GLLAMM
    // sheets have a single column and are not kept for widening.
    QWidget* sheets[3] = {};
    {
        TFormBuilder b(controls_, page);
        // The sample column keeps to its controls' width; the parameter grids take the rest.
        b.Group("", "  Sample  ")->setMaximumWidth(300);
        b.Combo("SimObs", "N:", true);
        b.Combo("simshape", "Ability:", false);
        b.Combo("sim_p1", "Mean", true).LabelName("Par1Label");
        b.Combo("sim_p2", "Std.dev.", true).LabelName("Par2Label");
        b.Row();
        b.Check("opt_safetyobs", "2 Safety obs with ", false);
        b.Edit("opt_safeitemsnum", "", "2").Width(32);
        b.Stretch();
        b.End();
        b.Check("opt_mvgen", "Missing values (%):", false);
        // Starts disabled to agree with the unchecked opt_mvgen box before it.
        b.Combo("opt_mv_perc", "", false).Disabled();
        b.End();
        b.Group("", "  (3) Random Number Generator  Seed")->setMaximumWidth(300);
        b.Row();
        b.Radio("simseedran", "random", true);
        b.Radio("simseedfix", "fix:", false);
        // The seed can be typed only for a fixed seed. As "random" is the choice checked at the
        // start, the box starts disabled although it already holds 1.
        b.Edit("simseedbox", "", "1").Width(80).Disabled();
        b.Button("newseedbut", "NEW");
        b.Stretch();
        b.End();
        b.End();
        b.Button("GenBut", "GENERATE").Hint("Generate items according to item and ability definitions").Disabled();
        b.Stretch();
        b.NextColumn();
        QTabWidget* models = b.Pages("SIMPages");
        {
            TFormBuilder p(controls_, b.Page(models, "SIM_NONE", "NONE"));
            p.Radio("RadioButton1", "Purely random responses", true)
                .Hint("This option will fill the data matrix with purely random responses [0..1]");
            p.Radio("RadioButton2", "Marginal item probabilities", false).Disabled();
            p.Combo("simnoneitems", "Items:", true);
            p.Stretch();
        }
        {
            sheets[0] = b.Page(models, "SIM_RM", "RM");
            TFormBuilder p(controls_, sheets[0]);
            p.Combo("SimAnz", "Items:", true);
            p.Combo("SimRange", "Range:", true);
            p.Combo("simtyp", "Locations:", false);
            p.Combo("simsplit", "Ext. Split", false);
            p.Check("opt_specdisc", "Special Discr.", false).Hint("Treat discrimination parameter GLLAMM-like");
            p.Check("opt_split", "Position effects", false);
            // The frame holds both ways of splitting: the first End below closes the inner Row
            // with the group count, the second closes the frame. Both choices and the count start
            // disabled, in step with the unchecked opt_split.
            p.Frame("");
            p.Row();
            p.Radio("opt_split_group", "Groups:", true).Disabled();
            p.Combo("opt_split_ng", "", false).Disabled();
            p.Stretch();
            p.End();
            p.Radio("opt_split_latin", "Latin square", false).Disabled();
            p.End();
            p.Button("def_rm", "DEFINE");
            p.NextColumn();
            p.Grid("simrmpar", 6, 6);
        }
        {
            sheets[1] = b.Page(models, "SIM_LCA", "LCA");
            TFormBuilder p(controls_, sheets[1]);
            p.Combo("lca_items", "Items:", true);
            p.Combo("lca_classes", "Classes:", true);
            p.Check("opt_lca_eqprob", "all equal", false);
            p.Button("deflca", "DEFINE");
            p.NextColumn();
            p.Grid("simlcapar", 2, 2);
        }
        {
            TFormBuilder p(controls_, b.Page(models, "SIM_GLLAMM", "GLLAMM"));
            p.Combo("gllamm_i", "Items:", false);
            p.Combo("gllamm_k", "Fixed factors:", false);
            p.Row();
            p.Button("gllamm_def", "DEFINE");
            p.Button("gllamm_square", "SQUARE");
            p.Check("gllamm_pos", "Position", false).Disabled();
            p.Stretch();
            p.End();
            p.Grid("gllamm_x", 2, 2);
            p.Grid("gllamm_fix", 3, 2);
        }
        {
            sheets[2] = b.Page(models, "SIM_GUTT", "GUTT/LDM");
            TFormBuilder p(controls_, sheets[2]);
            p.Combo("gutt_nitems", "Items:", false);
            p.Combo("gutt_range", "Range:", false);
            p.Combo("gutt_init", "Locations:", false);
            p.Button("gutt_defbut", "DEFINE");
            p.NextColumn();
            p.Grid("guttgrid", 4, 2);
        }
    }
    // Runs after the builders' block, when every column exists and all three sheet pointers are
    // filled.
    WidenLastColumn(page, 2);
    for (QWidget* sheet : sheets) WidenLastColumn(sheet, 2);
}

}  // namespace kv
