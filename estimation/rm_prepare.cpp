#include "rm_prepare.h"

#include <cmath>
#include <string>

#include "kv_random.h"
#include "rm_format.h"

namespace kv {

namespace {


bool Refuse(TRMData& Data, const std::string& line)
{
    ListError(Data, line);
    return false;
}

void RecodeCase(TRMData& Data, std::int64_t v, std::int32_t k, const TRecodeList& codes, long double to)
{
    const std::int32_t count = codes[0];
    if (count <= 0) return;
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t j = 1; j <= count; ++j) {
            if (Data.RawData[v][i] == static_cast<long double>(codes[j])) Data.RawData[v][i] = to;
        }
    }
}

void TreatCase(TRMData& Data, std::int64_t v, std::int32_t k, std::int32_t treatment, long double p)
{
    for (std::int32_t i = 1; i <= k; ++i) {
        long double& value = Data.RawData[v][i];
        if (value == 0.0L || value == 1.0L) continue;
        switch (treatment) {
        case MissingByDesign:
        case MissingDeleteObservation:
            Data.Excluded[v] = true;
            break;
        case MissingReplaceWith0:
            value = 0.0L;
            break;
        case MissingReplaceWith1:
            value = 1.0L;
            break;
        case MissingReplaceRandom:
            value = (p >= RandomUniform()) ? 0.0L : 1.0L;
            break;
        default:
            break;
        }
    }
}

// Rows that a case of this weight contributes: its weight rounded, halves to even, none when that
// is not positive. Kept as a float so that any weight can be tested before it is converted.
long double RowsOfWeight(long double weight)
{
    const long double n = RoundHalfEven(weight);
    return (n > 0) ? n : 0.0L;
}

}  // namespace

bool PrepareData(TRMData& Data, std::int32_t MissingTreatment, long double ReplaceP)
{
    const std::int32_t cases = Data.CaseCount;
    const std::int32_t k = Data.ItemCount;
    const std::int32_t columns = AddInt32(k, Data.CriterionCount);
    ITextPane& listing = ListingOf(Data);

    for (std::int32_t v = 1; v <= cases; ++v) Data.Excluded[v] = false;

    for (std::int32_t v = 1; v <= cases; ++v) {
        RecodeCase(Data, v, k, Data.RecodeToZero, 0.0L);
        RecodeCase(Data, v, k, Data.RecodeToOne, 1.0L);
        TreatCase(Data, v, k, MissingTreatment, ReplaceP);
    }

    listing.Append("   Number of observations total: " + FormatExt(cases, 6, 0) + " unweighted");

    // A weight that is not a number or infinite would make the sum and every check after it
    // meaningless: the first such case is named and the run stops here.
    for (std::int32_t v = 1; v <= cases; ++v)
        if (!std::isfinite(Data.RawData[v][0]))
            return Refuse(Data, "    " + std::string("  *** ERROR: Weight of case ") + IntText(v) + " is not a finite number.");

    long double weightSum = 0.0L;
    for (std::int32_t v = 1; v <= cases; ++v) weightSum += Data.RawData[v][0];
    CheckFinite(weightSum);
    listing.Append("                                 " + FormatExt(weightSum, 6, 0) + " weighted");

    if (weightSum > 5000.0L)
        return Refuse(Data, "    " + std::string("  *** ERROR: Sum of weights (") + TrimBlanks(FormatExt(weightSum, 8, 2)) +
                                ") exceeds maximum sample size of " + "5000" + ".");
    if (weightSum == 0.0L) return Refuse(Data, "    " + std::string("  *** ERROR: Sum of weights is zero."));
    if (weightSum < 0.0L)
        return Refuse(Data, "    " + std::string("  *** ERROR: Sum of weights is negative (") +
                                FormatExt(weightSum, 8, 2) + ").");

    std::int32_t skipped = 0;
    for (std::int32_t v = 1; v <= cases; ++v) {
        if (Data.Excluded[v]) ++skipped;
    }
    listing.Append("                        skipped: " + FormatExt(skipped, 6, 0) + " missing or invalid values");

    // The sum check above sees the unrounded weights of all cases; the rows come from the rounded
    // weights of the kept cases, which can still call for more rows than the matrix holds.
    long double rows = 0.0L;
    for (std::int32_t v = 1; v <= cases; ++v) {
        if (!Data.Excluded[v]) rows += RowsOfWeight(Data.RawData[v][0]);
    }
    if (rows > static_cast<long double>(MaxObservations))
        return Refuse(Data, "    " + std::string("  *** ERROR: Sum of rounded weights (") + TrimBlanks(FormatExt(rows, 8, 0)) +
                                ") exceeds maximum sample size of " + "5000" + ".");

    // Every column expands to the same rows, so the count does not depend on there being columns.
    const std::int32_t n = RoundToInt32(rows);
    for (std::int32_t j = 1; j <= columns; ++j) {
        std::int32_t row = 0;
        for (std::int32_t v = 1; v <= cases; ++v) {
            if (Data.Excluded[v]) continue;
            const std::int32_t repeat = RoundToInt32(RowsOfWeight(Data.RawData[v][0]));
            for (std::int32_t r = 0; r < repeat; ++r) {
                ++row;
                Data.Data[row][j] = Data.RawData[v][j];
            }
        }
        Data.Data[0][j] = row;
    }
    Data.ObservationCount = n;
    Data.Data[0][0] = k;

    listing.Append("   " + RepeatChar('-', 64));
    listing.Append("   Effective sample size:        " + FormatExt(n, 6, 0));
    listing.Append("");

    if (n == 0) return Refuse(Data, "    " + std::string("   *** ERROR: Effective sample size is zero."));
    if (n == 1)
        return Refuse(Data, "    " + std::string("   *** ERROR: Only one observation left for analysis. Analysis stopped."));
    if (k == 0) return Refuse(Data, "    " + std::string("   *** ERROR: No variables to analyze. Analysis stopped"));
    if (k == 1)
        return Refuse(Data, "    " + std::string("   *** ERROR: Only one variable left for analysis. Analysis stopped."));
    return true;
}

}  // namespace kv
