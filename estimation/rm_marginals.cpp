#include "rm_marginals.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "rm_format.h"

namespace kv {

namespace {

constexpr std::int32_t MaxScore = 50;

using TScoreItemCounts = CheckedArray<CheckedArray<std::int32_t, 1, 50>, 0, 50>;

static_assert(std::numeric_limits<long double>::digits == 64, "responses are read as the 80-bit type");

// The stored bits of a response: 64 bits of significand with the explicit integer bit, then sign
// and exponent. Reading them takes integer loads only; loading each response into the 80-bit unit
// and comparing it there cost most of the pass over the matrix.
struct TResponseBits {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
};

TResponseBits BitsOf(const long double& x)
{
    TResponseBits bits;
    std::memcpy(&bits.significand, &x, sizeof bits.significand);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof bits.signExponent);
    return bits;
}

// x == 1.0L and x == 0.0L on the bits: +1 has exactly one encoding, 0 one per sign, and every
// other encoding (other numbers, NaNs, the invalid ones) compares unequal to both.
std::int32_t IsOne(const TResponseBits& b)
{
    return static_cast<std::int32_t>(b.significand == 0x8000000000000000u) & static_cast<std::int32_t>(b.signExponent == 0x3FFF);
}

std::int32_t IsZero(const TResponseBits& b)
{
    return static_cast<std::int32_t>(b.significand == 0) & static_cast<std::int32_t>((b.signExponent & 0x7FFF) == 0);
}

// The whole number of a response. Responses are 0 or 1 nearly always: those are told apart without
// a branch that depends on the answer, and only other values take the general conversion.
std::int32_t ResponseValue(const long double& x, std::int32_t& one)
{
    const TResponseBits bits = BitsOf(x);
    one = IsOne(bits);
    if (one + IsZero(bits) == 0) return RoundToInt32(x);
    return one;
}

}  // namespace

bool ComputeMarginals(TRMData& Data, std::int32_t Group)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    if (n == 0 || k == 0) return false;
    if (k > MaxScore) RaiseRangeError();

    auto isMember = [&](std::int32_t v) { return Data.GroupCode[v] == Group; };

    // One pass along the rows of the matrix gives the item totals, the raw scores and (for the whole
    // sample) the item counts by score: each response is read from memory once and converted once,
    // and every sum still runs over the observations and the items in order.
    for (std::int32_t i = 0; i <= MaxScore; ++i) Data.ItemTotal[i][Group] = 0;
    for (std::int32_t v = 0; v <= 5000; ++v) Data.RawScore[v][Group] = 0;
    TScoreItemCounts scoreItemCount{};
    CheckedArray<std::int32_t, 1, 50> ones{};  // the answers 1 of the current row
    for (std::int32_t v = 1; v <= n; ++v) {
        const bool member = isMember(v);
        if (!member && Group != 0) continue;
        // The row through a plain pointer: k is at most 50 and the row has 71 entries.
        const long double* row = Data.Data[v].data();
        std::int32_t score = 0;
        if (member) {
            for (std::int32_t i = 1; i <= k; ++i) {
                std::int32_t one = 0;
                const std::int32_t x = ResponseValue(row[i], one);
                ones[i] = one;
                Data.ItemTotal[i][Group] = AddInt32(Data.ItemTotal[i][Group], x);
                score = AddInt32(score, x);
            }
            Data.RawScore[v][Group] = score;
            Data.ItemTotal[0][Group] = AddInt32(Data.ItemTotal[0][Group], 1);
        } else {
            for (std::int32_t i = 1; i <= k; ++i) ones[i] = IsOne(BitsOf(row[i]));
        }
        // Rows whose raw score lies outside 0..k have no row in this table (as in the score
        // frequencies below): counting them would write into cells that no count cleared. Rows
        // outside the sample keep the raw score 0 here.
        if (Group == 0 && score >= 0 && score <= k) {
            // Adding the comparison itself (0 or 1) spares a branch on random answers.
            auto& counts = scoreItemCount[score];
            for (std::int32_t i = 1; i <= k; ++i) counts[i] = AddInt32(counts[i], ones[i]);
        }
    }

    for (std::int32_t r = 0; r <= MaxScore; ++r) {
        Data.ScoreFrequency[r][Group] = 0;
        Data.ScoreProportion[r][Group] = 0.0L;
        Data.ScoreCumulative[r][Group] = 0.0L;
    }
    // A raw score outside 0..k (only possible with responses other than 0 and 1) is counted nowhere.
    for (std::int32_t v = 1; v <= n; ++v) {
        if (!isMember(v)) continue;
        const std::int32_t score = Data.RawScore[v][Group];
        if (score >= 0 && score <= k) Data.ScoreFrequency[score][Group] = AddInt32(Data.ScoreFrequency[score][Group], 1);
    }

    for (std::int32_t v = 1; v <= n; ++v)
        if (isMember(v)) Data.InGroup[v] = true;

    Data.GroupSize = Data.ItemTotal[0][Group];
    if (Data.GroupSize == 0) return false;
    const long double size = static_cast<long double>(Data.GroupSize);

    for (std::int32_t i = 1; i <= k; ++i) Data.ItemProportion[i][Group] = Data.ItemTotal[i][Group] / size;
    for (std::int32_t r = 0; r <= k; ++r) Data.ScoreProportion[r][Group] = Data.ScoreFrequency[r][Group] / size;
    Data.ScoreCumulative[0][Group] = Data.ScoreProportion[0][Group];
    for (std::int32_t r = 1; r <= k; ++r)
        Data.ScoreCumulative[r][Group] = Data.ScoreCumulative[r - 1][Group] + Data.ScoreProportion[r][Group];

    if (Group == 0) {
        for (std::int32_t r = 0; r <= k; ++r)
            for (std::int32_t i = 1; i <= k; ++i) Data.ScoreItemCount[r][i] = scoreItemCount[r][i];
        for (std::int32_t i = 1; i <= k; ++i) {
            for (std::int32_t r = 0; r <= k; ++r) {
                const std::int32_t frequency = Data.ScoreFrequency[r][0];
                Data.ScoreItemProportion[r][i] =
                    frequency > 0 ? static_cast<long double>(Data.ScoreItemCount[r][i]) / frequency : 0.0L;
            }
        }
    }
    return true;
}

