/*
 * Holds the table that says which controls are enabled under which conditions, and the code that
 * evaluates it. A rule names its handler, the master controls whose events run it, and steps that
 * pair dependants with a condition. The main form connects the masters from EnablingRules; when
 * one fires, it finds the rule with EnablingRuleOf and passes it to ApplyEnablingRule with a fresh
 * context. No state is kept between runs: conditions read the controls as they are at that moment.
 * Where several rules share a dependant, the one that ran last decides.
 */
#include "options_rules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>

#include "kv_core.h"

namespace kv {

namespace {

// The terms of a condition are joined by "and", so alternatives cannot be written within one step.
TTerm On(const char* control) { return {TTermKind::Checked, control, 0}; }
TTerm Off(const char* control) { return {TTermKind::NotChecked, control, 0}; }

// Toggled runs the rule when the box goes on and when it goes off, so the dependants can be
// disabled again. It also fires when code changes the check.
TRuleMaster Box(const char* control) { return {control, TMasterEvent::Toggled}; }
// Selected runs the rule only when the button goes on. The button that goes off stays silent, so
// the rule of the newly chosen one must also update the boxes that belong to the others.
TRuleMaster Radio(const char* control) { return {control, TMasterEvent::Selected}; }
// Activated comes from a choice made by the user. Setting the index from code does not emit it, so
// such code has to run the rule itself.
TRuleMaster Chosen(const char* control) { return {control, TMasterEvent::Activated}; }

// A check box that offers its dependants while it is checked.
TEnablingRule Follows(const char* handler, const char* master, std::vector<const char*> dependants)
{
    // The same control is both trigger and condition. For opt_prox this gives one master, and one
    // step that enables opt_proxdet exactly when opt_prox is checked.
    return {handler, {Box(master)}, {{std::move(dependants), {On(master)}}}};
}

// The value boxes of the discriminations: each follows its own radio button.
const std::vector<TEnablingStep> DiscriminationBoxes = {
    {{"delta_rangevalue"}, {On("delta_range")}},
    {{"delta_constvalue"}, {On("delta_const")}},
    {{"delta_itemvalues"}, {On("delta_item")}},
};

// The value boxes of the guessing parameters; the two difficulty buttons run the same handlers.
const std::vector<TEnablingStep> GuessingBoxes = {
    {{"gamma_rangevalue"}, {On("gamma_range")}},
    {{"gamma_constvalue"}, {On("gamma_const")}},
};

// The mean and variance of the bootstrap's normal row marginals: the third algorithm.
const std::vector<const char*> NormalMarginals = {"opt_boot_mean_label", "opt_boot_mean", "opt_boot_var_label",
                                                  "opt_boot_vari"};
// Combo box items count from 0, so the third entry has index 2; inserting an entry before it means
// changing this value.
constexpr int NormalMarginalsItem = 2;

// Control and handler names are plain strings that the compiler cannot check against the form.
// Enabling a control does not change its check state, so applying one rule does not set off
// another. That is why opt_warm can be both a master and a dependant of opt_cml1Click.
std::vector<TEnablingRule> MakeRules()
{
    std::vector<TEnablingRule> rules;
    // ---- Rasch model: Estimate, Test 1, Test 2, Fit; classical test theory
    rules.push_back({"opt_cml1Click",
                     {Box("opt_cml1"), Box("opt_warm")},
                     {{{"opt_lrt1", "opt_split_lca", "opt_lca_pgx", "random_count", "random_label", "opt_rnd",
                        "LRCritList", "opt_mlt", "inv_lrt_but"},
                       {On("opt_cml1")}},
                      // Offered in developer mode only: once switched off it stays off elsewhere.
                      {{"opt_rm_fit_sat"}, {On("opt_cml1"), {TTermKind::DeveloperMode}}},
                      {{"opt_warm"}, {On("opt_cml1")}}}});
    rules.push_back(Follows("opt_explClick", "opt_expl", {"opt_corrnij", "opt_printnij"}));
    rules.push_back(Follows("opt_mchiClick", "opt_mchi", {"opt_mc_print_nij", "opt_mc_print_xij"}));
    rules.push_back(Follows("opt_umlClick", "opt_uml", {"opt_uml1", "opt_uml2", "opt_corr_uml"}));
    rules.push_back(Follows("opt_proxClick", "opt_prox", {"opt_proxdet"}));
    // " - Auto - " and "Difference" use the precision of the difference algorithm.
    rules.push_back({"opt_gammaChange",
                     {Chosen("opt_gamma")},
                     {{{"gpreclab", "gprecbox"}, {{TTermKind::IndexBelow, "opt_gamma", 2}}}}});
    rules.push_back(Follows("opt_split_lcaClick", "opt_split_lca", {"opt_lca_pgx"}));
    rules.push_back(Follows("opt_rndClick", "opt_rnd",
                            {"random_count", "random_label", "random_newseed", "random_splitseed", "random_use_seed"}));
    rules.push_back(Follows("opt_split_cutoffClick", "opt_split_cutoff", {"opt_cutoffvalue"}));
    // The lists need both checks. With opt_mlt on and opt_mlt_auto chosen, the two buttons are
    // enabled but the lists stay disabled.
    rules.push_back({"opt_mltClick",
                     {Box("opt_mlt")},
                     {{{"MLCritList1", "MLCritList2"}, {On("opt_mlt"), On("opt_mlt_list")}},
                      {{"opt_mlt_list", "opt_mlt_auto"}, {On("opt_mlt")}}}});
    // opt_mlt is not tested here: opt_mltClick enables this button only while opt_mlt is checked.
    rules.push_back({"opt_mlt_listClick", {Radio("opt_mlt_list")}, {{{"MLCritList1", "MLCritList2"}, {On("opt_mlt_list")}}}});
    // The condition still asks for opt_mlt_list, not for the button that fired, so choosing
    // opt_mlt_auto disables the lists.
    rules.push_back({"opt_mlt_autoClick", {Radio("opt_mlt_auto")}, {{{"MLCritList1", "MLCritList2"}, {On("opt_mlt_list")}}}});
    rules.push_back(Follows("opt_rm_fit_infClick", "opt_rm_fit_inf", {"opt_rm_fit_inf_list", "opt_rm_fit_inf_save"}));
    rules.push_back(Follows("opt_rm_fit_pfiClick", "opt_rm_fit_pfi", {"opt_rm_fit_pfi_list", "opt_rm_fit_pfi_save"}));
    // "Perform" of the descriptives re-applies the state of "Perform" of classical test theory.
    rules.push_back({"opt_cttClick",
                     {Box("opt_ctt"), Box("CheckBox1")},
                     {{{"opt_cormat", "opt_covmat", "opt_trimat", "opt_fulmat", "opt_itotal", "opt_cron_a", "opt_linehd",
                        "opt_ndec", "opt_declab"},
                       {On("opt_ctt")}}}});

    // ---- n-parametric models: every value box comes with "Perform", whatever button is chosen
    rules.push_back(Follows("opt_nplmClick", "opt_nplm",
                            {"beta_start_1",     "beta_start_rm",      "beta_free",        "beta_range",
                             "beta_rangevalue",  "delta_free",         "delta_range",      "delta_rangevalue",
                             "delta_const",      "delta_item",         "delta_autovalue",  "delta_setautovalue",
                             "delta_itemvalues", "gamma_free",         "gamma_range",      "gamma_rangevalue",
                             "gamma_const",      "gamma_constvalue",   "theta_free",       "theta_range",
                             "theta_rangevalue", "theta_start_rm",     "theta_start_1",    "theta_fix_rm",
                             "birn_printit",     "birn_savetheta",     "birn_alg1",        "birn_alg2",
                             "def_oplm_but",     "def_2plm_but",       "def_3plm_but",     "def_rmpg_but"}));
    // delta_free has no value box of its own, yet it needs the shared steps: choosing it is what
    // disables the box of the button chosen before.
    rules.push_back({"delta_freeClick", {Radio("delta_free")}, DiscriminationBoxes});
    rules.push_back({"delta_rangeClick", {Radio("delta_range")}, DiscriminationBoxes});
    rules.push_back({"delta_constClick", {Radio("delta_const")}, DiscriminationBoxes});
    rules.push_back({"delta_itemClick", {Radio("delta_item")}, DiscriminationBoxes});
    // The beta buttons only trigger a re-evaluation. Choosing beta_free while gamma_const is
    // checked leaves gamma_constvalue enabled, because the steps look at the gamma buttons alone.
    rules.push_back({"gamma_freeClick", {Radio("gamma_free"), Radio("beta_free")}, GuessingBoxes});
    rules.push_back({"gamma_rangeClick", {Radio("gamma_range"), Radio("beta_range")}, GuessingBoxes});
    rules.push_back({"gamma_constClick", {Radio("gamma_const")}, GuessingBoxes});
    // An empty condition holds, so the start value buttons are enabled unconditionally. This
    // undoes the disabling done by theta_fix_rmClick.
    rules.push_back({"theta_freeClick",
                     {Radio("theta_free")},
                     {{{"theta_start_rm", "theta_start_1"}, {}}, {{"theta_rangevalue"}, {On("theta_range")}}}});
    rules.push_back({"theta_rangeClick",
                     {Radio("theta_range")},
                     {{{"theta_rangevalue"}, {On("theta_range")}}, {{"theta_start_rm", "theta_start_1"}, {}}}});
    // Abilities taken from the Rasch model need no start values.
    rules.push_back({"theta_fix_rmClick",
                     {Radio("theta_fix_rm")},
                     {{{"theta_start_rm", "theta_start_1"}, {Off("theta_fix_rm")}},
                      {{"theta_rangevalue"}, {On("theta_range")}}}});

    // ---- latent classes: true values and recovery need a data set simulated from classes
    rules.push_back({"opt_lcaClick",
                     {Box("opt_lca")},
                     {{{"opt_lca_lab01",    "opt_lca_lo",         "opt_lca_lo_inc",     "opt_lca_lo_dec",
                        "opt_lca_hi",       "opt_lca_hi_inc",     "opt_lca_hi_dec",     "opt_lca_eq",
                        "opt_lca_lab02",    "opt_lca_lab04",      "opt_lca_rep_num",    "opt_lca_print_iter",
                        "opt_lca_print_init", "opt_lca_start_iter", "opt_lca_maxiterbox", "opt_lca_maxiterlab",
                        "opt_lca_precbox",  "opt_lca_preclab",    "opt_lca_gof_aic",    "opt_lca_gof_chi",
                        "opt_lca_gof_res",  "opt_lca_gof_or"},
                       {On("opt_lca")}},
                      {{"opt_lca_start_true", "opt_lca_recovery"}, {On("opt_lca"), {TTermKind::DataSourceIs, "", 32}}},
                      {{"opt_lca_expost", "opt_lca_quer", "opt_lca_hoch"}, {On("opt_lca")}}}});

    // ---- bootstrap panel and the seed of the random split
    rules.push_back({"opt_do_bootClick",
                     {Box("opt_do_boot")},
                     {{{"opt_boot_label", "opt_boot_h0", "opt_boot_h1", "opt_boot_alpha", "opt_boot_m_label",
                        "opt_boot_m", "opt_boot_alg_label", "opt_boot_alg"},
                       {On("opt_do_boot")}},
                      {NormalMarginals, {On("opt_do_boot"), {TTermKind::IndexIs, "opt_boot_alg", NormalMarginalsItem}}},
                      {{"opt_boot_ac", "opt_boot_log", "opt_boot_useseed", "opt_boot_seed", "opt_boot_norig",
                        "opt_boot_n0100", "opt_boot_n0250", "opt_boot_n0500", "opt_boot_n0750", "opt_boot_n1000",
                        "opt_boot_n2500", "opt_boot_n5000", "opt_boot_ncust"},
                       {On("opt_do_boot")}},
                      {{"opt_boot_custn"}, {On("opt_do_boot"), On("opt_boot_ncust")}}}});
    // Unlike opt_do_bootClick, this tests the algorithm alone; opt_boot_alg itself is enabled by
    // that rule only while opt_do_boot is checked.
    rules.push_back({"opt_boot_algChange",
                     {Chosen("opt_boot_alg")},
                     {{NormalMarginals, {{TTermKind::IndexIs, "opt_boot_alg", NormalMarginalsItem}}}}});
    rules.push_back(Follows("opt_boot_h1Click", "opt_boot_h1", {"opt_boot_alpha"}));
    rules.push_back(Follows("opt_boot_useseedClick", "opt_boot_useseed", {"opt_boot_seed"}));
    // The main form's handler of this name applies the rule first and then moves the focus to
    // opt_boot_custn, which has to be enabled by then to take it.
    rules.push_back(Follows("opt_boot_ncustClick", "opt_boot_ncust", {"opt_boot_custn"}));
    rules.push_back(Follows("random_use_seedClick", "random_use_seed", {"random_splitseed", "random_newseed"}));
    return rules;
}

// Reads the check mark only, not whether the control is enabled: a disabled box that is still
// checked counts as on.
bool IsOn(const TControlRegistry& controls, const char* name)
{
    return controls.As<QAbstractButton>(name)->isChecked();
}

// Developer mode and data source come from the context, filled in when the rule is run. A later
// change to either shows only after the rule runs again.
bool TermHolds(const TTerm& term, const TRuleContext& context)
{
    switch (term.Kind) {
    case TTermKind::Checked: return IsOn(*context.Controls, term.Control);
    case TTermKind::NotChecked: return !IsOn(*context.Controls, term.Control);
    // For opt_gamma with value 2, items 0 and 1 satisfy the term and item 2 does not. A combo box
    // without a selection reports -1, which also satisfies it.
    case TTermKind::IndexBelow: return context.Controls->As<QComboBox>(term.Control)->currentIndex() < term.Value;
    case TTermKind::IndexIs: return context.Controls->As<QComboBox>(term.Control)->currentIndex() == term.Value;
    case TTermKind::DeveloperMode: return context.DeveloperMode;
    case TTermKind::DataSourceIs: return context.DataSource == term.Value;
    }
    // Reached only by a kind without a case above; its condition then fails and the dependants are
    // disabled.
    return false;
}

}  // namespace

const std::vector<TEnablingRule>& EnablingRules()
{
    // Built on the first call and unchanged afterwards, so references and name pointers taken from
    // it stay valid. The build copies the shared step lists above, so the first call must not come
    // from the static initialization of another source file.
    static const std::vector<TEnablingRule> rules = MakeRules();
    return rules;
}

const TEnablingRule& EnablingRuleOf(std::string_view handler)
{
    // Names are compared by content and the first match wins, so a second rule with the same
    // handler name would never be found here.
    for (const TEnablingRule& rule : EnablingRules())
        if (handler == rule.Handler) return rule;
    // An unknown name is a programming error and must end in a raise, as there is no rule to
    // return.
    RaiseInternalError("no enabling rule " + std::string(handler));
}

bool ConditionHolds(const std::vector<TTerm>& condition, const TRuleContext& context)
{
    // Stops at the first term that fails. With no terms the loop does nothing and the condition
    // holds.
    for (const TTerm& term : condition)
        if (!TermHolds(term, context)) return false;
    return true;
}

void ApplyEnablingRule(const TEnablingRule& rule, const TRuleContext& context)
{
    for (const TEnablingStep& step : rule.Steps) {
        // Evaluated once per step, so the dependants of a step all get the same state. Steps run
        // in order: if two named the same control, the later one would decide.
        const bool on = ConditionHolds(step.Condition, context);
        for (const char* name : step.Dependants) context.Controls->Widget(name)->setEnabled(on);
    }
}

}  // namespace kv
