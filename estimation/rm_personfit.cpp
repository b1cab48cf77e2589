#include "rm_personfit.h"

#include <cstring>
#include <string>
#include <utility>

#include "rm_format.h"
#include "rm_vector.h"

namespace kv {

namespace {

const std::string PersonFitIndent(10, ' ');

struct TGuttmanSums {
    long double Observed = 0;  // A: minus the summed difficulty of the solved items
    long double Anti = 0;      // B: minus the summed difficulty of the r hardest items
    long double Guttman = 0;   // G: the summed difficulty of the r easiest items
    long double Index = MissingValue;
};

using TItemOrder = CheckedArray<std::int32_t, 0, 50>;

// s holds the difficulties of items 1..k and comes back sorted, items of equal difficulty in item
// order; item[j] is then the item at place j. The order is the same for every observation.
void SortByDifficulty(TParamVector& s, TItemOrder& item, std::int32_t k)
{
    for (std::int32_t i = 1; i <= k; ++i) item[i] = i;
    for (std::int32_t pass = 1; pass <= k; ++pass)
        for (std::int32_t j = 1; j <= k - 1; ++j)
            if (s[j + 1] < s[j]) {
                SwapExt(s[j], s[j + 1]);
                std::swap(item[j], item[j + 1]);
            }
}

// The sums of the r hardest and the r easiest items for every r = 0..k, each summed in ascending
// order as GuttmanIndex sums them: they depend on the raw score only.
struct TScoreSums {
    TParamVector Anti{};     // B
    TParamVector Guttman{};  // G
};

TScoreSums SumsByScore(const TParamVector& s, std::int32_t k)
{
    TScoreSums sums;
    for (std::int32_t r = 0; r <= k; ++r) {
        // Both sums run in ascending order so that they cancel exactly when they cover the same items.
        long double hardest = 0;
        for (std::int32_t j = k - r + 1; j <= k; ++j) hardest += s[j];
        sums.Anti[r] = -hardest;
        long double easiest = 0;
        for (std::int32_t j = 1; j <= r; ++j) easiest += s[j];
        sums.Guttman[r] = easiest;
    }
    return sums;
}

// s and y hold the difficulties and answers of items 1..k sorted by difficulty; an answer 1 adds
// its difficulty, an answer 0 nothing (its product 0 cannot change the sum), any other value its
// product.
TGuttmanSums GuttmanIndex(const TParamVector& s, const TParamVector& y, const TScoreSums& sums, std::int32_t k,
                          std::int32_t r)
{
    TGuttmanSums g;
    long double solved = 0;
    for (std::int32_t j = 1; j <= k; ++j) {
        const std::int32_t answer = ZeroOneOf(y[j]);
        if (answer == 1)
            solved += s[j];
        else if (answer < 0)
            solved += y[j] * s[j];
    }
    g.Observed = -solved;
    if (r < 0 || r > k) RaiseRangeError();
    g.Anti = sums.Anti[r];
    g.Guttman = sums.Guttman[r];
    const long double range = g.Anti + g.Guttman;
    // + 0 turns the -0 of a Guttman pattern under a negative range into 0.
    if (range != 0) g.Index = CheckFinite((g.Observed + g.Guttman) / range) + 0.0L;
    return g;
}

}  // namespace

bool PersonFitIndex(TRMData& Data, bool PrintList)
{
    try {
        ITextPane& listing = ListingOf(Data);
        TLineBlock lines(&listing);
        const std::int32_t k = Data.ItemCount;
        const std::int32_t N = Data.ObservationCount;
        const std::string rule = PersonFitIndent + RepeatChar('-', 71);
        if (PrintList) {
            lines.Add("");
            lines.Add("");
            lines.Add("          Person      Score  PFI(*)   response vector (**)");
            lines.Add(rule);
        }
        TParamVector s{};
        TItemOrder item{};
        for (std::int32_t i = 1; i <= k; ++i) s[i] = Data.CmlSigma[i][0];
        SortByDifficulty(s, item, k);
        const TScoreSums sums = SumsByScore(s, k);
        TParamVector y;
        for (std::int32_t v = 1; v <= N; ++v) {
            const std::int32_t r = Data.RawScore[v][0];
            // Copied as stored bytes: the answers are only tested and, in the list, printed.
            const TDataRow& row = Data.Data[v];
            for (std::int32_t j = 1; j <= k; ++j) std::memcpy(&y[j], &row[item[j]], sizeof(long double));
            const TGuttmanSums g = GuttmanIndex(s, y, sums, k, r);
            Data.PersonFit[v] = g.Index;
            if (PrintList && r > 0 && r < k) {
                std::string line = PersonFitIndent + FormatInt(6, v) + FormatExt(r, 8, 0) + FormatExt(g.Index, 11, 3) + " ";
                for (std::int32_t j = 1; j <= k; ++j) line += FormatExt(y[j], 3, 0);
                AppendFields(line, {FormatExt(g.Observed, 8, 3), FormatExt(g.Anti, 8, 3), FormatExt(g.Guttman, 8, 3)});
                lines.Add(line);
            }
        }
        Data.PersonFit[0] = N;
        lines.Add("");
        lines.Add(rule);
        lines.Add("                      Mean: " + FormatExt(Mean(Data.PersonFit), 8, 4));
        lines.Add("                  Std.Dev.: " + FormatExt(StdDev(Data.PersonFit), 8, 4));
        lines.Add(rule);
        if (PrintList) {
            lines.Add("");
            lines.Add("          Notes");
            lines.Add(PersonFitIndent + RepeatChar('-', 74));
            lines.Add("          (*)  Person Fit Index: 0=Guttman pattern, 0.5=random, 1=Anti-Guttman.");
            lines.Add("          (**) responses are sorted by increasing item difficulites.");
            lines.Add("          Note: Observations with zero- or perfect score were omitted from the list.");
            lines.Add("");
            lines.Add("");
        }
    } catch (const ERunError&) {
        return false;
    }
    return true;
}

}  // namespace kv
