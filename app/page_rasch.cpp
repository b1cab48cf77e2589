// The model view and its RASCH tab: estimation methods and options, the likelihood-ratio tests
// with the bootstrap panel, the Martin-Löf test and the fit statistics.
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "mainform.h"

namespace kv {

namespace {

// The controls of a tab page inside a scroll area: what does not fit the window as it is scrolls,
// so that a panel opened on the page never widens the window.
QWidget* ScrolledContent(QWidget* page)
{
    // Giving the layout the page as its parent installs it there. The margins are zero so that the
    // scroll area fills the page to its edge and the contents keep only their own margins.
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the size of the scroll area. This matters because the content is
    // still empty when it is handed over, and the caller's builder fills it afterwards; without it
    // the widget would keep the size it had when empty.
    scroller->setWidgetResizable(true);
    box->addWidget(scroller);
    auto* content = new QWidget;
    // The scroll area takes ownership of the content here. The caller gets the pointer for
    // building on it and must not delete it.
    scroller->setWidget(content);
    return content;
}

}  // namespace

// Builds the tabs of the model view and hands each page to the method that fills it. The Rasch
// page is the large one and is built in this file's second method, which splits it into inner tabs
// for estimation, two kinds of tests and fit. Throughout, controls are only created, given
// defaults and registered in controls_. Options that depend on a box begin disabled when that box
// is unchecked, so a changed default for the box calls for the same change on its dependents.
void TMainForm::BuildModelView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    QTabWidget* pages = b.Pages("MODPages");
    BuildRaschPage(b.Page(pages, "MOD_RM_Page", "RASCH"));
    QWidget* nplm = b.Page(pages, "MOD_nPLM_Page", "nPLM");
    // Marked before it is filled; the mark belongs to the page and does not depend on its
    // contents.
    b.MarkDev(nplm);
    BuildNplmPage(nplm);
    BuildLcaPage(b.Page(pages, "MOD_LCA_Page", "LCA"));
    // Made in a statement of its own because C++ leaves open in which order the arguments of a
    // call are evaluated. With both Page calls inside the next line, DESC could end up before CTT.
    // One method fills the two pages.
    QWidget* ctt = b.Page(pages, "MOD_CTT_Page", "CTT");
    BuildCttPages(ctt, b.Page(pages, "MOD_DESC_Page", "DESC"));
}

