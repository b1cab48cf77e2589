// The simulation page: the generator frame and one sheet per model.
#include <QTabWidget>

#include "mainform.h"

namespace kv {

void TMainForm::BuildSimulationPage(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Group("", "  Sample  ");
    b.Combo("SimObs", "N:", true);
    b.Combo("simshape", "Ability:", false);
    b.Combo("sim_p1", "p1:", true);
    b.Combo("sim_p2", "p2:", true);
    b.Edit("simseedbox", "Seed:", "");
    b.Check("opt_mvgen", "Missing values (%):", false);
    b.Combo("opt_mv_perc", "", false);
    b.Button("GenBut", "GENERATE");
    b.End();
    b.Stretch();
    b.NextColumn();
    QTabWidget* models = b.Pages("SIMPages");
    {
        TFormBuilder p(controls_, b.Page(models, "SIM_NONE", "NONE"));
        p.Combo("simnoneitems", "Items:", false);
        p.Stretch();
    }
    {
        TFormBuilder p(controls_, b.Page(models, "SIM_RM", "RM"));
        p.Combo("SimAnz", "Items:", true);
        p.Combo("SimRange", "Range:", true);
        p.Combo("simtyp", "Locations:", false);
        p.Combo("simsplit", "Position groups:", false);
        p.Combo("opt_split_ng", "Groups:", false);
        p.Button("def_rm", "DEFINE");
        p.NextColumn();
        p.Grid("simrmpar", 6, 6);
    }
    {
        TFormBuilder p(controls_, b.Page(models, "SIM_LCA", "LCA"));
        p.Combo("lca_items", "Items:", false);
        p.Combo("lca_classes", "Classes:", false);
        p.Stretch();
    }
    {
        TFormBuilder p(controls_, b.Page(models, "SIM_GLLAMM", "GLLAMM"));
        p.Combo("gllamm_i", "Items:", false);
        p.Combo("gllamm_k", "Fixed factors:", false);
        p.Grid("gllamm_x", 2, 2);
        p.Grid("gllamm_fix", 3, 2);
    }
    {
        TFormBuilder p(controls_, b.Page(models, "SIM_GUTT", "GUTT/LDM"));
        p.Combo("gutt_nitems", "Items:", false);
        p.Combo("gutt_range", "Range:", false);
        p.Combo("gutt_init", "Locations:", false);
        p.NextColumn();
        p.Grid("guttgrid", 4, 2);
    }
}

}  // namespace kv