void ListDataMatrix(TRMData& Data, std::int32_t Group, ITextPane& Memo)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    const std::int32_t c = Data.CriterionCount;
    const bool simulated = Data.DataSource == SourceRaschSimulation;

    std::vector<std::string> lines = {"", "", "     > Data Matrix", ""};

    std::string header = simulated ? "       Data     Ksi      Sit " : "       Data ";
    for (std::int32_t i = 1; i <= k; ++i) header += FormatInt(5, i);
    header += "   Total   ";
    for (std::int32_t j = 1; j <= c; ++j) header += " c" + FormatInt(2, j);
    lines.push_back(header);

    std::string rule = simulated ? "      -----------------------" : "      ----- ";
    for (std::int32_t i = 1; i <= k; ++i) rule += " ----";
    rule += "   -----   ";
    for (std::int32_t j = 1; j <= c; ++j) rule += " ---";
    lines.push_back(rule);

    for (std::int32_t v = 1; v <= n; ++v) {
        if (Group != -1 && Data.GroupCode[v] != Group) continue;
        std::string line = FormatInt(11, v) + ": ";
        if (simulated) AppendFields(line, {FormatExt(Data.SimTrueAbility[v], 8, 3), FormatExt(Data.SimTrueSit[v], 8, 3)});
        for (std::int32_t i = 1; i <= k; ++i) AppendFields(line, {FormatExt(Data.Data[v][i], 5, 0)});
        line += "   " + FormatInt(5, Data.RawScore[v][0]);
        for (std::int32_t j = k + 1; j <= k + c; ++j) AppendFields(line, {FormatExt(Data.Data[v][j], 4, 0)});
        lines.push_back(line);
    }

    std::string closing = simulated ? "      -----   -----   ----- " : "      ----- ";
    for (std::int32_t i = 1; i <= k; ++i) closing += " ----";
    lines.push_back(closing);

    std::string totals = simulated ? "      -----   -----   -----" : "      Total ";
    for (std::int32_t i = 1; i <= k; ++i) totals += PadLeft(IntText(Data.ItemTotal[i][0]), 5);
    lines.push_back(totals);
    lines.emplace_back();

    AppendLines(Memo, lines);
}

void ListScoreByItem(TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    std::vector<std::string> lines = {"", "     > Relative item frequencies by score", ""};

    std::string header = "         r\\i";
    for (std::int32_t i = 1; i <= k; ++i) header += PadLeft("i" + IntText(i), 7);
    header += "   Total";
    lines.push_back(header);
    lines.push_back("       -----" + RepeatChar('-', 7 * k) + std::string(8, '-') + std::string(8, '-'));

    for (std::int32_t r = 1; r <= k; ++r) {
        std::string counts = "       " + PadLeft("r=" + IntText(r), 5);
        std::string shares = std::string(12, ' ');
        for (std::int32_t i = 1; i <= k; ++i) {
            counts += FormatInt(7, Data.ScoreItemCount[r][i]);
            shares += FormatExt(100.0L * Data.ScoreItemProportion[r][i], 7, 2);
        }
        counts += FormatExt(Data.ScoreFrequency[r][0], 8, 2);
        shares += FormatExt(Data.ScoreProportion[r][0], 8, 2);
        lines.push_back(counts);
        lines.push_back(shares);
        if (r < k) lines.emplace_back();
    }

    lines.push_back("       -----" + RepeatChar('-', 7 * k) + std::string(8, '-'));
    std::string totals = "       Total";
    std::int32_t observations = 0;
    for (std::int32_t i = 1; i <= k; ++i) totals += FormatInt(7, Data.ItemTotal[i][0]);
    for (std::int32_t r = 0; r <= k; ++r) observations = AddInt32(observations, Data.ScoreFrequency[r][0]);
    totals += FormatInt(8, observations);
    lines.push_back(totals);

    if (Data.Annotate) {
        const std::string annotationRule = "     " + std::string(81, '-');
        lines.emplace_back();
        lines.push_back("     Annotation: Score-by-Item - matrix:");
        lines.push_back(annotationRule);
        lines.push_back("     This table shows the absolute and relative frequencies of each item (columns)");
        lines.push_back("     for each score group (rows). If the model holds, values should decrease with");
        lines.push_back("     increasing item difficulty. If items are ordered according to their difficulties,");
        lines.push_back("     rows will also show increasing values (apart from random disturbances).");
        lines.push_back(std::string(55, ' ') + "(cf. Rasch, 1960, p.67, tab. 6)");
        lines.push_back(annotationRule);
        lines.emplace_back();
    }

    AppendLines(ListingOf(Data), lines);
}

}  // namespace kv