// Sets the switch for the whole model above four inner tabs: estimation, likelihood-ratio tests by
// splitting persons, the test by splitting items, and fit. Each tab has its own builder in its own
// braces. Two panels, the starting values and the bootstrap options, are built along with their
// tabs and hidden, so their settings can be read whether or not they were ever opened.
void TMainForm::BuildRaschPage(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Banner("hdr_rm", "Rasch Model   ");
    b.Check("opt_rm", "Perform", true);
    b.End();
    QTabWidget* tabs = b.Pages("RMDetails");

    {
        TFormBuilder p(controls_, b.Page(tabs, "RMDET_est", "Estimate"));
        p.Group("", "  Method  ");
        p.Check("opt_cml1", "CML", true)
            .Hint("Estimate difficulties by means of conditional ML estimation (should suffice for most applications)");
        p.Check("opt_warm", "WLE-Estimation (Warm, 1989)", true)
            .Hint("Use Bayes-based algorithm (\"Warm-estimator\"): obtain estimates for rawscores 0 and k");
        p.Check("save_ksi", "Save estimates", false).Hint("Save item and person parameter estimations to datafile").Disabled();
        p.Check("opt_uml", "UML / JML / UCON", false).Hint("Unconditional (aka joint) MLE");
        p.Check("opt_uml1", "Method I (Iter Sig)", true)
            .Hint("Estimate difficulties by means of unconditional ML-estimation (JML): iterate log of difficulty parameter")
            .Disabled()
            .Hidden();
        p.Check("opt_uml2", "Method II (Iter Eps)", false)
            .Hint("Estimate difficulties by means of unconditional ML-estimation (JML): iterate delog of difficulty parameter")
            .Disabled()
            .Hidden();
        // The factor depends on the number of items k: with 10 items it is 0.9, so an estimate of
        // 1.50 becomes 1.35, and with 50 items it is 0.98. The box belongs to UML and is disabled
        // while that is unchecked, though its default is on.
        p.Check("opt_corr_uml", "Apply bias correction", true).Hint("Multiply estimation with (k-1)/k").Disabled();
        p.Row();
        p.Check("opt_expl", "PAIR (Fischer, 1974)", false).Hint("Estimate difficulties by means of explizit method");
        p.Button("pairhelpbut", "?").Width(24);
        p.Stretch();
        p.End();
        // The two options for the n(ij)-matrix belong to PAIR and wait for it. MINCHI has a print
        // option with the same caption but another name, so the two can be set apart.
        p.Check("opt_corrnij", "Apply correction", false).Hint("Substitute zero-counts of the n(ij)-matrix with 1").Disabled();
        p.Check("opt_printnij", "Print n(ij)-matrix", false).Disabled();
        p.Check("opt_mchi", "MINCHI  (Fischer, 1974)", false)
            .Hint("Estimate difficulties by means of Minimum-Chi-Square method");
        p.Check("opt_mc_print_nij", "Print n(ij)-matrix", false).Disabled();
        p.Check("opt_mc_print_xij", "Print x(ij)-matrix", false).Disabled();
        p.Check("opt_prox", "PROX (Wright & Stone, 1979)", false);
        p.Check("opt_proxdet", "Print details", false).Disabled();
        p.Row();
        p.Check("opt_vpers", "Apply correction", false).Disabled().Dev();
        p.Button("AboutVPersBut", "?").Width(24).Disabled().Dev();
        p.Stretch();
        p.End();
        p.End();

        p.NextColumn();
        p.Group("", "  Options  ");
        p.Note("Note: Changing these options is not recommended.");
        p.Edit("rprecbox", "  Precision", "").Hint("stopping criterion for iterations");
        p.Edit("rmaxiterbox", "  Max. Iter.", "")
            .Hint("Maximum number of iterations to perform if precision criterion is not met");
        p.Combo("opt_gamma", "Gamma", false)
            .Hint("Select desired method for computing the elementary symmetric function (gamma)");
        // LabelName gives the label beside the field a name too, so that it can be reached through
        // controls_ like the field itself.
        p.Edit("gprecbox", "Prec.(DIF)", "").LabelName("gpreclab").Hint("Precision requirement for difference algorithm.");
        p.Button("start_show", "START VAL").Hint("Click to change starting values for CML and UML");
        p.End();
        p.Group("", "  Print  (--> log)  ");
        p.Check("opt_printitersig", "Iterations of itempar.", false)
            .Hint("Print iterations of difficulty parameters  - caution: might produce large amount of output.");
        p.Check("opt_printiterksi", "Iterations of perspar.", false)
            .Hint("Print iterations of ability parameters - caution: might produce large amount of output.");
        p.Check("opt_print_gamma", "Gamma (CML only)", false);
        p.End();

        // The group's widget is kept for the call that hides it below. Hiding waits until the
        // group is closed and takes the buttons and the grid along.
        QWidget* start = p.Group("start_panel", "  Starting values  ");
        p.Row();
        p.Button("startval_close", "CLOSE");
        p.Button("startval_randbut", "RANDOM");
        p.Button("startvaldefaultbut", "DEFAULT");
        p.End();
        p.Grid("startvalgrid", 11, 3);
        p.End();
        SetShown(start, false);
    }

    {
        // The only one of the four tabs that scrolls, because the bootstrap panel opens as a third
        // column next to two that are already full.
        TFormBuilder p(controls_, ScrolledContent(b.Page(tabs, "RMDET_lrt", "Test 1")));
        p.Check("opt_lrt1", "LRT (Andersen, 1973)", true)
            .Hint("Compute Likelihood Ratio Test (Andersen, 1973) based on criteria checked below");
        p.Group("", "  Internal criteria  ");
        p.Check("opt_split_median", "Rawscore - median split", true);
        p.Row();
        // Decides where scores equal to the median go. With a median of 5, "Md > low" puts 5 into
        // the lower group, so that the upper one begins at 6; "Md > high" lets the upper group
        // begin at 5.
        p.Radio("opt_mdlo", "Md > low", true)
            .Hint("Respondents with rawscore equal the median are put to the lower split group");
        p.Radio("opt_mdhi", "Md > high", false)
            .Hint("Respondents with rawscore equal the median are put to the higher split group");
        p.Stretch();
        p.End();
        p.Row();
        p.Check("opt_split_cutoff", "Cut off", false).Hint("Freely choose cut-off value (rawscore split)");
        // The field waits for "Cut off", since without it the value has no effect.
        p.Edit("opt_cutoffvalue", "", "").Hint("Enter cut-off value").Disabled();
        p.Stretch();
        p.End();
        // The limits keep the split away from the ends of the score range: with 10 items, a median
        // of 1 or of 9 calls for an adapted value, while 2 to 8 are left as they are.
        p.Check("opt_lrt_adaptive", "adaptive", false).Hint("Adapt split value  if md<2 or md>k-2");
        p.Check("opt_lrt_auto", "autocorrect", false).Hint("Set zero-frequencies to one.").Dev();
        p.Check("opt_split_true", "True score (sim only)", false).Dev();
        p.Check("opt_split_full", "Full rawscore split", false).Hint("Split into rawscore groups (1 ... k-1)").Disabled().Dev();
        p.Row();
        p.Check("opt_split_rawg", "Rawscore groups", false).Disabled().Dev();
        p.Button("set_groups_but", ">>").Width(30).Disabled().Dev();
        p.Stretch();
        p.End();
        p.End();

        p.Group("", "  Further criteria  ");
        p.Check("opt_split_lca", "LCA-split (2-way):", false)
            .Hint("Split sample by means of Latent Class Analysis (2-class-solution)");
        // Both options need the result of the LCA split and are disabled while that is unchecked.
        p.Check("opt_lca_pgx", "Print p(g|x)", false)
            .Hint("Print allocation probabilities for each observation (caution: might produce large amount of output)")
            .Disabled();
        p.Check("save_lca", "Save g, p(g|x)", false).Hint("Save group assignment and allocation probability").Disabled();
        p.Row();
        p.Check("opt_rnd", "Random 2-way-split: ", false).Hint("Perform LRT by means of random split");
        p.Combo("random_count", "", true).Hint("No. of times sample is split at random for LRT");
        p.Label("random_label", "time(s)");
        p.Stretch();
        p.End();
        p.Row();
        // The seed controls depend on two boxes in turn: on the random split, and the field with
        // its button on "Use seed" as well. All three begin disabled.
        p.Check("random_use_seed", "Use seed:", false).Disabled();
        p.Edit("random_splitseed", "", "").Hint("Seed for random split").Disabled();
        p.Button("random_newseed", "NEW").Hint("Generate new seed for random split.").Disabled();
        p.Stretch();
        p.End();
        p.Check("opt_savesplit", "Save group", false).Hint("Save group assignment").Disabled();
        p.End();

        p.NextColumn();
        p.Group("", "  External criteria  ");
        p.CheckList("LRCritList", "Select").Hint("Split criteria are assumed to be dichotomuous");
        p.Button("inv_lrt_but", "INV").Hint("Invert selection of criteria");
        p.End();
        p.Check("opt_wald", "Wald test", false).Dev();
        p.Button("do_boot_but", "Bootstrap...").Dev();

        p.NextColumn();
        // The panel is built in place, as the third column of the tab, and not as a window of its
        // own. The widget returned is kept to hide it at the end.
        QWidget* boot = p.Group("opt_boot_box", "Bootstrap Options");
        p.Row();
        p.Check("opt_do_boot", "Bootstrap", false);
        p.Stretch();
        p.Button("opt_boot_x", "x").Width(22);
        p.End();
        // At most seven characters fit, so a number of samples typed in cannot exceed 9999999.
        p.Combo("opt_boot_m", "Samples", true).LabelName("opt_boot_m_label").MaxLength(7).Hint("Select no. of samples to simulate").Disabled();
        p.Combo("opt_boot_alg", "Algorithm", true).LabelName("opt_boot_alg_label").Disabled();
        // The labels of these fields get names so that they can be disabled at the end of the
        // block. The name of a label need not follow that of its field: opt_boot_vari goes with
        // opt_boot_var_label.
        p.Edit("opt_boot_mean", "Mean", "0").LabelName("opt_boot_mean_label").Disabled();
        p.Edit("opt_boot_vari", "Variance", "1").LabelName("opt_boot_var_label").Disabled();
        p.Check("opt_boot_ac", "Autocorrect 0/k frequencies", true)
            .Hint("Set item frequency to 1 if 0 or to k-1 if k.")
            .Disabled();
        p.Check("opt_boot_log", "Print details (--> LOG)", true).Disabled();
        p.Check("opt_boot_h0", "H0", true).Disabled();
        p.Row();
        p.Check("opt_boot_h1", "H1 - Alpha:", true).Disabled();
        p.Combo("opt_boot_alpha", "", true).Disabled();
        p.Stretch();
        p.End();
        p.Row();
        p.Check("opt_boot_useseed", "Use seed:", false).Disabled();
        // Holds a seed from the start, so that checking "Use seed" alone is enough for repeatable
        // samples.
        p.Edit("opt_boot_seed", "", "123456").Hint("Enter seed for bootstrap samples").Disabled();
        p.Stretch();
        p.End();
        p.Group("", "  Sample Size  ");
        p.Check("opt_boot_norig", "original n", true).Disabled();
        for (const char* size : {"0100", "0250", "0500", "0750", "1000", "2500", "5000"}) {
            // The sizes are written with four digits so that the names have equal length: "0100"
            // gives opt_boot_n0100.
            const std::string name = std::string("opt_boot_n") + size;
            // Drops one leading zero for display, so "0100" reads 100 and "2500" stays as it is.
            // Only the first character is looked at: a size such as "0050" would read 050.
            const std::string caption = size[0] == '0' ? std::string(size + 1) : std::string(size);
            p.Check(name.c_str(), caption.c_str(), false).Disabled();
        }
        p.Row();
        p.Check("opt_boot_ncust", "custom:", false).Disabled();
        p.Edit("opt_boot_custn", "", "").Hint("Use this option to fine tune bootstrap sample size.").Disabled();
        p.Stretch();
        p.End();
        p.End();
        // Wrapped to the width of the panel, which the other options set.
        QLabel* note = p.Note("Note: Bootstrap analysis will be performed for all likelihood ratio tests requested.");
        // Note returns a bare label without asking for a name. Setting the name first lets Adopt
        // enter the label under it, and the declaration that Adopt returns allows it to be
        // disabled in the same way as the options.
        note->setObjectName(QStringLiteral("opt_boot_label"));
        p.Adopt(note, TControlKind::Label).Disabled();
        p.Button("opt_boot_closebut", "CLOSE");
        p.End();
        // Hidden only now that the panel is complete. Disabled applies to the field and not to its
        // label, so the four labels are disabled separately below; each name in that list has to
        // match a LabelName given above.
        SetShown(boot, false);
        // Their labels wait for "Bootstrap" as the options do.
        for (const char* label : {"opt_boot_m_label", "opt_boot_alg_label", "opt_boot_mean_label", "opt_boot_var_label"})
            controls_.Widget(label)->setEnabled(false);
    }

    {
        TFormBuilder p(controls_, b.Page(tabs, "RMDET_MLT", "Test 2"));
        p.Check("opt_mlt", "LRT (Martin-Löf, 1973)", false)
            .Hint("Compute Likelihood Ratio Test (Martin-Löf-Test, 1973)");
        // The two ways of forming the item groups. The lists below serve only "Use selection", but
        // all of them wait for the test itself, which begins unchecked.
        p.Radio("opt_mlt_auto", "Autosplit", true).Disabled();
        p.Radio("opt_mlt_list", "Use selection", false).Disabled();
        p.Row();
        p.CheckList("MLCritList1", "").Hint("Items to use for group I").Disabled();
        p.CheckList("MLCritList2", "").Hint("Items to use for group II").Disabled();
        p.End();
    }

    {
        TFormBuilder p(controls_, b.Page(tabs, "RMDET_fit", "Fit"));
        p.Group("opt_rm_fit_aic_box", "  Global Fit  ");
        p.Check("opt_rm_fit_aic", "AIC, BIC, CAIC", true).Hint("Print likelihood-based fit indices");
        p.Check("opt_rm_fit_sat", "Saturated model (LRT)", false);
        p.Check("opt_rm_fit_pat", "Response pattern (Chi2)", false).Dev();
        p.End();
        // The box is marked as well as the options in it. With marks on the options alone, an
        // empty frame with its title would remain.
        p.MarkDev(p.Group("opt_rm_fit_pfi_box", "  Person Fit  "));
        p.Check("opt_rm_fit_pfi", "PFI", false).Hint("Print Person Fit Index").Dev();
        // Listing and saving wait for PFI, which is unchecked.
        p.Check("opt_rm_fit_pfi_list", "List casewise", false).Disabled().Dev();
        p.Check("opt_rm_fit_pfi_save", "Save PFI", false).Hint("Save person fit indices to datafile").Disabled().Dev();
        p.End();
        p.Group("opt_rm_fit_inf_box", "  Residual based  ");
        p.Check("opt_rm_fit_inf", "Infit & Outfit", true);
        // Enabled from the start, unlike its counterpart for PFI, because "Infit & Outfit" is
        // checked.
        p.Check("opt_rm_fit_inf_list", "List casewise", false);
        p.Check("opt_rm_fit_inf_save", "Save Infit & Outfit", false).Disabled().Dev();
        p.End();
        p.NextColumn();
        p.MarkDev(p.Group("opt_rm_fit_yen_box", "  Local Item Dependence  "));
        p.Check("opt_rm_fit_yen", "Q3 (Yen, 1984)", false).Dev();
        p.End();
        p.MarkDev(p.Group("opt_rm_fit_wol_box", "  Unidimensionality  "));
        p.Check("opt_rm_fit_wq1", "Q1 (Wollenberg, 1979)", false).Dev();
        p.Check("opt_rm_fit_wq2", "Q2 (Wollenberg, 1979)", false).Dev();
        p.Check("opt_rm_fit_wq3", "Q3 (Wollenberg, 1979)", false).Dev();
        p.End();
    }
}

}  // namespace kv
