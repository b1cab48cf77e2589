/*
 * Computes two fit measures from finished CML estimates of the whole sample. ComputeQ3Matrix
 * builds a table of residuals, centres it by item and correlates its columns, writing only to the
 * matrix it is given. ComputeQ1Index compares observed answer counts per raw score with those
 * expected from the item parameters, and lists the counts on the way. Both read raw scores and
 * parameters from slot 0 of the record, so the CML estimation must have run before. They share no
 * state with each other.
 */
#include "rm_q3.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_gamm.h"
#include "rm_listing.h"

namespace kv {

namespace {

using TScoreItemWork = CheckedArray<CheckedArray<long double, 0, 50>, 0, 50>;

}  // namespace

void ComputeQ3Matrix(TRMData& Data, TItemMatrix& Q3)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    // Filled first, so that the early return and the skipped items below leave the missing marker
    // behind.
    for (std::int32_t i = 1; i <= k; ++i)
        for (std::int32_t j = 1; j <= k; ++j) Q3[i][j] = MissingValue;

    // Residuals of the observations with an inner raw score, one row of k values each.
    std::vector<long double> residuals;
    // An upper bound, as observations without a residual row are left out; rows counts the ones
    // really stored.
    residuals.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(k));
    std::int64_t rows = 0;
    CheckedArray<long double, 0, 50> sigma{};
    for (std::int32_t i = 1; i <= k; ++i) sigma[i] = Data.CmlSigma[i][0];
    for (std::int32_t v = 1; v <= n; ++v) {
        const std::int32_t r = Data.RawScore[v][0];
        if (r <= 0 || r >= k) continue;
        const long double xi = Data.CmlKsi[r][0];
        // An observation whose score has no estimate carries no residual.
        if (IsMissing(xi)) continue;
        for (std::int32_t i = 1; i <= k; ++i) {
            const long double x = std::trunc(Data.Data[v][i]);
            // For an item without a difficulty the 0 is only a filler that keeps each row k values
            // wide; the correlation loop skips such items.
            const long double P = IsMissing(sigma[i]) ? 0.0L : Logistic(xi - sigma[i]);
            residuals.push_back(x - P);
        }
        ++rows;
    }
    // A single row would become all zeros once centred, leaving no variance to correlate.
    if (rows < 2) return;
    // Taken only after the last push_back, since a growing vector could move its storage away from
    // under the span.
    CheckedSpan<long double> d(residuals.data(), static_cast<std::int64_t>(residuals.size()));
    // Rows lie one after another and items count from 1: with k = 4, row 2 and item 3 is element 2
    // * 4 + 2 = 10.
    auto cell = [&](std::int64_t row, std::int32_t i) -> long double& { return d[row * k + (i - 1)]; };

    for (std::int32_t i = 1; i <= k; ++i) {
        long double sum = 0;
        for (std::int64_t row = 0; row < rows; ++row) sum += cell(row, i);
        const long double mean = sum / rows;
        // Centring in place lets the sums below serve directly as sums of squares and cross
        // products.
        for (std::int64_t row = 0; row < rows; ++row) cell(row, i) -= mean;
    }
    CheckedArray<long double, 0, 50> squares{};
    for (std::int32_t i = 1; i <= k; ++i) {
        long double s = 0;
        for (std::int64_t row = 0; row < rows; ++row) s += cell(row, i) * cell(row, i);
        squares[i] = s;
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        // An item without a difficulty, or whose residual never varies, correlates with nothing.
        if (IsMissing(sigma[i]) || !(squares[i] > 0)) continue;
        Q3[i][i] = 1;
        for (std::int32_t j = i + 1; j <= k; ++j) {
            if (IsMissing(sigma[j]) || !(squares[j] > 0)) continue;
            long double s = 0;
            for (std::int64_t row = 0; row < rows; ++row) s += cell(row, i) * cell(row, j);
            // The number of rows cancels out, so plain sums suffice: s = 3 with squares 4 and 9
            // gives 3 / 6 = 0.5.
            const long double q = s / std::sqrt(squares[i] * squares[j]);
            Q3[i][j] = q;
            Q3[j][i] = q;
        }
    }
}

