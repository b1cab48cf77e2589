// The latent class tab.

#include "mainform.h"

namespace kv {

// Lays out the latent class tab in two columns: the model, starting values and stopping criterion
// first, then the output, fit and simulation choices. Each control is registered in controls_
// under its name, and the defaults given here are the settings a run meets if the user changes
// nothing. Banner, Group and Row each open a box that its own End closes.
void TMainForm::BuildLcaPage(QWidget* page)
{
    // Declared as the form holds them: "Perform" checked, so that the creation's unchecking runs
    // its handler and disables the options.
    TFormBuilder b(controls_, page);
    b.Banner("hdr_lca", "Latent Class Analysis  ");
    // Qt emits toggled only when the state really changes. Declared unchecked, the box would emit
    // nothing on the later unchecking, and the options would start enabled.
    b.Check("opt_lca", "Perform", true);
    b.End();

    b.Group("", "  Model  ");
    b.Row();
    b.Edit("opt_lca_lo", "Number of Classes:", "1")
        .LabelName("opt_lca_lab01")
        .ReadOnly()
        .MaxLength(2)
        .Width(32)
        .Hint("Enter minimum number of classes to estimate.");
    b.Button("opt_lca_lo_inc", "+").Width(22).Hint("Increase minimum number of classes by 1");
    b.Button("opt_lca_lo_dec", "-").Width(22).Hint("Decrease minimum number of classes by 1");
    b.Edit("opt_lca_hi", "to", "3").ReadOnly().Width(32).Hint("Enter maximum number of classes to estimate");
    b.Button("opt_lca_hi_inc", "+").Width(22).Hint("Increase maximum number of classes by 1");
    b.Button("opt_lca_hi_dec", "-").Width(22).Hint("Decrease maximum number of classes by 1");
    b.Button("opt_lca_eq", "=").Width(22).Hint(
        "Make upper limit equal to lower limit (i.e. restrict to a single solution)");
    b.Stretch();
    b.End();
    b.End();

    b.Group("", "  Starting values  ");
    b.Edit("opt_lca_rep_num", "starting sets", "200")
        .LabelName("opt_lca_lab02")
        .Hint("Enter number of starting values sets to probe");
    b.Edit("opt_lca_start_iter", "iterations each", "20")
        .LabelName("opt_lca_lab04")
        .MaxLength(3)
        .Hint("Enter number of iterations to be performed for each starting set.");
    b.Check("opt_lca_print_det", "Print details for starting sets  (+)", false);
    b.Check("opt_lca_print_init", "Print initial values (+)", false);
    b.Check("opt_lca_print_iter", "Print iterations  (+)", false).Hint("Caution: might produce huge amount of output");
    b.End();

    b.Group("", "  Stopping criterion  ");
    b.Edit("opt_lca_maxiterbox", "Max. iter", "")
        .LabelName("opt_lca_maxiterlab")
        .MaxLength(4)
        .Hint("Enter number of iterations for finding an optimal starting set.");
    // The default has a decimal comma, so code that reads this text must accept one; it stands for
    // 1/10000.
    b.Edit("opt_lca_precbox", "Precision", "0,0001").LabelName("opt_lca_preclab");
    b.End();

    b.NextColumn();
    b.Group("", "  Output  ");
    b.Group("", "  Print classes  ");
    b.Radio("opt_lca_quer", "Athwart (across the page)", true);
    b.Radio("opt_lca_hoch", "Edgewise (down the side)", false);
    b.End();
    b.Check("opt_lca_expost", "Print class membership (ex-post)  (+)", false)
        .Hint("Caution: might cause huge amount of output.");
    // Disabled on its own from the start, unlike the print option above it.
    b.Check("opt_lca_save", "Save class membership (ex-post)", false).Disabled();
    b.End();

    b.Group("", "  Goodness of Fit  ");
    b.Check("opt_lca_gof_aic", "Information based indices (AIC,...)", true);
    b.Check("opt_lca_gof_chi", "Power divergence statistics (Chi2,...)", true);
    b.Check("opt_lca_gof_or", "Lower order statistics", false);
    b.Check("opt_lca_gof_res", "Pattern residuals", false);
    b.End();

    // Group opens the box and also returns it, so it can be marked for the developer as a whole;
    // the two check boxes inside carry the mark themselves too.
    b.MarkDev(b.Group("box_lca_sim", "  Simulation  "));
    b.Check("opt_lca_start_true", "Start with true values", false).Dev();
    b.Check("opt_lca_recovery", "Parameter recovery", false)
        .Hint("(experimental - caution: no classes estimated must be equal true no of classes)")
        .Dev();
    b.End();
    b.Note(" (+) Caution: option may create huge amount of output");
}

}  // namespace kv
