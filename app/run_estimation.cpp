// The estimations of a run: method switches, the Rasch-model estimations, the n-parametric models
// with their option block, the results table and, after a successful CML, the plot-list entries
// and the chi-square reference sample.
#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include "mainform.h"
#include "plot_list.h"
#include "rm_chisample.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_listing.h"
#include "rm_minchi.h"
#include "rm_nplm.h"
#include "rm_pair.h"
#include "rm_prox.h"
#include "rm_uml.h"

namespace kv {

namespace {

// Turns the option controls into switches, start values and limits on the shared analysis record,
// and runs the estimators they select. SetMethodSwitches has to come first, because the later
// steps act on the Do flags it sets. ValidateNplmOptions belongs before RunNplmEstimation, which
// parses the same boxes without checking them. The CML step leaves its success in CmlOk[0], which
// ListRunResults consults, and its estimates can serve the n-parametric model as start values. The
// listing then reads the results back from the record.
constexpr std::int32_t ReferenceReplications = 5000;

// The boxes of the n-parametric option page that hold a number, each read when its radio button
// is chosen.
struct TNplmValueBox {
    // Radio and Box are control names used for lookup; Meaning completes the message shown when
    // the box cannot be read.
    const char* Radio;
    const char* Box;
    const char* Meaning;
};

// Choices without a number of their own, such as beta_free or delta_item, have no row here. A new
// numeric choice needs one, or its text reaches the estimation unchecked.
const TNplmValueBox NplmValueBoxes[] = {
    {"beta_range", "beta_rangevalue", "the range of the item difficulties"},
    {"gamma_range", "gamma_rangevalue", "the range of the guessing parameters"},
    {"gamma_const", "gamma_constvalue", "the constant guessing parameter"},
    {"delta_range", "delta_rangevalue", "the range of the item discriminations"},
    {"delta_const", "delta_constvalue", "the constant item discrimination"},
    {"theta_range", "theta_rangevalue", "the range of the ability parameters"},
};

// A failed step of the n-parametric calibration keeps the item's old value, which the results
// table must not show as an estimate: while it is listed, such a parameter reads as missing.
class TFailedNplmValuesHidden {
public:
    // The three vectors are copied in the initializer list, before the body overwrites anything.
    // The copy is made even without an n-parametric run, so the destructor can restore
    // unconditionally.
    explicit TFailedNplmValuesHidden(TRMData& Data) : data_(Data), saved_(Data)
    {
        if (!Data.DoNplm) return;
        // A standard error says something about failure only where the parameter was estimated.
        // The limit alone cannot tell: a constant of 0.5 gives the limit -0.5, but a constant of 0
        // gives -0.0, which still passes the >= 0 test, so the Fixed flag is asked as well.
        const bool deltaEstimated = !Data.NplmDeltaFixed && Data.NplmDeltaLimit >= 0.0L;
        const bool gammaEstimated = !Data.NplmGammaFixed && Data.NplmGammaLimit >= 0.0L;
        for (std::int32_t i = 1; i <= Data.ItemCount; ++i) {
            if (IsMissing(Data.NplmBetaSE[i])) Data.NplmBeta[i] = MissingValue;
            if (deltaEstimated && IsMissing(Data.NplmDeltaSE[i])) Data.NplmDelta[i] = MissingValue;
            if (gammaEstimated && IsMissing(Data.NplmGammaSE[i])) Data.NplmGamma[i] = MissingValue;
        }
    }
    // Runs when the listing throws as well, so the record gets its old values back on every way
    // out.
    ~TFailedNplmValuesHidden()
    {
        data_.NplmBeta = saved_.Beta;
        data_.NplmDelta = saved_.Delta;
        data_.NplmGamma = saved_.Gamma;
    }
    // A copy would write the saved vectors back a second time at its own end, over whatever the
    // record held by then.
    TFailedNplmValuesHidden(const TFailedNplmValuesHidden&) = delete;
    TFailedNplmValuesHidden& operator=(const TFailedNplmValuesHidden&) = delete;

private:
    struct TSaved {
        explicit TSaved(const TRMData& Data) : Beta(Data.NplmBeta), Delta(Data.NplmDelta), Gamma(Data.NplmGamma) {}
        TItemVector Beta;
        TItemVector Delta;
        TItemVector Gamma;
    };
    // Held by reference, so the record must outlive this object.
    TRMData& data_;
    TSaved saved_;
};

}  // namespace

void TMainForm::SetMethodSwitches()
{
    TRMData& d = *data_;
    // Two readings of a control: "chosen" ignores a checked box that is disabled, while "on"
    // counts the check mark alone.
    const auto chosen = [this](const char* name) { return IsCheckedAndEnabled(controls_, name); };
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    d.DoPair = chosen("opt_expl");
    d.DoUml1 = chosen("opt_uml1");
    d.DoUml2 = chosen("opt_uml2");
    d.DoMinchi = chosen("opt_mchi");
    d.DoCml = chosen("opt_cml1");
    d.DoProx = chosen("opt_prox");
    d.DoWle = chosen("opt_warm");
    d.DoNplm = on("opt_nplm");
    d.DoRaschModel = on("opt_rm");
    d.DoLca = on("opt_lca");
    d.DoCtt = on("opt_ctt");
    // The CML estimates supply the n-parametric start values and the fixed abilities.
    if (d.DoNplm && (on("beta_start_rm") || on("theta_start_rm") || on("theta_fix_rm"))) d.DoCml = true;
    ShowRunStatus("  Rasch-Model...");
}

// Index 0 stands for the whole sample. The case count, iteration count and log-likelihood that
// EstimateCML hands back are dropped here; only its success flag is kept.
void TMainForm::RunRaschEstimations(const TRunState& Run)
{
    TRMData& d = *data_;
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    if (d.DoCml) {
        std::int32_t n = 0;
        std::int32_t iterations = 0;
        long double logL = 0.0L;
        d.CmlOk[0] = EstimateCML(d, 0, Run.GammaCode, Run.LrtAutoCorrect, n, iterations, logL);
    }
    if (d.DoUml1) EstimateUMLSigma(d, on("opt_corr_uml"));
    if (d.DoUml2) EstimateUMLEps(d, on("opt_corr_uml"));
    if (d.DoPair) EstimatePAIR(d, on("opt_corrnij"), on("opt_printnij"));
    if (d.DoMinchi) EstimateMINCHI(d, on("opt_mc_print_nij"), on("opt_mc_print_xij"));
    if (d.DoProx) EstimatePROX(d, on("opt_proxdet"));
}

// Stops at the first unreadable box with a message and returns false. Without the n-parametric
// model there is nothing to check and the result is true.
bool TMainForm::ValidateNplmOptions()
{
    if (!IsChecked(controls_, "opt_nplm")) return true;
    for (const TNplmValueBox& box : NplmValueBoxes) {
        // Leftover text beside a radio button that is not chosen must not block the run.
        if (!IsChecked(controls_, box.Radio)) continue;
        const std::string text = TextOf(controls_, box.Box);
        if (!IsMissing(ParseFloat(text))) continue;
        services_.Prompts->ShowMessage("Invalid value for " + std::string(box.Meaning) + " (nPLM): " + text);
        return false;
    }
    return true;
}

void TMainForm::RunNplmEstimation()
{
    TRMData& d = *data_;
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };
    // Yields the missing value for unreadable text, so a box read through it should have passed
    // ValidateNplmOptions.
    const auto value = [this](const char* box) { return ParseFloat(TextOf(controls_, box)); };
    const std::int32_t k = d.ItemCount;

