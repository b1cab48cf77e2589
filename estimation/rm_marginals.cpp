#include "rm_marginals.h"

// SSE2, which every x86-64 processor has (the 80-bit responses tie the code to x86 anyway).
#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "rm_format.h"

namespace kv {

namespace {

constexpr std::int32_t MaxScore = 50;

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

// ---- the pass over the rows -------------------------------------------------------------------
//
// The pass counts, per raw score and item, the answers 1 of the rows made of 0 and 1 only; an
// item's total is then the sum of its column of that table plus what the rows with other answers
// add. A row of 0 and 1 thus costs one addition per item, eight items at a time, and nothing in
// it can overflow. While every other answer lies within SmallAnswer, no sum of the pass can leave the
// 32-bit range in any order of adding; the first row with a larger answer (or one that does not
// convert) hands the rest of the rows to the checked pass, which adds in row order and raises
// where the sums in that order leave the range.

constexpr std::int32_t Octets = (MaxScore + 7) / 8;  // groups of eight items in a row
constexpr std::int32_t Lanes = 8 * Octets;
constexpr long double SmallAnswer = 262144.0L;  // 2^18
static_assert(5000LL * (262144 + 1) < std::numeric_limits<std::int32_t>::max(),
              "5000 rows of small answers keep every item total and score within 32 bits");
// The row read eight items at a time from its first item: the reads reach from cell 0 to cell
// Lanes + 1, all within the row.
static_assert(TDataRow::Low == 0 && TDataRow::High >= Lanes + 1, "a row holds the reads of its last group of items");

// The answers 1 of each score group by item (lane i - 1 for item i), a multiple of eight items
// wide. A cell counts at most one answer per row, and there are at most 5000 rows.
struct alignas(16) TScoreItemCells {
    std::int16_t cell[MaxScore + 1][Lanes];
};
static_assert(TDataMatrix::High <= std::numeric_limits<std::int16_t>::max(), "a cell holds the count of every row");

// The counts that the pass collects before it writes them into the record.
struct TPassCounts {
    TScoreItemCells byScore{};
    // Per item: what the rows outside the quick form add to the total beyond their answers 1
    // counted in byScore (their rounded answers minus those answers 1).
    std::int64_t extra[Lanes] = {};
    std::int32_t members = 0;
};

// Reading a row of 0 and 1, four responses at a time and on integer loads only. A load from byte 6
// of a response holds in its first word the top 16 bits of the significand and the sign and
// exponent (its key: 0x3FFF8000 for +1, 0 or 0x80000000 for the zeros, anything else for every
// other encoding) and in its last six bytes the low 48 significand bits of the next response (0
// for 1 and 0). The loads of a group start one response early, so that the first response of the
// group has its low bits read as well.
struct TRowReader {
    const unsigned char* bytes;
    __m128i lows = _mm_setzero_si128();   // the OR of the low significand bits, in words 2 and 3
    __m128i keys = _mm_setzero_si128();   // the OR of the keys other than the key of 1
    __m128i tails = _mm_setzero_si128();  // the same for the group of the last item, lane by lane

    explicit TRowReader(const long double* row) : bytes(reinterpret_cast<const unsigned char*>(row) + 6) {}

