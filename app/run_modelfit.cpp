// The model-fit block of a run: information criteria, saturated-model test, pattern table,
// person and item fit, Q3 and Q1.
#include <QListWidget>

#include <cmath>

#include "mainform.h"
#include "plot_list.h"
#include "rm_format.h"
#include "rm_itemfit.h"
#include "rm_modelfit.h"
#include "rm_personfit.h"
#include "rm_q3.h"

namespace kv {

namespace {

std::string Hyphens(std::int32_t indent, std::int32_t count) { return RepeatChar(' ', indent) + RepeatChar('-', count); }

std::vector<std::string> PatternLines(const TRMData& d)
{
    const std::int32_t k = d.ItemCount;
    const long double N = d.ObservationCount;
    std::vector<std::string> lines = {"", "      > Response pattern analysis", Hyphens(6, 73)};
    for (std::int64_t p = 1; p <= d.PatternCount; ++p) {
        const TPatternRow& row = d.Patterns[p];
        std::int32_t r = 0;
        for (std::int32_t i = 1; i <= k; ++i) r += row[i];
        if (r == 0 || r == k) continue;
        const long double theta = d.CmlKsi[r][0];
        std::string probabilities;
        std::string responses;
        long double P = 1.0L;
        for (std::int32_t i = 1; i <= k; ++i) {
            const long double eta = theta - d.CmlSigma[i][0];
            const long double Pi = std::exp(row[i] * eta) / (1 + std::exp(eta));
            P *= Pi;
            probabilities += FormatExt(Pi, 6, 2);
            responses += FormatInt(1, row[i]);
        }
        lines.push_back("    " + FormatInt(4, p) + ": " + probabilities + FormatExt(P, 8, 3) + FormatExt(N * P, 8, 3) +
                        FormatInt(5, row[0]) + " " + responses + FormatInt(4, r));
    }
    return lines;
}

const char* const ItemFitAnnotation[] = {
    "   +++ ANNOTATION: Chi-square and mean-square fit indices",
    "       ----------------------------------------------------------------------------------------------------",
    "       The Bock & Lieberman (1979) chi-square statistic compares observed the item response frequencies per",
    "       score group with the expected frequencies according to the model equation using the estimated item  ",
    "       and person parameter values. This test resembles a comparison of the empirical with the model-based ",
    "       ICC across score groups. The according plot can be found in the [3] OUTPUT > PLOT panel by clicking ",
    "       on the \"[4010] emp. ICC\" link in the select plot box.                                               ",
    "                                                                                                           ",
    "       The residual based statistics rely on the difference of each single observed response and the       ",
    "       according response probability. They can be summed across respondents (yielding item fit statistics)",
    "       or across items (yielding person fit indices). The sum of the squared residuals results in the      ",
    "       Chi-square statistic (2), which divided by n yields the OUTFIT statistic. The INFIT measure is      ",
    "       a weighted version of the former (for details, see for example Wright & Masters, 1982, pp. 97-101). ",
    "       ----------------------------------------------------------------------------------------------------",
    "",
};

}  // namespace

// Called once per run right after the Rasch plot entries, only when the Rasch model and CML are
// selected and the CML estimation of the whole sample succeeded (d.CmlOk[0]). It receives the
// record with the prepared matrix (ItemCount k, ObservationCount N, Data, Patterns and
// PatternsValid from the pattern analysis), the whole-sample CML results (CmlSigma[i][0],
// CmlKsi[r][0], CmlLogLikelihood, CmlLogLikByGroup[0]) and MmlLogLik / MmlParamCount (missing when
// they could not be computed). From Run it reads DataListing: the memo (lst or log) that takes the
// warning of a negative chi-square. It writes InfoCriteria, SatLogLik, SatParamCount,
// SatChiSquare, the counters and the listing; the fit options are read from their controls.
void TMainForm::RunModelFitBlock(TRunState& Run)
{
    TRMData& d = *data_;
    ITextPane& lst = ListingOf(d);
    const auto on = [this](const char* name) { return IsChecked(controls_, name); };

    if (on("opt_rm_fit_aic") || on("opt_rm_fit_pfi") || on("opt_rm_fit_sat") || on("opt_rm_fit_pat")) {
        ShowRunStatus("   Model-Fit...");
        AppendLines(lst, {"", Hyphens(3, 73), " > Model Fit Statistics", Hyphens(3, 73), ""});
    }

    if (on("opt_rm_fit_aic")) {
        ComputeInfoCriteria(d);
        AppendLines(lst, InfoCriteriaLines(d));
    }

    if (on("opt_rm_fit_sat") || on("opt_rm_fit_pat")) {
        if (!d.PatternsValid) {
            lst.Append(" ** WARNING: No pattern matrix present. Some analyses could not be performed (see the [!] "
                       "Options panel).");
        } else {
            if (on("opt_rm_fit_sat")) {
                const TSaturatedTest t = SaturatedModelTest(d);
                if (!IsMissing(t.Negative)) {
                    AppendLines(*Run.DataListing,
                                {"", "       ** WARNING: Saturated log-likelihood exceeds marginal log-likelihood:",
                                 "                   A negative chisquare value would result: " + FormatExt(t.Negative, 10, 6),
                                 "                   The result has been set to missing.", ""});
                    d.WarningCount = AddInt32(d.WarningCount, 1);
                }
                AppendLines(lst, SaturatedModelLines(d, t, DeveloperMode()));
            }
            if (on("opt_rm_fit_pat")) AppendLines(lst, PatternLines(d));
        }
    }

    if (on("opt_rm_fit_pfi")) {
        AppendLines(lst, {"", "      > Person Fit Indices (PFI)", Hyphens(6, 73)});
        if (PersonFitIndex(d, on("opt_rm_fit_pfi_list"))) {
            if (const auto entry = PlotListEntry(6, 0, 0, "PFI")) C<QListWidget>("SelectPlotBox")->addItem(Qs(*entry));
        } else {
            ListError(d, "     An error occured in the PFI-routine.");
        }
    }

    if (on("opt_rm_fit_inf")) {
        AppendLines(lst, {"", "      > Item Fit Statistics", Hyphens(6, 70)});
        if (!ItemFitStatistics(d, on("opt_rm_fit_inf_list"), true, true)) {
            ListError(d, "      *** ERROR: An error occured when computing the item fit statistics.");
        } else if (on("opt_annotate")) {
            std::vector<std::string> lines = {"", ""};
            lines.insert(lines.end(), std::begin(ItemFitAnnotation), std::end(ItemFitAnnotation));
            AppendLines(lst, lines);
        }
    }

    if (on("opt_rm_fit_yen")) {
        AppendLines(lst, {"", "", "      > Local Item Dependence - Q3 [Yen, 1984]", Hyphens(6, 73), ""});
        auto q3 = std::make_unique<TItemMatrix>();
        ComputeQ3Matrix(d, *q3);
        std::vector<std::string> lines;
        for (std::int32_t i = 1; i <= d.ItemCount; ++i) {
            std::string line(13, ' ');
            for (std::int32_t j = 1; j <= d.ItemCount; ++j) line += FormatExt((*q3)[i][j], 8, 4);
            lines.push_back(std::move(line));
        }
        lines.insert(lines.end(), {"", ""});
        AppendLines(lst, lines);
    }

    if (d.DoCml && on("opt_rm_fit_wq1")) {
        AppendLines(lst, {"", "", "      > Index Q1 [Wollenberg, 1979]", Hyphens(6, 73), "", ""});
        const long double q1 = ComputeQ1Index(d);
        AppendLines(lst, {"        Q1: " + FormatExt(q1, 8, 2), "", ""});
    }
}

}  // namespace kv
