// Dependent options: setting a master (by code, or choosing a list entry as a user does) enables
// exactly the controls that its handler offers and changes no value. The dependants come from
// the window's rule table; the expected states are written out here.
#include <QRadioButton>
#include <set>

#include "option_test_support.h"
#include "options_rules.h"

namespace kv::test {
namespace {

// Code and user are kept apart because some handlers react to a user's choice alone. Choose on
// opt_gamma withdraws the precision boxes, while SetIndex to the same entry leaves them enabled.
enum class TDo {
    Check,       // a check box checked by code
    Uncheck,     // unchecked by code
    Select,      // a radio button selected by code
    Choose,      // a list entry chosen by the user with the keyboard
    SetIndex,    // a list entry selected by code
    Disable,     // a control disabled behind the handlers' back
    DataSource,  // the record's data source code
};

// One action on the window, carried out by Perform. Which fields count depends on Do: the check
// box and radio button steps and Disable use Control alone.
struct TStep {
    TDo Do;
    const char* Control;
    // The entry's index for Choose and SetIndex, the code for DataSource; the other kinds leave it
    // at 0.
    int Value = 0;
};

// These short builders keep the table below readable; each fills in just the fields its kind of
// step uses.
TStep Check(const char* c) { return {TDo::Check, c}; }
TStep Uncheck(const char* c) { return {TDo::Uncheck, c}; }
TStep Select(const char* c) { return {TDo::Select, c}; }
TStep Choose(const char* c, int index) { return {TDo::Choose, c, index}; }
TStep SetIndex(const char* c, int index) { return {TDo::SetIndex, c, index}; }
TStep Disable(const char* c) { return {TDo::Disable, c}; }
// There is no control to act on, so the name stays empty and Perform reads only the code. With
// code 32 in the setup, checking opt_lca also enables step 1 of its rule, which otherwise stays
// disabled.
TStep Source(int code) { return {TDo::DataSource, "", code}; }

// The expected enabled state of one control, or of every dependant of one step of a rule.
struct TWant {
    // The handler's name as in the rule table, or nullptr if a single control is meant.
    const char* Rule;
    // An index into the rule's steps, counted from 0; it is read only when Control is nullptr.
    int Step;
    // Decides which form applies: a name means this control alone, nullptr means the dependants of
    // the given step.
    const char* Control;
    // Expected in edition 100; the field after it holds for edition 0.
    bool Standard;
    bool Developer;
};

// Expects the same state for each dependant of one step, in both editions. The names come from the
// rule table, so a dependant added there is covered without a change here.
TWant All(const char* rule, int step, bool on) { return {rule, step, nullptr, on, on}; }
TWant One(const char* control, bool on) { return {nullptr, 0, control, on, on}; }
// For a control whose state depends on the edition: opt_rm_fit_sat with false, true stays disabled
// in the standard edition and is enabled in the developer one.
TWant One(const char* control, bool standard, bool developer) { return {nullptr, 0, control, standard, developer}; }

// Setup brings the window into the starting state, Actions are what is tested, and Wants describes
// the states afterwards. Whatever is not in Wants has to keep its state from before the actions.
struct TEnablingCase {
    const char* Name;
    // Runs before the snapshots are taken, so its effects count as given and need no entry in
    // Wants.
    std::vector<TStep> Setup;
    std::vector<TStep> Actions;
    std::vector<TWant> Wants;        // every enabled state that differs after the actions is here
    // Needed where an action fills in a value besides switching controls: choosing delta_item may
    // change the contents of the grid delta_itemvalues.
    std::vector<const char*> Values = {};  // controls besides the acted-on ones whose value may change
};

// Taking CmlOnAgainOffersSaturatedTestInDeveloperModeOnly as an example: the setup unchecks
// opt_cml1, the snapshot is taken, the action checks it again. Then step 0 of opt_cml1Click and
// opt_warm must be enabled, opt_rm_fit_sat only in edition 0, and every other control unchanged.
// Wants are applied in order and a later one overrides an earlier one for the same control, so an
// exception to a whole step has to stand behind its All entry.
const TEnablingCase Cases[] = {
    // ---- CML and the options it offers
    {"CmlOffDisablesModelTestsButNotInternalSplits", {}, {Uncheck("opt_cml1")},
     {All("opt_cml1Click", 0, false), One("opt_rm_fit_sat", false), One("opt_warm", false),
      One("opt_split_median", true), One("opt_split_cutoff", true), One("opt_mdlo", true)}},
    {"CmlOnAgainOffersSaturatedTestInDeveloperModeOnly", {Uncheck("opt_cml1")}, {Check("opt_cml1")},
     {All("opt_cml1Click", 0, true), One("opt_rm_fit_sat", false, true), One("opt_warm", true)}},
    {"WarmReappliesCmlAndEnablesPgxWithoutLcaSplit", {}, {Uncheck("opt_warm")},
     {All("opt_cml1Click", 0, true), One("opt_lca_pgx", true), One("opt_rm_fit_sat", false, true),
      One("opt_warm", true)}},
    {"WarmWithCmlOffKeepsEverythingOff", {Uncheck("opt_cml1")}, {Uncheck("opt_warm"), Check("opt_warm")},
     {All("opt_cml1Click", 0, false), One("opt_rm_fit_sat", false), One("opt_warm", false)}},
    {"LcaSplitOffersPgx", {}, {Check("opt_split_lca")}, {One("opt_lca_pgx", true)}},
    {"LcaSplitOffDisablesPgxAlthoughCmlIsOn", {Uncheck("opt_warm")}, {Check("opt_split_lca"), Uncheck("opt_split_lca")},
     {One("opt_lca_pgx", false)}},
    {"WarmRunningLastEnablesPgxAgain", {Check("opt_split_lca"), Uncheck("opt_split_lca")}, {Uncheck("opt_warm")},
     {All("opt_cml1Click", 0, true), One("opt_rm_fit_sat", false, true)}},
    // ---- estimation methods
    {"PairOffersItsOptions", {}, {Check("opt_expl")}, {All("opt_explClick", 0, true)}},
    {"PairOffWithdrawsThem", {Check("opt_expl")}, {Uncheck("opt_expl")}, {All("opt_explClick", 0, false)}},
    {"MinchiOffersItsOptions", {}, {Check("opt_mchi")}, {All("opt_mchiClick", 0, true)}},
    {"MinchiOffWithdrawsThem", {Check("opt_mchi")}, {Uncheck("opt_mchi")}, {All("opt_mchiClick", 0, false)}},
    {"UmlOffersItsOptions", {}, {Check("opt_uml")}, {All("opt_umlClick", 0, true)}},
    {"UmlOffWithdrawsThem", {Check("opt_uml")}, {Uncheck("opt_uml")}, {All("opt_umlClick", 0, false)}},
    {"ProxOffersDetails", {}, {Check("opt_prox")}, {All("opt_proxClick", 0, true)}},
    {"ProxOffWithdrawsDetails", {Check("opt_prox")}, {Uncheck("opt_prox")}, {All("opt_proxClick", 0, false)}},
    // ---- gamma algorithm: only the user's choice counts
    {"RecursionChosenDisablesDifferencePrecision", {}, {Choose("opt_gamma", 3)},
     {One("gprecbox", false), One("gpreclab", false)}},
    {"AutoChosenEnablesItAgain", {Choose("opt_gamma", 3)}, {Choose("opt_gamma", 0)},
     {One("gprecbox", true), One("gpreclab", true)}},
    {"DifferenceChosenEnablesIt", {Choose("opt_gamma", 3)}, {Choose("opt_gamma", 1)}, {All("opt_gammaChange", 0, true)}},
    {"SummationChosenDisablesIt", {Choose("opt_gamma", 0)}, {Choose("opt_gamma", 2)},
     {All("opt_gammaChange", 0, false)}},
    {"GammaSetByCodeChangesNothing", {}, {SetIndex("opt_gamma", 3)}, {One("gprecbox", true)}},
    // ---- random split and its seed
    {"RandomSplitOffersSeedWhateverUseSeed", {}, {Check("opt_rnd")}, {All("opt_rndClick", 0, true)}},
    {"RandomSplitOffWithdrawsCountAlthoughCmlIsOn", {Check("opt_rnd")}, {Uncheck("opt_rnd")},
     {All("opt_rndClick", 0, false)}},
    {"UseSeedOffWithdrawsSeedAndNew", {Check("opt_rnd")}, {Check("random_use_seed"), Uncheck("random_use_seed")},
     {All("random_use_seedClick", 0, false)}},
    {"UseSeedOnOffersThem", {Check("opt_rnd"), Check("random_use_seed"), Uncheck("random_use_seed")},
     {Check("random_use_seed")}, {All("random_use_seedClick", 0, true)}},
    {"CutOffOffersItsValue", {}, {Check("opt_split_cutoff")}, {One("opt_cutoffvalue", true)}},
    {"CutOffOffWithdrawsIt", {Check("opt_split_cutoff")}, {Uncheck("opt_split_cutoff")},
     {One("opt_cutoffvalue", false)}},
    // ---- Martin-Löf test
    {"MartinLofOffersModesButListsOnlyWithSelection", {}, {Check("opt_mlt")},
     {All("opt_mltClick", 1, true), All("opt_mltClick", 0, false)}},
    {"SelectionOffersLists", {Check("opt_mlt")}, {Select("opt_mlt_list")}, {All("opt_mlt_listClick", 0, true)}},
    {"AutosplitWithdrawsLists", {Check("opt_mlt"), Select("opt_mlt_list")}, {Select("opt_mlt_auto")},
     {All("opt_mlt_autoClick", 0, false)}},
    {"MartinLofOffWithdrawsAll", {Check("opt_mlt"), Select("opt_mlt_list")}, {Uncheck("opt_mlt")},
     {All("opt_mltClick", 0, false), All("opt_mltClick", 1, false)}},
    {"MartinLofOnWithSelectionOffersLists", {Select("opt_mlt_list"), Check("opt_mlt"), Uncheck("opt_mlt")},
     {Check("opt_mlt")}, {All("opt_mltClick", 0, true), All("opt_mltClick", 1, true)}},
    {"SelectionOffersListsEvenWithTestOff", {}, {Select("opt_mlt_list")}, {All("opt_mlt_listClick", 0, true)}},
    // ---- fit
    {"InfitOffWithdrawsItsOptions", {}, {Uncheck("opt_rm_fit_inf")}, {All("opt_rm_fit_infClick", 0, false)}},
    {"InfitOnOffersSaveToo", {Uncheck("opt_rm_fit_inf")}, {Check("opt_rm_fit_inf")},
     {All("opt_rm_fit_infClick", 0, true)}},
    {"PersonFitOffersItsOptions", {}, {Check("opt_rm_fit_pfi")}, {All("opt_rm_fit_pfiClick", 0, true)}},
    {"PersonFitOffWithdrawsThem", {Check("opt_rm_fit_pfi")}, {Uncheck("opt_rm_fit_pfi")},
     {All("opt_rm_fit_pfiClick", 0, false)}},
    // ---- classical test theory and the descriptives' "Perform"
    {"CttOffersItsOptions", {}, {Check("opt_ctt")}, {All("opt_cttClick", 0, true)}},
    {"CttOffWithdrawsThem", {Check("opt_ctt")}, {Uncheck("opt_ctt")}, {All("opt_cttClick", 0, false)}},
    {"DescriptivesPerformReappliesCtt", {Check("opt_ctt"), Disable("opt_cormat"), Disable("opt_declab")},
     {Check("CheckBox1")}, {All("opt_cttClick", 0, true)}},
    {"DescriptivesPerformWithCttOffOffersNothing", {}, {Check("CheckBox1")}, {All("opt_cttClick", 0, false)}},
    // ---- n-parametric models
    {"NplmOffersEveryValueBoxButTheFixedOnes", {}, {Check("opt_nplm")},
     {All("opt_nplmClick", 0, true), One("delta_constvalue", false), One("gamma_start_0", false),
      One("birn_alg3", false), One("birn_alg4", false), One("birn_alg5", false), One("birn_alg6", false)}},
    {"NplmOffWithdrawsThem", {Check("opt_nplm")}, {Uncheck("opt_nplm")}, {All("opt_nplmClick", 0, false)}},
    {"DiscriminationRangeOffersItsValueOnly", {Check("opt_nplm")}, {Select("delta_range")},
     {One("delta_rangevalue", true), One("delta_constvalue", false), One("delta_itemvalues", false)}},
    {"DiscriminationConstantOffersItsValueOnly", {Check("opt_nplm")}, {Select("delta_const")},
     {One("delta_rangevalue", false), One("delta_constvalue", true), One("delta_itemvalues", false)}},
    {"DiscriminationItemwiseOffersTheGridOnly", {Check("opt_nplm")}, {Select("delta_item")},
     {One("delta_rangevalue", false), One("delta_constvalue", false), One("delta_itemvalues", true)},
     {"delta_itemvalues"}},
    {"DiscriminationFreeOffersNoValue", {Check("opt_nplm"), Select("delta_const")}, {Select("delta_free")},
     {One("delta_rangevalue", false), One("delta_constvalue", false), One("delta_itemvalues", false)}},
    {"DiscriminationButtonsActWithoutPerform", {}, {Select("delta_const")}, {One("delta_constvalue", true)}},
    {"GuessingRangeOffersItsValueOnly", {Check("opt_nplm")}, {Select("gamma_range")},
     {One("gamma_rangevalue", true), One("gamma_constvalue", false)}},
    {"GuessingConstantOffersItsValueOnly", {Check("opt_nplm")}, {Select("gamma_const")},
     {One("gamma_rangevalue", false), One("gamma_constvalue", true)}},
    {"GuessingFreeOffersNoValue", {Check("opt_nplm"), Select("gamma_const")}, {Select("gamma_free")},
     {One("gamma_rangevalue", false), One("gamma_constvalue", false)}},
    {"DifficultyRangeSetsOnlyGuessingBoxes", {Check("opt_nplm")}, {Select("beta_range")},
     {One("gamma_rangevalue", false), One("gamma_constvalue", false), One("beta_rangevalue", true)}},
    {"DifficultyFreeSetsOnlyGuessingBoxes",
     {Check("opt_nplm"), Select("beta_range"), Uncheck("opt_nplm"), Check("opt_nplm")}, {Select("beta_free")},
     {One("gamma_rangevalue", false), One("gamma_constvalue", false), One("beta_rangevalue", true)}},
    {"AbilitiesFromRaschNeedNoStartValues", {Check("opt_nplm")}, {Select("theta_fix_rm")},
     {One("theta_start_rm", false), One("theta_start_1", false), One("theta_rangevalue", false)}},
    {"AbilitiesFreeOfferStartValues", {Check("opt_nplm"), Select("theta_fix_rm")}, {Select("theta_free")},
     {One("theta_start_rm", true), One("theta_start_1", true), One("theta_rangevalue", false)}},
    {"AbilityRangeOffersValueAndStartValues", {Check("opt_nplm"), Select("theta_fix_rm")}, {Select("theta_range")},
     {One("theta_start_rm", true), One("theta_start_1", true), One("theta_rangevalue", true)}},
    // ---- latent classes
    {"LcaOffersItsOptionsButNotSimulationOnes", {}, {Check("opt_lca")},
     {All("opt_lcaClick", 0, true), All("opt_lcaClick", 2, true), All("opt_lcaClick", 1, false),
      One("opt_lca_print_det", true), One("opt_lca_save", false)}},
    {"LcaOnClassSimulatedDataOffersTrueValues", {Source(32)}, {Check("opt_lca")},
     {All("opt_lcaClick", 0, true), All("opt_lcaClick", 1, true), All("opt_lcaClick", 2, true)}},
    {"LcaOffWithdrawsAll", {Source(32), Check("opt_lca")}, {Uncheck("opt_lca")},
     {All("opt_lcaClick", 0, false), All("opt_lcaClick", 1, false), All("opt_lcaClick", 2, false),
      One("opt_lca_print_det", true)}},
    // ---- bootstrap
    {"BootstrapOffersOptionsButNotNormalMarginalsOrCustomSize", {Uncheck("opt_boot_h1")}, {Check("opt_do_boot")},
     {All("opt_do_bootClick", 0, true), All("opt_do_bootClick", 2, true), All("opt_do_bootClick", 1, false),
      One("opt_boot_custn", false), One("opt_boot_alpha", true), One("opt_boot_seed", true)}},
    {"NormalMarginalsChosenOfferMeanAndVariance", {Check("opt_do_boot")}, {Choose("opt_boot_alg", 2)},
     {All("opt_boot_algChange", 0, true)}},
    {"OtherAlgorithmChosenWithdrawsThem", {Check("opt_do_boot"), Choose("opt_boot_alg", 2)},
     {Choose("opt_boot_alg", 3)}, {All("opt_boot_algChange", 0, false)}},
    {"AlgorithmSetByCodeChangesNothing", {Check("opt_do_boot")}, {SetIndex("opt_boot_alg", 2)},
     {All("opt_boot_algChange", 0, false)}},
    {"BootstrapOffWithdrawsMeanAndVariance", {Check("opt_do_boot"), Choose("opt_boot_alg", 2)},
     {Uncheck("opt_do_boot")},
     {All("opt_do_bootClick", 0, false), All("opt_do_bootClick", 1, false), All("opt_do_bootClick", 2, false)}},
    {"BootstrapOnAgainOffersMeanAndVariance", {Check("opt_do_boot"), Choose("opt_boot_alg", 2), Uncheck("opt_do_boot")},
     {Check("opt_do_boot")},
     {All("opt_do_bootClick", 0, true), All("opt_do_bootClick", 1, true), All("opt_do_bootClick", 2, true),
      One("opt_boot_custn", false)}},
    {"AlternativeOffWithdrawsAlpha", {Check("opt_do_boot")}, {Uncheck("opt_boot_h1")}, {One("opt_boot_alpha", false)}},
    {"AlternativeOnOffersAlpha", {Check("opt_do_boot"), Uncheck("opt_boot_h1")}, {Check("opt_boot_h1")},
     {One("opt_boot_alpha", true)}},
    {"BootstrapSeedFollowsUseSeed", {Check("opt_do_boot")}, {Check("opt_boot_useseed"), Uncheck("opt_boot_useseed")},
     {One("opt_boot_seed", false)}},
    {"BootstrapUseSeedOffersSeed", {Check("opt_do_boot"), Check("opt_boot_useseed"), Uncheck("opt_boot_useseed")},
     {Check("opt_boot_useseed")}, {One("opt_boot_seed", true)}},
    {"CustomOffersSize", {Check("opt_do_boot")}, {Check("opt_boot_ncust")}, {One("opt_boot_custn", true)}},
    {"CustomOffWithdrawsSize", {Check("opt_do_boot"), Check("opt_boot_ncust")}, {Uncheck("opt_boot_ncust")},
     {One("opt_boot_custn", false)}},
    {"CustomOffersSizeEvenWithBootstrapOff", {}, {Check("opt_boot_ncust")}, {One("opt_boot_custn", true)}},
    {"BootstrapOffWithdrawsCustomSize", {Check("opt_do_boot"), Check("opt_boot_ncust")}, {Uncheck("opt_do_boot")},
     {All("opt_do_bootClick", 0, false), All("opt_do_bootClick", 2, false), All("opt_do_bootClick", 3, false)}},
};

// Serves setup and actions alike. Signals are not blocked, so the window's handlers run during the
// call and the states can be read right after it.
void Perform(TWindowRig& rig, const TStep& step)
{
    switch (step.Do) {
    // Addressed through the common base class of Qt's buttons. Setting a button to the state it
    // already has emits no signal, so a case that wants the handler to run must start from the
    // opposite state; this is why several setups first undo a default.
    case TDo::Check: rig.Controls().As<QAbstractButton>(step.Control)->setChecked(true); break;
    case TDo::Uncheck: rig.Controls().As<QAbstractButton>(step.Control)->setChecked(false); break;
    // The radio button type makes a step that names a check box by mistake stand out. The group's
    // previous button is deselected by Qt, so its handler may see a change as well.
    case TDo::Select: rig.Controls().As<QRadioButton>(step.Control)->setChecked(true); break;
    // Goes through the keyboard, so the list reports a choice by the user; the next case changes
    // the index without that report.
    case TDo::Choose: ChooseItem(rig.Controls().As<QComboBox>(step.Control), step.Value); break;
    case TDo::SetIndex: rig.Controls().As<QComboBox>(step.Control)->setCurrentIndex(step.Value); break;
    // Changes the state without going through a master. DescriptivesPerformReappliesCtt uses it to
    // show that the handler enables the controls anew and does not merely leave them as they were.
    case TDo::Disable: rig.Controls().Widget(step.Control)->setEnabled(false); break;
    // This lives in the global record and not in the window, so a new window does not reset it;
    // the fixture's TearDown does.
    case TDo::DataSource: AnalysisData.DataSource = step.Value; break;
    }
}

// Found by GoogleTest through the type's namespace. Without it a failing case would be printed as
// raw bytes instead of its name.
void PrintTo(const TEnablingCase& c, std::ostream* out) { *out << c.Name; }

// The parameter pairs one case with one edition, so each combination runs and is reported as a
// test of its own.
class Enabling : public ::testing::TestWithParam<std::tuple<TEnablingCase, std::int32_t>> {
protected:
    // Runs after a failed test too, so a case that sets the data source to 32 cannot change the
    // result of the cases after it.
    void TearDown() override { AnalysisData.DataSource = 0; }
};

// Takes the states and values between setup and actions, works out the wanted states from the case
// and the rule table, and then goes over all reported controls. It so finds both a missing change
// and one too many.
TEST_P(Enabling, MasterSetsExactlyItsDependantsAndNoValue)
{
    const auto& [c, edition] = GetParam();
    TWindowRig rig(edition);
    for (const TStep& step : c.Setup) Perform(rig, step);
    // Taken after the setup, so only what the actions do shows up as a difference.
    const std::map<std::string, bool> before = EnabledStates(rig.Controls());
    const std::map<std::string, std::string> values = PageValues(rig.Controls());
    for (const TStep& step : c.Actions) Perform(rig, step);

    // Keyed by control name, so a control named by several wants ends up with the state of the
    // last one.
    std::map<std::string, bool> wanted;
    for (const TWant& want : c.Wants) {
        // Edition 0 is the developer edition; any other number is read as the standard one.
        const bool on = edition == 0 ? want.Developer : want.Standard;
        if (want.Control != nullptr) {
            wanted[want.Control] = on;
            continue;
        }
        const TEnablingRule& rule = EnablingRuleOf(want.Rule);
        // A fatal check, because the index is used in the next line. It catches a case that refers
        // to a step the rule no longer has.
        ASSERT_LT(want.Step, static_cast<int>(rule.Steps.size())) << want.Rule;
        for (const char* name : rule.Steps[want.Step].Dependants) wanted[name] = on;
    }
    // The controls whose values may differ: those the case lists, the ones acted on, and the radio
    // buttons deselected along with them. Their values are not checked, but their enabled states
    // are.
    std::set<std::string> acted(c.Values.begin(), c.Values.end());
    // Setup steps are left out on purpose, as their values are already part of the snapshot.
    for (const TStep& step : c.Actions) {
        acted.insert(step.Control);
        // Selecting a radio button deselects the others of its group.
        if (step.Do == TDo::Select)
            for (const auto* other : rig.Controls().Widget(step.Control)->parentWidget()->findChildren<QRadioButton*>(
                     QString(), Qt::FindDirectChildrenOnly))
                acted.insert(Ss(other->objectName()));
    }

    // Read anew after the actions; the two maps from before remain as the reference.
    const std::map<std::string, bool> after = EnabledStates(rig.Controls());
    const std::map<std::string, std::string> valuesAfter = PageValues(rig.Controls());
    for (const auto& [name, on] : after) {
        const auto want = wanted.find(name);
        // A wanted state is checked absolutely, whether or not the action changed it. A control
        // without one is compared with its state before the actions.
        if (want != wanted.end()) {
            EXPECT_EQ(on, want->second) << name;
        } else {
            // The lookup with at expects the same control names before and after; a name that was
            // not there before raises an exception and fails the test.
            EXPECT_EQ(on, before.at(name)) << name << " changed without being asked for";
        }
        // Enabling and disabling must leave what the user has entered alone, so a handler that
        // also cleared a box it disables would fail here.
        if (acted.count(name) == 0) {
            EXPECT_EQ(valuesAfter.at(name), values.at(name)) << name;
        }
    }
    // The loop above visits only controls the window reports, so a misspelt name in Wants would
    // never be compared. This makes such a name fail.
    for (const auto& [name, on] : wanted) EXPECT_EQ(after.count(name), 1u) << name;
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. The suffix separates the two editions of a case, as in PairOffersItsOptions_Developer
// and PairOffersItsOptions_Standard. Two cases with the same Name would collide.
std::string CaseName(const ::testing::TestParamInfo<Enabling::ParamType>& info)
{
    return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) == 0 ? "_Developer" : "_Standard");
}

// Combine forms each pairing, so a new row in Cases gives two tests. The rows are told apart in
// the report by CaseName and not by their position.
INSTANTIATE_TEST_SUITE_P(OptionHandlers, Enabling, ::testing::Combine(::testing::ValuesIn(Cases), ::testing::Values(100, 0)),
                         CaseName);

// A misspelt name in a rule would only show when its handler runs.
TEST(EnablingRules, NameOnlyRegisteredControlsAndEachHandlerOnce)
{
    // The names are looked up in a window of the developer edition; the standard edition is not
    // covered by this test.
    TWindowRig rig(0);
    std::set<std::string> handlers;
    for (const TEnablingRule& rule : EnablingRules()) {
        // insert reports false in second if the name was there already. The cases above pick a
        // rule by its handler's name, so two rules under one name would leave it open which of
        // them is meant.
        EXPECT_TRUE(handlers.insert(rule.Handler).second) << rule.Handler;
        // Find returns nullptr for a name that is not registered. Masters and dependants are both
        // checked, and the failing name is printed, as the null pointer alone would not tell which
        // entry is wrong.
        for (const TRuleMaster& master : rule.Masters) EXPECT_NE(rig.Controls().Find(master.Control), nullptr) << master.Control;
        // Goes through the steps of each rule, including those that no case in this file refers
        // to.
        for (const TEnablingStep& step : rule.Steps)
            for (const char* name : step.Dependants) EXPECT_NE(rig.Controls().Find(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace kv::test