    __m128i Load(std::int32_t j) const
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * static_cast<std::ptrdiff_t>(j)));
    }
    static __m128i OneKey() { return _mm_set1_epi32(0x3FFF8000); }
    static __m128i KeysOf(__m128i a, __m128i b, __m128i c, __m128i d)
    {
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
    }

    // The answers 1 (lanes of -1) of responses j..j+3, all of them items.
    __m128i Four(std::int32_t j)
    {
        const __m128i before = Load(j - 1);
        const __m128i a = Load(j);
        const __m128i b = Load(j + 1);
        const __m128i c = Load(j + 2);
        const __m128i key = KeysOf(a, b, c, Load(j + 3));
        lows = _mm_or_si128(lows, _mm_or_si128(_mm_or_si128(before, a), _mm_or_si128(b, c)));
        const __m128i one = _mm_cmpeq_epi32(key, OneKey());
        keys = _mm_or_si128(keys, _mm_andnot_si128(one, key));
        return one;
    }

    // The same where only the lanes of inside are items: the others (cells of the criteria or of
    // nothing) are ignored, the low bits taken lane by lane.
    __m128i FourWithin(std::int32_t j, __m128i inside)
    {
        const __m128i before = Load(j - 1);
        const __m128i a = Load(j);
        const __m128i b = Load(j + 1);
        const __m128i c = Load(j + 2);
        const __m128i key = KeysOf(a, b, c, Load(j + 3));
        const __m128i upper = _mm_unpackhi_epi32(before, a);
        const __m128i lower = _mm_unpackhi_epi32(b, c);
        const __m128i low = _mm_or_si128(
            _mm_and_si128(_mm_unpacklo_epi64(upper, lower), _mm_set1_epi32(static_cast<std::int32_t>(0xFFFF0000u))),
            _mm_unpackhi_epi64(upper, lower));
        const __m128i one = _mm_and_si128(_mm_cmpeq_epi32(key, OneKey()), inside);
        const __m128i left = _mm_and_si128(_mm_andnot_si128(one, key), _mm_set1_epi32(0x7FFFFFFF));
        tails = _mm_or_si128(tails, _mm_and_si128(_mm_or_si128(left, low), inside));
        return one;
    }

    // Apart from the signs of the zeros, nothing may be left of the keys, nor of the low bits.
    bool AllZeroOne() const
    {
        const __m128i stray = _mm_or_si128(
            tails, _mm_or_si128(_mm_and_si128(keys, _mm_set1_epi32(0x7FFFFFFF)),
                                _mm_and_si128(lows, _mm_setr_epi32(0, 0, static_cast<std::int32_t>(0xFFFF0000u), -1))));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(stray, _mm_setzero_si128())) == 0xFFFF;
    }
};

// The lanes of the last group of eight that hold items, as two groups of four.
struct TLastItems {
    __m128i first;
    __m128i second;
};

TLastItems LastItemsOf(std::int32_t k)
{
    const std::int32_t rest = k - 8 * ((k - 1) / 8);  // 1..8
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    return {_mm_cmpgt_epi32(_mm_set1_epi32(rest), lane), _mm_cmpgt_epi32(_mm_set1_epi32(rest - 4), lane)};
}

