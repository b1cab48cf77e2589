// The Martin-Löf test of a run.
#include <QListWidget>

#include <memory>

#include "mainform.h"
#include "rm_chi2.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_modelfit.h"

namespace kv {

namespace {

const std::string MartinLofRule = "       " + std::string(73, '-');
const std::string S37 = "       " + std::string(37, '-');
const std::string D37 = S37 + "   " + std::string(37, '-');

// The analysed matrix and its item count as the run left them, put back however the test ends:
// the later blocks of the run analyse the run's k items again.
class TMatrixRestore {
public:
    explicit TMatrixRestore(TRMData& d) : d_(d), k_(d.ItemCount) {}
    TMatrixRestore(const TMatrixRestore&) = delete;
    TMatrixRestore& operator=(const TMatrixRestore&) = delete;
    ~TMatrixRestore()
    {
        d_.Data = d_.SavedData;
        d_.ItemCount = k_;
    }

private:
    TRMData& d_;
    std::int32_t k_;
};

// The cells of score r in slot g, whose estimation had kg items. Only its inner scores 1..kg-1 get
// an ability and a standard error from it; the other rows of the slot may still hold what a split
// test of the same run estimated there for more items, which is not this test's.
std::string ScoreCells(const TRMData& d, std::int32_t r, std::int32_t g, std::int32_t kg)
{
    const bool estimated = r > 0 && r < kg;
    return FormatInt(8, d.ScoreFrequency[r][g]) + FormatExt(d.ScoreProportion[r][g], 8, 3) +
           FormatExt(estimated ? d.CmlKsi[r][g] : MissingValue, 8, 3) +
           FormatExt(estimated ? d.CmlKsiSE[r][g] : MissingValue, 8, 3);
}

}  // namespace

std::vector<std::int32_t> TMainForm::MartinLofEntryColumns() const
{
    // The lists hold one entry per checked entry of usevarlist; the run takes the enabled ones
    // among the data set's variables, at most 50.
    const TRMData& d = *data_;
    const auto* items = C<QListWidget>("usevarlist");
    std::vector<std::int32_t> columns;
    std::int32_t k = 0;
    for (int v = 0; v < items->count(); ++v) {
        const QListWidgetItem* item = items->item(v);
        if (!IsItemChecked(item)) continue;
        const bool taken = v < d.VariableCount && IsItemEnabled(item) && k < MaxItems;
        if (taken) ++k;
        columns.push_back(taken ? k : 0);
    }
    return columns;
}

std::string TMainForm::MartinLofSelectionError() const
{
    const std::vector<std::int32_t> columns = MartinLofEntryColumns();
    const auto* list1 = C<QListWidget>("MLCritList1");
    const auto* list2 = C<QListWidget>("MLCritList2");
    for (std::size_t j = 0; j < columns.size(); ++j) {
        if (columns[j] == 0) continue;
        const int row = static_cast<int>(j);
        const bool in1 = row < list1->count() && IsItemChecked(list1->item(row));
        const bool in2 = row < list2->count() && IsItemChecked(list2->item(row));
        const std::string name = row < list1->count() ? Ss(list1->item(row)->text()) : IntText(columns[j]);
        if (in1 && in2) return " Item " + name + " is selected for both groups of the Martin-L\u00f6f-Test.";
        if (!in1 && !in2) return " Item " + name + " is selected for neither group of the Martin-L\u00f6f-Test.";
    }
    return {};
}

// Called after the split tests, inside the same gate. It receives the record with the run's
// matrix (Data, ItemCount k, ItemNames) and the whole-sample CML results (CmlSigma[i][0] for the
// autosplit, CmlLogLikelihood). From Run it reads GammaCode and LrtAutoCorrect for the part
// estimations and DataListing for the warning of a negative statistic; a computed statistic adds
// one to Run.TestNumber. Data and ItemCount must be the run's again on every way out, a run error
// included; the item lists are MLCritList1 and MLCritList2 (opt_mlt_auto / opt_mlt_list).
void TMainForm::RunMartinLofTest(TRunState& Run)
{
    TRMData& d = *data_;
    const std::int32_t k = d.ItemCount;
    if (!IsCheckedAndEnabled(controls_, "opt_mlt") || k <= 3) return;
    ITextPane& lst = ListingOf(d);
    const std::int32_t N = d.ObservationCount;
    AppendLines(lst, {"", MartinLofRule, "       Likelihood-Ratio-Test II (Martin-L\u00f6f, 1973) ---", MartinLofRule, ""});

    // The parts as columns of the analysed matrix, in the order of the lists. Lists chosen for
    // other items than the run's would group others than they show: the user's choice is then
    // no longer to be had, while the autosplit only shows its own in them.
    const bool autosplit = IsChecked(controls_, "opt_mlt_auto");
    if (!MartinLofListsFitItems()) {
        if (!autosplit) {
            ListError(d, "   *** ERROR: The groups of the Martin-L\u00f6f-Test were selected for other items than "
                         "those of this run. The test cannot be performed.");
            return;
        }
        FillMartinLofLists();
    }
    const std::vector<std::int32_t> columns = MartinLofEntryColumns();
    QListWidget* const lists[2] = {C<QListWidget>("MLCritList1"), C<QListWidget>("MLCritList2")};
    std::vector<std::int32_t> parts[2];
    if (autosplit) {
        for (QListWidget* list : lists)
            for (int j = 0; j < list->count(); ++j) list->item(j)->setCheckState(Qt::Unchecked);
        for (std::int32_t i = 1; i <= k; ++i) {
            const int part = d.CmlSigma[i][0] < 0.0L ? 0 : 1;
            parts[part].push_back(i);
            for (std::size_t j = 0; j < columns.size(); ++j)
                if (columns[j] == i && static_cast<int>(j) < lists[part]->count())
                    lists[part]->item(static_cast<int>(j))->setCheckState(Qt::Checked);
        }
        AppendLines(lst, {"       Autosplit: Items were assigned to groups according to their ",
                          "                  difficulty parameter estimates (below vs. above zero)", ""});
    } else {
        for (int part = 0; part <= 1; ++part)
            for (std::size_t j = 0; j < columns.size(); ++j)
                if (columns[j] > 0 && static_cast<int>(j) < lists[part]->count() &&
                    IsItemChecked(lists[part]->item(static_cast<int>(j))))
                    parts[part].push_back(columns[j]);
    }

    // The autosplit leaves a part empty when no difficulty lies below zero (all items alike, say),
    // or none at or above it: there is nothing to estimate for that part.
    for (int part = 0; part <= 1; ++part)
        if (parts[part].empty()) {
            ListError(d, std::string("   *** ERROR: Part ") + (part == 0 ? "I" : "II") +
                             " of the Martin-L\u00f6f-Test holds no item. The test cannot be performed.");
            return;
        }

    d.Data[0][0] = k;
    d.SavedData = d.Data;
    const TMatrixRestore restore(d);
    for (std::int32_t v = 0; v <= N; ++v)
        for (std::int32_t c = 0; c <= k; ++c) d.Data[v][c] = MissingValue;

    long double L[3] = {d.CmlLogLikelihood, MissingValue, MissingValue};
    const char* const captions[2] = {"       --- Part I: Items ", "       --- Part II: Items "};
    for (std::int32_t g = 1; g <= 2; ++g) {
        const std::vector<std::int32_t>& part = parts[g - 1];
        const auto kg = static_cast<std::int32_t>(part.size());
        if (g == 2)
            for (std::int32_t v = 0; v <= N; ++v)
                for (std::int32_t c = 0; c <= static_cast<std::int32_t>(parts[0].size()); ++c) d.Data[v][c] = MissingValue;
        std::string text;
        for (std::int32_t c = 1; c <= kg; ++c) {
            const std::int32_t source = part[static_cast<std::size_t>(c - 1)];
            for (std::int32_t v = 1; v <= N; ++v) d.Data[v][c] = d.SavedData[v][source];
            text += IntText(source) + ", ";
        }
        lst.Append(captions[g - 1] + text);
        d.ItemCount = kg;
        for (std::int32_t v = 1; v <= N; ++v) d.GroupCode[v] = g;
        std::int32_t n = 0;
        std::int32_t iterations = 0;
        d.CmlOk[g] = EstimateCML(d, g, Run.GammaCode, Run.LrtAutoCorrect, n, iterations, L[g]);
        if (g == 1) lst.Append("");
    }
    if (!d.CmlOk[1] || !d.CmlOk[2]) return;

    const auto k1 = static_cast<std::int32_t>(parts[0].size());
    const auto k2 = static_cast<std::int32_t>(parts[1].size());
    d.ItemCount = k1 + k2;
    std::int64_t N0 = 0;
    for (std::int32_t r = 0; r <= k1 + k2; ++r) N0 += d.ScoreFrequency[r][0];

    auto M = std::make_unique<TScorePairTable>();
    const std::int32_t top = std::max(k1, k2);
    for (std::int32_t a = 0; a <= 50; ++a)
        for (std::int32_t b = 0; b <= 50; ++b) (*M)[a][b] = a <= top && b <= top ? 0 : MissingInt;
    for (std::int32_t v = 1; v <= N; ++v) {
        const std::int32_t a = d.RawScore[v][1];
        const std::int32_t b = d.RawScore[v][2];
        if (a >= 0 && a <= top && b >= 0 && b <= top) (*M)[a][b] = AddInt32((*M)[a][b], 1);
    }

    std::vector<std::string> table = {
        "", "       Total                                   Split I/II                           ", D37,
        "       Score     abs.    rel.    Ksi    S.E.   Score    abs.    rel.     Ksi    S.E."};
    for (std::int32_t r = 0; r <= k1; ++r)
        table.push_back("    " + FormatInt(8, r) + ScoreCells(d, r, 0, k) + FormatInt(8, r) + ScoreCells(d, r, 1, k1));
    table.push_back("           .                                   -------------------------------------");
    table.push_back("           .                                       0" + ScoreCells(d, 0, 2, k2));
    for (std::int32_t j = 1; j <= k2; ++j)
        table.push_back("    " + FormatInt(8, k1 + j) + ScoreCells(d, k1 + j, 0, k) + FormatInt(8, j) +
                        ScoreCells(d, j, 2, k2));
    table.insert(table.end(), {D37, "       logLik total:    " + FormatExt(L[0], 20, 8) + "   logLik split I:  " + FormatExt(L[1], 15, 8),
                               "                                               logLik split II: " + FormatExt(L[2], 15, 8),
                               D37, ""});
    AppendLines(lst, table);

    const long double Q = MartinLofScoreTerm(d, *M, k1, k2, N0);
    if (IsMissing(Q)) {
        ListError(d, "   *** ERROR: Chi-Square cannot be computed.");
        return;
    }
    Run.TestNumber = AddInt32(Run.TestNumber, 1);
    long double chi = CheckFinite(2 * (L[1] + L[2] - L[0] - Q));
    const std::int32_t df = k1 * k2 - 1;
    d.MartinLofChiSquare = chi;
    if (chi < 0) {
        AppendLines(*Run.DataListing,
                    {"", "       ** WARNING: Total log-likelihood exceeds sum of subgroup log-likelihoods:",
                     "                   A negative chisquare value would result: " + FormatExt(chi, 10, 6),
                     "                   The result has been set to missing.", ""});
        d.WarningCount = AddInt32(d.WarningCount, 1);
        chi = MissingValue;
        d.MartinLofChiSquare = MissingValue;
    }
    const bool defined = !IsMissing(chi);
    std::vector<std::string> lines = {
        "       Martin-L\u00f6f-Test", S37,
        "                      Chi-Square: " + FormatExt(chi, 10, 3),
        "                              df: " + FormatInt(6, df),
        "                crit. Chi-Sq. 5%: " + FormatExt(CritChi2_95(df), 10, 3), S37,
        "                           Sign.: " + PadLeft(std::string(1, defined ? SignificanceMark(df, chi) : '?'), 10),
        "                               p: " + FormatExt(defined ? Chi2UpperTailSeries(df, chi) : MissingValue, 10, 4)};
    if (DeveloperMode()) lines.push_back("        Wilson-Hilferty z-approx: " + FormatExt(CritChi2Alpha(df, 3, chi), 10, 3));
    lines.push_back(S37);
    AppendLines(lst, lines);
}

}  // namespace kv