    // Start values are written first, limits second, and the estimation reads both from the
    // record. Items and cases count from 1.
    if (on("beta_start_1"))
        for (std::int32_t i = 1; i <= k; ++i) d.NplmBeta[i] = 1.0L;
    if (on("beta_start_rm")) NplmBetaStartFromCml(d);
    if (on("delta_free"))
        for (std::int32_t i = 1; i <= k; ++i) d.NplmDelta[i] = 1.0L;
    if (on("gamma_free"))
        for (std::int32_t i = 1; i <= k; ++i) d.NplmGamma[i] = 0.0L;
    if (on("theta_free"))
        for (std::int32_t v = 1; v <= d.ObservationCount; ++v) d.NplmTheta[v] = 0.0L;
    // Has to follow the zeroing above, which would otherwise wipe the abilities it writes.
    // Difficulties started from CML bring the CML abilities along, even when theta_free is chosen.
    if (on("theta_start_rm") || on("theta_fix_rm") || on("beta_start_rm")) NplmThetaStartFromCml(d);

    // Limit 0 means estimated freely, and a range puts its own number there.
    if (on("beta_free")) d.NplmBetaLimit = 0.0L;
    if (on("beta_range")) d.NplmBetaLimit = value("beta_rangevalue");
    // A constant is a mode of its own, so that the constant 0 is not read as "estimate freely".
    d.NplmGammaFixed = on("gamma_const");
    if (on("gamma_free")) d.NplmGammaLimit = 0.0L;
    if (on("gamma_range")) d.NplmGammaLimit = value("gamma_rangevalue");
    // The constant is also stored negated as the limit: 0.25 becomes -0.25, which a test for an
    // estimated parameter (limit >= 0) rejects.
    if (d.NplmGammaFixed) {
        d.NplmGammaConstant = value("gamma_constvalue");
        d.NplmGammaLimit = -d.NplmGammaConstant;
    }
    d.NplmDeltaFixed = on("delta_const");
    if (on("delta_free")) d.NplmDeltaLimit = 0.0L;
    if (on("delta_range")) d.NplmDeltaLimit = value("delta_rangevalue");
    if (d.NplmDeltaFixed) {
        d.NplmDeltaConstant = value("delta_constvalue");
        d.NplmDeltaLimit = -d.NplmDeltaConstant;
    }
    // This choice is marked by a missing limit, and it sets no start values for the
    // discriminations here.
    if (on("delta_item")) d.NplmDeltaLimit = MissingValue;
    if (on("theta_free")) d.NplmThetaLimit = 0.0L;
    if (on("theta_range")) d.NplmThetaLimit = value("theta_rangevalue");
    // The negative limit marks the abilities as fixed at the values taken from CML above.
    if (on("theta_fix_rm")) d.NplmThetaLimit = -1.0L;