// Reads the items of a row from row[0] on, in Groups groups of eight (the last one within last);
// the row may be read from row[-1] to row[8 * Groups]. When all of them are 0 or 1, stores their
// answers 1 as 16-bit lanes of -1 into ones (lanes beyond the items hold 0), sets score to their
// number and returns true.
template <std::int32_t Groups>
inline bool ReadZeroOneRow(const long double* row, const TLastItems& last, __m128i* ones, std::int32_t& score)
{
    TRowReader reader(row);
    __m128i sum = _mm_setzero_si128();
    for (std::int32_t g = 0; g + 1 < Groups; ++g) {
        const __m128i eight = _mm_packs_epi32(reader.Four(8 * g), reader.Four(8 * g + 4));
        sum = _mm_sub_epi16(sum, eight);
        ones[g] = eight;
    }
    const std::int32_t g = Groups - 1;
    const __m128i eight = _mm_packs_epi32(reader.FourWithin(8 * g, last.first), reader.FourWithin(8 * g + 4, last.second));
    sum = _mm_sub_epi16(sum, eight);
    ones[g] = eight;
    if (!reader.AllZeroOne()) return false;
    sum = _mm_madd_epi16(sum, _mm_set1_epi16(1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    score = _mm_cvtsi128_si32(sum);
    return true;
}

// Adds a row's answers 1 (lanes of -1 from ReadZeroOneRow) to a row of the score-by-item cells.
template <std::int32_t Groups>
inline void AddOnes(std::int16_t* cells, const __m128i* ones)
{
    for (std::int32_t g = 0; g < Groups; ++g) {
        __m128i* target = reinterpret_cast<__m128i*>(cells + 8 * g);
        _mm_store_si128(target, _mm_sub_epi16(_mm_load_si128(target), ones[g]));
    }
}

// A row outside the sample counts its answers 1 under score 0 and adds to no total.
[[gnu::noinline]] void CountOutsideRow(const long double* row, std::int32_t k, TPassCounts& counts)
{
    for (std::int32_t i = 0; i < k; ++i) {
        const std::int32_t one = IsOne(BitsOf(row[i]));
        counts.byScore.cell[0][i] = static_cast<std::int16_t>(counts.byScore.cell[0][i] + one);
        counts.extra[i] -= one;
    }
}

// Counts a member row with answers other than 0 and 1 when all of them lie within SmallAnswer
// (and so convert without fault) and sets its score; false, with nothing counted, for any other
// row.
[[gnu::noinline]] bool CountOtherRow(const long double* row, std::int32_t k, std::int32_t Group, TPassCounts& counts,
                                     std::int32_t& score)
{
    std::int32_t answers[MaxScore];
    std::int32_t ones[MaxScore];
    for (std::int32_t i = 0; i < k; ++i) {
        const TResponseBits bits = BitsOf(row[i]);
        ones[i] = IsOne(bits);
        if (ones[i] + IsZero(bits) > 0) {
            answers[i] = ones[i];
            continue;
        }
        const long double x = row[i];
        if (!(x >= -SmallAnswer && x <= SmallAnswer)) return false;
        answers[i] = RoundToInt32(x);
    }
    score = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        score += answers[i];
        counts.extra[i] += answers[i];
    }
    // Rows whose raw score lies outside 0..k have no row in the score-by-item table (as in the
    // score frequencies): counting them would write into cells that no count cleared. Only the
    // whole sample keeps that table.
    if (Group == 0 && score >= 0 && score <= k) {
        for (std::int32_t i = 0; i < k; ++i) {
            counts.byScore.cell[score][i] = static_cast<std::int16_t>(counts.byScore.cell[score][i] + ones[i]);
            counts.extra[i] -= ones[i];
        }
    }
    return true;
}

// Counts the rows from v on in the quick form (see above), the items in Groups groups of eight;
// returns the first row that needs the checked pass, or n + 1. Nothing in it raises. The rows are
// reached through plain pointers: v stays within 1..5000 (a row count beyond the record is left to
// the checked pass to meet) and Group within 0..2.
template <std::int32_t Groups>
std::int32_t CountQuickly(TRMData& Data, std::int32_t Group, std::int32_t v, TPassCounts& counts)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t last = std::min<std::int32_t>(Data.ObservationCount, static_cast<std::int32_t>(TDataMatrix::High));
    const std::int32_t* codes = Data.GroupCode.data();
    const TDataRow* rows = Data.Data.data();
    TIntSlotTriple* scores = Data.RawScore.data();
    static_assert(TDataMatrix::Low == 0 && decltype(Data.GroupCode)::Low == 0 && decltype(Data.RawScore)::Low == 0 &&
                  decltype(Data.GroupCode)::High == TDataMatrix::High && decltype(Data.RawScore)::High == TDataMatrix::High);
    const TLastItems lastItems = LastItemsOf(k);
    // The answers 1 of a row are added while the next row is read: the cells they go to wait for
    // the row's score.
    __m128i ones[2][Groups];
    std::int16_t* pending = nullptr;
    std::int32_t current = 0;
    std::int32_t members = 0;
    for (; v <= last; ++v) {
        const long double* row = rows[v].data() + 1;
        if (codes[v] != Group) {
            if (Group == 0) CountOutsideRow(row, k, counts);
            continue;
        }
        std::int32_t score = 0;
        if (ReadZeroOneRow<Groups>(row, lastItems, ones[current], score)) {
            if (pending != nullptr) AddOnes<Groups>(pending, ones[1 - current]);
            pending = counts.byScore.cell[score];
            current = 1 - current;
        } else if (!CountOtherRow(row, k, Group, counts, score)) {
            break;
        }
        scores[v].data()[Group] = score;
        ++members;
    }
    if (pending != nullptr) AddOnes<Groups>(pending, ones[1 - current]);
    counts.members += members;
    return v;
}

std::int32_t CountQuickly(TRMData& Data, std::int32_t Group, std::int32_t v, TPassCounts& counts)
{
    static_assert(Octets == 7, "one case per number of groups of eight");
    switch ((Data.ItemCount + 7) / 8) {
    case 1: return CountQuickly<1>(Data, Group, v, counts);
    case 2: return CountQuickly<2>(Data, Group, v, counts);
    case 3: return CountQuickly<3>(Data, Group, v, counts);
    case 4: return CountQuickly<4>(Data, Group, v, counts);
    case 5: return CountQuickly<5>(Data, Group, v, counts);
    case 6: return CountQuickly<6>(Data, Group, v, counts);
    default: return CountQuickly<7>(Data, Group, v, counts);
    }
}

