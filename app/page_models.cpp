// The model tabs beside RASCH: the n-parametric models, latent classes, classical test theory
// and the descriptives.
#include <QTableWidget>

#include "mainform.h"
#include "textpane_qt.h"

namespace kv {

// Lays out the tabs of the n-parametric models, latent classes, classical test theory and
// descriptives. Each method fills the page it is given through a form builder and registers the
// controls by name in controls_, which is all the methods share. They differ in how a tab starts:
// the n-parametric and test theory options are disabled one by one, while most latent class
// options are enabled until "Perform" is unchecked. Boxes opened by Banner, Group and Row must
// each be closed by an End.
void TMainForm::BuildNplmPage(QWidget* page)
{
    // Every control but "Perform" waits for it (the handler that enables them comes with the
    // n-parametric options).
    TFormBuilder b(controls_, page);
    b.Banner("hdr_nplm", "2- & 3- Parametric Logistic Model  ");
    b.Check("opt_nplm", "Perform", false);
    b.End();

    b.Group("", "  Item difficulties  ");
    b.Radio("beta_free", "Estimate freely", true).Disabled();
    b.Row();
    b.Radio("beta_range", "Restrict range: +/-", false).Disabled();
    // The list has no caption of its own because the radio button beside it in the row serves as
    // one. The other range and constant lists on this tab are built the same way.
    b.Combo("beta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    // Neither start value is chosen here, whereas "Estimate freely" is preselected above. Code
    // that reads the pair must reckon with none being set until a handler or the user picks one.
    // The same goes for the start values of guessing and ability.
    b.Radio("beta_start_rm", "RM/CML", false).Disabled();
    b.Radio("beta_start_1", "1", false).Disabled();
    b.End();

    b.Group("", "  Item discrimination  ");
    b.Radio("delta_free", "Estimate freely", true).Disabled();
    b.Row();
    b.Radio("delta_range", "Restrict range: 0 -", false).Disabled();
    b.Combo("delta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.Row();
    b.Radio("delta_const", "Set constant", false).Disabled();
    b.Combo("delta_constvalue", "", true).Width(64).Disabled();
    b.End();
    b.Radio("delta_item", "Set constant (itemwise)", false).Disabled();
    // As comes last because it leaves the builder's chain and gives the Qt table, which
    // SetFixedCells needs. The table is read-only besides being disabled, so enabling it later
    // does not open it for typing.
    auto* itemValues = b.Grid("delta_itemvalues", 3, 2).ReadOnly().Disabled().Width(200).As<QTableWidget>();
    SetFixedCells(itemValues, 1, 1);
    b.Row();
    b.Combo("delta_autovalue", "", true).Width(64).Disabled();
    b.Button("delta_setautovalue", "SET ->").Disabled();
    b.End();
    b.End();

    b.NextColumn();
    b.Group("", "  Item guessing parameter  ");
    b.Radio("gamma_free", "Estimate freely", true)
        .Hint("Put no restriction on the estimation of the guessing parameter. This might lead to undesired results or "
              "behavior.")
        .Disabled();
    b.Row();
    b.Radio("gamma_range", "Restrict range: 0 - ", false).Disabled();
    b.Combo("gamma_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.Row();
    b.Radio("gamma_const", "Set to constant:", false).Disabled();
    b.Combo("gamma_constvalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    b.Radio("gamma_start_0", "0", false).Disabled();
    b.End();
    b.Group("", "  Estimation order  ");
    // The 3 * 2 * 1 = 6 possible orders of the letters B, D and G. The position in this array
    // fixes the control's number, so moving an entry changes which order a birn_alg button stands
    // for.
    const char* const orders[6] = {"BDG", "BGD", "DBG", "DGB", "GBD", "GDB"};
    for (int i = 0; i < 6; ++i) {
        // Numbers start at 1: i = 0 gives birn_alg1 with "BDG", the only one preselected, and i =
        // 3 gives birn_alg4 with "DGB". The string is a variable so that the pointer from c_str
        // stays valid during the call.
        const std::string name = "birn_alg" + std::to_string(i + 1);
        b.Radio(name.c_str(), orders[i], i == 0).Disabled();
    }
    b.End();

    b.NextColumn();
    b.Group("", "  Abilitiy Parameter  ");
    b.Radio("theta_free", "Estimate freely", true).Disabled();
    b.Radio("theta_fix_rm", "Use RM/CML (no iter)", false).Disabled();
    b.Row();
    b.Radio("theta_range", "Restrict range: +/-", false).Disabled();
    b.Combo("theta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    b.Radio("theta_start_rm", "RM/CML", false).Disabled();
    b.Radio("theta_start_1", "1", false).Disabled();
    b.End();
    b.Group("", "  General  ");
    b.Check("birn_printit", "Print iterations", false).Disabled();
    b.Check("birn_savetheta", "Save Theta", false).Disabled();
    b.End();
    b.Group("", "  Defaults  ");
    // The default buttons wait for "Perform" like the settings, so no set of defaults can be
    // applied while the analysis is off.
    b.Button("def_oplm_but", "O-PLM").Hint("Set defaults for an OPLM (Verhelst & Glas)").Disabled();
    b.Button("def_2plm_but", "2-PLM").Hint("Set defaults for a 2PLM (Birnbaum, 1968)").Disabled();
    b.Button("def_3plm_but", "3-PLM").Hint("Set defaults for a 3PLM (Birnbaum, 1968).").Disabled();
    b.Button("def_rmpg_but", "RM+guess").Hint("Set defaults for a Rasch-Model including a guessing parameter.").Disabled();
    b.End();
}

// Fills the latent class tab. Apart from the save option, no control is disabled here; that is
// left to the handler of "Perform".
void TMainForm::BuildLcaPage(QWidget* page)
{
    // Declared as the form holds them: "Perform" checked, so that the creation's unchecking runs
    // its handler and disables the options.
    TFormBuilder b(controls_, page);
    b.Banner("hdr_lca", "Latent Class Analysis  ");
    b.Check("opt_lca", "Perform", true);
    b.End();

    b.Group("", "  Model  ");
    b.Row();
    // Read-only stops typing but not changes by code, so the limits move only through the buttons
    // beside them. The start of 1 to 3 asks for three solutions, with 1, 2 and 3 classes; "="
    // would make it 1 to 1.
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
    // The defaults give 200 sets of 20 iterations each, 4000 in all before the main estimation.
    // The length limit below caps the iterations at 999 a set, while the number of sets has no
    // such limit here.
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
    // Starts empty, so a value must be filled in elsewhere before it is read; four characters
    // allow at most 9999.
    b.Edit("opt_lca_maxiterbox", "Max. iter", "")
        .LabelName("opt_lca_maxiterlab")
        .MaxLength(4)
        .Hint("Enter number of iterations for finding an optimal starting set.");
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
    // Needs a separate step to enable it, since it is the one option of this tab disabled at
    // creation.
    b.Check("opt_lca_save", "Save class membership (ex-post)", false).Disabled();
    b.End();

    b.Group("", "  Goodness of Fit  ");
    b.Check("opt_lca_gof_aic", "Information based indices (AIC,...)", true);
    b.Check("opt_lca_gof_chi", "Power divergence statistics (Chi2,...)", true);
    b.Check("opt_lca_gof_or", "Lower order statistics", false);
    b.Check("opt_lca_gof_res", "Pattern residuals", false);
    b.End();

    // The End below still closes this box: marking it changes nothing in the nesting.
    b.MarkDev(b.Group("box_lca_sim", "  Simulation  "));
    b.Check("opt_lca_start_true", "Start with true values", false).Dev();
    b.Check("opt_lca_recovery", "Parameter recovery", false)
        .Hint("(experimental - caution: no classes estimated must be equal true no of classes)")
        .Dev();
    b.End();
    b.Note(" (+) Caution: option may create huge amount of output");
}

// Fills two pages in one go. Each has its own block, so the first builder is gone before the
// second begins and no control can land on the wrong page.
void TMainForm::BuildCttPages(QWidget* cttPage, QWidget* descPage)
{
    {
        TFormBuilder b(controls_, cttPage);
        b.Banner("hdr_ctt", "Classical Test Theory  ");
        b.Check("opt_ctt", "Perform", false);
        b.End();
        b.Group("", "  Options  ");
        b.Check("opt_cormat", "Correlation matrix", true).Disabled();
        b.Check("opt_covmat", "Variance/covariance Matrix", false).Disabled();
        // Nested inside the options box, so two End calls follow: the first closes the matrix
        // options, the second, after the alpha check box, the options as a whole.
        b.Group("", "  Matrix options  ");
        b.Radio("opt_trimat", "triangular", true).Disabled();
        b.Radio("opt_fulmat", "full", false).Disabled();
        b.End();
        // Created without entries, so the possible numbers of decimals must be filled in
        // elsewhere.
        b.Combo("opt_ndec", "No. of decimals", false).Disabled();
        b.Check("opt_linehd", "Print line header", true)
            .Hint("You might want to omit line headers when copying the matrix via the clipboard for further use.")
            .Disabled();
        b.Check("opt_itotal", "Item-total correlation", true).Disabled();
        b.Check("opt_cron_a", "Alpha (Cronbach, 1951)", true).Disabled();
        b.End();
        b.Stretch();
    }
    {
        TFormBuilder b(controls_, descPage);
        b.Banner("hdr_desc", "Descriptives   ");
        b.Check("CheckBox1", "Perform", false);
        b.End();
        // Enabled from the start, so it can be ticked while "Perform" above is still off; its
        // state alone does not mean that the descriptives are wanted.
        b.Check("opt_printfreq", "Print frequencies", false);
        b.Stretch();
    }
}

}  // namespace kv