    d.NplmPrintIterations = on("birn_printit");
    // The buttons are named birn_alg1 to birn_alg6. With none checked, NplmOrder keeps its former
    // value.
    for (std::int32_t order = 1; order <= 6; ++order)
        if (on(("birn_alg" + IntText(order)).c_str())) d.NplmOrder = order;

    EstimateNPLM(d);
}

void TMainForm::ListRunResults()
{
    TRMData& d = *data_;
    // A failed CML suppresses the table only when no n-parametric model was selected.
    if ((d.DoRaschModel && d.CmlOk[0]) || d.DoNplm) {
        // Lives until the end of this block, so the table sees the hidden values and the
        // information matrix below sees the restored ones.
        const TFailedNplmValuesHidden hidden(d);
        ListResults(d);
    }
    if (d.DoRaschModel && IsChecked(controls_, "opt_print_inf")) ListInformationMatrix(d);
}

void TMainForm::AddRaschPlotEntries()
{
    TRMData& d = *data_;
    // The simulated curves are offered only when the data came from the Rasch simulation.
    const bool simulated = d.DataSource == SourceRaschSimulation;
    struct TEntry {
        int Family;
        int Subtype;
        const char* Title;
        bool Shown;
    };
    const TEntry entries[] = {
        {0, 0, "Difficulty Estimates (Sigma)", true}, {1, 0, "Ability Estimates (Ksi)", true},
        {2, 0, "Sim. x CML", simulated},              {4, 1, "Emp. ICC", true},
        {4, 2, "Est. ICC", true},                     {4, 3, "Sim. ICC", simulated},
        {8, 0, "Information Function", true},
    };
    auto* plots = C<QListWidget>("SelectPlotBox");
    for (const TEntry& entry : entries) {
        if (!entry.Shown) continue;
        // An empty result means there is no line for this plot, and the entry is passed over.
        const std::optional<std::string> line = PlotListEntry(entry.Family, entry.Subtype, 0, entry.Title);
        if (line) plots->addItem(Qs(*line));
    }

    // Both item lists are emptied before filling, or the items of an earlier run would stay in
    // them. Row 0 then holds item 1. The plot list is only appended to here.
    auto* infoItems = C<QComboBox>("opt_infoitem");
    auto* drawItems = C<QListWidget>("opt_drawitem");
    infoItems->clear();
    drawItems->clear();
    for (std::int32_t i = 1; i <= d.ItemCount; ++i) {
        infoItems->addItem(Qs(d.ItemNames[i]));
        AddCheckItem(drawItems, d.ItemNames[i], true);
    }
    SelectItem(infoItems, 0);

    // The degrees of freedom are one less than the items: 20 items give a sample for 19.
    SimulateChiSquareSample(d, d.ItemCount - 1, ReferenceReplications);
    // The probabilities go to the log, not to the listing.
    if (IsChecked(controls_, "opt_print_prob")) ListResponseProbabilities(d, LogOf(d));
}

}  // namespace kv