// Counts the rows from v on with every sum checked in row order, into the record's item totals
// (which hold the totals of the rows before v) and the score-by-item cells.
void CountChecked(TRMData& Data, std::int32_t Group, std::int32_t v, TScoreItemCells& byScore)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    std::int32_t ones[MaxScore];
    for (; v <= n; ++v) {
        const bool member = Data.GroupCode[v] == Group;
        if (!member && Group != 0) continue;
        const long double* row = Data.Data[v].data() + 1;
        std::int32_t score = 0;
        if (member) {
            for (std::int32_t i = 0; i < k; ++i) {
                const std::int32_t x = ResponseValue(row[i], ones[i]);
                Data.ItemTotal[i + 1][Group] = AddInt32(Data.ItemTotal[i + 1][Group], x);
                score = AddInt32(score, x);
            }
            Data.RawScore[v][Group] = score;
            Data.ItemTotal[0][Group] = AddInt32(Data.ItemTotal[0][Group], 1);
        } else {
            for (std::int32_t i = 0; i < k; ++i) ones[i] = IsOne(BitsOf(row[i]));
        }
        if (Group == 0 && score >= 0 && score <= k)
            for (std::int32_t i = 0; i < k; ++i) byScore.cell[score][i] = static_cast<std::int16_t>(byScore.cell[score][i] + ones[i]);
    }
}

}  // namespace

bool ComputeMarginals(TRMData& Data, std::int32_t Group)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    if (n == 0 || k == 0) return false;
    if (k > MaxScore) RaiseRangeError();

    for (std::int32_t i = 0; i <= MaxScore; ++i) Data.ItemTotal[i][Group] = 0;
    for (TIntSlotTriple& scores : Data.RawScore) scores[Group] = 0;
    // One pass along the rows gives the item totals, the raw scores and (for the whole sample) the
    // item counts by score; each response is read from memory once.
    TPassCounts counts;
    const std::int32_t rest = CountQuickly(Data, Group, 1, counts);
    // The item totals of the rows counted so far, as the checked pass goes on from them.
    for (std::int32_t i = 0; i < k; ++i) {
        std::int64_t total = counts.extra[i];
        for (std::int32_t r = 0; r <= k; ++r) total += counts.byScore.cell[r][i];
        Data.ItemTotal[i + 1][Group] = static_cast<std::int32_t>(total);
    }
    Data.ItemTotal[0][Group] = counts.members;
    if (rest <= n) CountChecked(Data, Group, rest, counts.byScore);
    const TScoreItemCells& scoreItemCount = counts.byScore;

    for (std::int32_t r = 0; r <= MaxScore; ++r) {
        Data.ScoreFrequency[r][Group] = 0;
        Data.ScoreProportion[r][Group] = 0.0L;
        Data.ScoreCumulative[r][Group] = 0.0L;
    }
    // A raw score outside 0..k (only possible with responses other than 0 and 1) is counted nowhere.
    // Every row up to n exists here: the pass above met a row count beyond the record.
    std::int32_t frequencies[MaxScore + 1] = {};
    const std::int32_t* codes = Data.GroupCode.data();
    const TIntSlotTriple* scores = Data.RawScore.data();
    bool* inGroup = Data.InGroup.data();  // from row 1
    for (std::int32_t v = 1; v <= n; ++v) {
        if (codes[v] != Group) continue;
        const std::int32_t score = scores[v].data()[Group];
        if (score >= 0 && score <= k) ++frequencies[score];
        inGroup[v - 1] = true;
    }
    for (std::int32_t r = 0; r <= k; ++r) Data.ScoreFrequency[r][Group] = frequencies[r];

    Data.GroupSize = Data.ItemTotal[0][Group];
    if (Data.GroupSize == 0) return false;
    const long double size = static_cast<long double>(Data.GroupSize);

    for (std::int32_t i = 1; i <= k; ++i) Data.ItemProportion[i][Group] = Data.ItemTotal[i][Group] / size;
    for (std::int32_t r = 0; r <= k; ++r) Data.ScoreProportion[r][Group] = Data.ScoreFrequency[r][Group] / size;
    Data.ScoreCumulative[0][Group] = Data.ScoreProportion[0][Group];
    for (std::int32_t r = 1; r <= k; ++r)
        Data.ScoreCumulative[r][Group] = Data.ScoreCumulative[r - 1][Group] + Data.ScoreProportion[r][Group];

    if (Group == 0) {
        for (std::int32_t r = 0; r <= k; ++r) {
            const std::int16_t* counted = scoreItemCount.cell[r];
            std::int32_t* cells = Data.ScoreItemCount[r].data();  // from item 1
            long double* shares = Data.ScoreItemProportion[r].data();
            const std::int32_t frequency = frequencies[r];
            for (std::int32_t i = 1; i <= k; ++i) {
                const std::int32_t count = counted[i - 1];
                cells[i - 1] = count;
                // A share of no answers is +0 whatever the frequency: no division needed.
                shares[i - 1] = frequency > 0 && count != 0 ? static_cast<long double>(count) / frequency : 0.0L;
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