// The heading is written outside the try block and the table before the index is computed, so both
// can stand in the listing even when the result is the missing marker.
long double ComputeQ1Index(TRMData& Data)
{
    ITextPane& listing = ListingOf(Data);
    listing.Append("\r\n          Item frequencies by score\r\n");
    try {
        const std::int32_t k = Data.ItemCount;
        const std::int32_t n = Data.ObservationCount;
        // The work tables have room for 50 items, and k = 0 would divide by zero in the final
        // factor.
        if (k < 1 || k > 50) RaiseRangeError();

        // make_unique value-initialises the tables, so the counts in O start from 0.
        auto O = std::make_unique<TScoreItemWork>();
        auto M = std::make_unique<TScoreItemWork>();
        for (std::int32_t v = 1; v <= n; ++v) {
            const std::int32_t r = Data.RawScore[v][0];
            if (r < 0 || r > k) continue;
            for (std::int32_t i = 1; i <= k; ++i) (*O)[r][i] += Data.Data[v][i];
        }
        // The 0-answers are what remains of the score group: 40 observations with 25 ones leave
        // 15. This relies on ScoreFrequency describing the same matrix as Data.Data.
        for (std::int32_t r = 0; r <= k; ++r)
            for (std::int32_t i = 1; i <= k; ++i) (*M)[r][i] = Data.ScoreFrequency[r][0] - (*O)[r][i];

        const std::string indent = RepeatChar(' ', 16);
        const std::string rule = indent + RepeatChar('-', MulInt32(7, k));
        std::vector<std::string> lines;
        std::string header = indent;
        for (std::int32_t i = 1; i <= k; ++i) header += FormatInt(6, i);
        lines.push_back(header);
        lines.push_back(rule);
        for (std::int32_t r = 0; r <= k; ++r) {
            std::string line = FormatInt(16, r);
            for (std::int32_t i = 1; i <= k; ++i) line += FormatExt((*O)[r][i], 6, 0);
            line += FormatInt(6, Data.ScoreFrequency[r][0]);
            lines.push_back(line);
        }
        lines.push_back(rule);
        std::string totals = indent;
        for (std::int32_t i = 1; i <= k; ++i) totals += FormatInt(6, Data.ItemTotal[i][0]);
        lines.push_back(totals);
        lines.push_back(rule);
        lines.emplace_back();
        lines.emplace_back();
        AppendLines(listing, lines);

        // The conditional probabilities come from the final parameters, not from the table that the
        // estimation left behind (that one belongs to the values before its last update).
        TParamVector eps{};
        eps[0] = k;
        for (std::int32_t i = 1; i <= k; ++i) eps[i] = Data.CmlEps[i][0];
        auto gamma = std::make_unique<TGammaTable>();
        ComputeGamma(*gamma, eps, GammaSummationCode, 0);

        FloatFaultScope faults;
        long double sum = 0;
        // Scores 0 and k are listed above but left out here: their answers are fixed, so one of
        // the two expected counts would be 0.
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            const long double nr = Data.ScoreFrequency[r][0];
            // An empty score group has no observed or expected answers: its terms would be 0/0.
            if (nr == 0) continue;
            const long double gammaR = gamma->GX[r][0];
            for (std::int32_t i = 1; i <= k; ++i) {
                // Probability of a 1-answer to item i given score r: the item's parameter times
                // the symmetric function of order r - 1 without that item, over the full one of
                // order r. Two items with parameter 1 give 1 * 1 / 2 = 0.5 at r = 1.
                const long double pi = CheckedDiv(eps[i] * gamma->GX[r - 1][i], gammaR);
                const long double E1 = nr * pi;
                const long double E0 = nr - E1;
                const long double d1 = (*O)[r][i] - E1;
                const long double d0 = (*M)[r][i] - E0;
                // Example: nr = 40 and pi = 0.5 expect 20 of each answer; 25 observed ones add 25
                // / 20 + 25 / 20 = 2.5.
                sum += CheckedDiv(d1 * d1, E1) + CheckedDiv(d0 * d0, E0);
            }
        }
        // The cast makes this a floating-point division; in integers (k - 1) / k would be 0. With
        // k = 5 the factor is 0.8.
        const long double q1 = static_cast<long double>(k - 1) / k * sum;
        faults.Check();
        return CheckFinite(q1);
    } catch (const std::exception&) {
        return MissingValue;
    }
}

}  // namespace kv
