/*
 * Condenses a response matrix into a table of distinct response patterns with their frequencies
 * and can list that table or every possible zero/one pattern. The table is cleared and filled by
 * one hashed pass over the rows, then row 0 receives the totals, and only after that are the
 * reports written. Element 0 of a pattern row is its frequency and elements 1 to k are its
 * responses; in row 0 they are the pattern count and the frequency-weighted item sums. The
 * complete listing does not use this table but counts the rows of the record's own matrix, and it
 * relies on the number of possible patterns having been stored first.
 */
#include "rm_patterns.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "rm_format.h"
#include "rm_vector.h"

namespace kv {

namespace {


// Starts at 1 so that 0 still takes one digit. For ten items the argument is 1024, giving width 4,
// enough for the highest listed number 1023.
std::int32_t DecimalDigits(std::int64_t value)
{
    std::int32_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Groups the rows by their responses in one pass. A row joins the earliest pattern whose stored
// (truncated) responses equal its own exactly; a row that holds a non-integer response equals no
// stored pattern, so it opens a pattern of its own with frequency 0 that later integer rows with
// the same truncated responses may join. This is the table that comparing every unassigned row
// with all later rows gives, in the same order of first occurrence.
void GroupPatterns(TRMData& Data, const TDataMatrix& Matrix, std::int32_t n, std::int32_t k)
{
    std::unordered_map<std::string, std::int32_t> firstPattern;
    firstPattern.reserve(static_cast<std::size_t>(n));
    std::vector<std::int32_t> responses(static_cast<std::size_t>(k));
    // The key is the raw bytes of the k truncated responses. Its length is fixed, so two keys are
    // equal exactly when all k integers are equal, with no separators needed.
    std::string key(static_cast<std::size_t>(k) * sizeof(std::int32_t), '\0');
    std::int32_t count = 0;

    for (std::int32_t v = 1; v <= n; ++v) {
        bool integral = true;
        for (std::int32_t i = 1; i <= k; ++i) {
            const long double x = Matrix[v][i];
            const std::int32_t t = TruncToInt32(x);
            // One fractional response is enough to keep the whole row from joining a pattern,
            // though its truncated values are still stored.
            if (x != static_cast<long double>(t)) integral = false;
            responses[static_cast<std::size_t>(i - 1)] = t;
        }
        // With no items the vector may have a null data pointer, which memcpy must not be given
        // even for zero bytes. The empty key then puts all rows into one pattern.
        if (k > 0) std::memcpy(key.data(), responses.data(), key.size());

        if (integral) {
            const auto found = firstPattern.find(key);
            if (found != firstPattern.end()) {
                TPatternRow& row = Data.Patterns[found->second];
                row[0] = AddInt32(row[0], 1);
                continue;
            }
        }
        count = AddInt32(count, 1);
        TPatternRow& row = Data.Patterns[count];
        for (std::int32_t i = 1; i <= k; ++i) row[i] = responses[static_cast<std::size_t>(i - 1)];
        row[0] = integral ? 1 : 0;
        // try_emplace keeps an existing entry, so the key goes on pointing to the earliest
        // pattern. Rows (1, 0.5), (1, 0), (1, 0) give one pattern (1, 0) with frequency 2, opened
        // at 0 by the first row. In the order (1, 0), (1, 0.5), (1, 0) the first pattern reaches 2
        // and a second one stays at 0.
        firstPattern.try_emplace(key, count);
    }
    Data.PatternCount = count;
}

void ListObservedPatterns(TRMData& Data, std::int32_t n, std::int32_t k)
{
    std::vector<std::string> lines = {"", "Observed pattern", "----------------", ""};
    std::int32_t sum = 0;
    for (std::int64_t p = 1; p <= Data.PatternCount; ++p) {
        const TPatternRow& row = Data.Patterns[p];
        std::string line = FormatInt(5, p) + " ";
        for (std::int32_t i = 1; i <= k; ++i) line += FormatInt(2, row[i]);
        // The caller has already turned away n = 0, so the division is defined. Rows with a
        // fractional response count in n but in no frequency, so the shares can add up to less
        // than 1.
        line += FormatInt(6, row[0]) + FormatExt(static_cast<long double>(row[0]) / n, 8, 3);
        lines.push_back(line);
        sum = AddInt32(sum, row[0]);
    }
    lines.push_back("Sum of frequencies: " + FormatInt(0, sum));
    AppendLines(LogOf(Data), lines);
}

// Every number 0 .. 2^k - 1 with the rows of the analysed matrix that read as it (item 1 the most
// significant digit). The rows are counted in one pass instead of once per number.
void ListAllPatterns(TRMData& Data, std::int32_t n, std::int32_t k, std::int32_t width)
{
    ITextPane& log = LogOf(Data);
    const std::int64_t possible = Data.PossiblePatterns;
    // Must come before the counter vector below, whose size doubles with each further item.
    if (k > MaxItemsForCompletePatternList) {
        log.Append("");
        log.Append("  ** WARNING: Complete pattern analysis not performed: " + FormatInt(0, k) + " items give " +
                   FormatInt(0, possible) + " patterns (at most " + FormatInt(0, MaxItemsForCompletePatternList) +
                   " items).");
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
        return;
    }

    std::vector<std::int32_t> counts(static_cast<std::size_t>(possible), 0);
    std::int32_t unidentified = 0;
    for (std::int32_t v = 1; v <= n; ++v) {
        std::int64_t number = 0;
        bool binary = true;
        for (std::int32_t i = 1; i <= k; ++i) {
            const std::int32_t digit = TruncToInt32(Data.Data[v][i]);
            if (digit != 0 && digit != 1) binary = false;
            // Shifts the earlier digits up by one place: responses 1, 0, 1 give 1, 2, 5. For a row
            // with another digit the number is meaningless, and the flag keeps it from being used
            // as an index.
            number = number * 2 + digit;
        }
        if (binary)
            ++counts[static_cast<std::size_t>(number)];
        else
            ++unidentified;
    }

    std::vector<std::string> lines = {"", "Complete pattern analysis", "-------------------------", ""};
    lines.reserve(static_cast<std::size_t>(possible) + 7);
    std::int32_t sum = 0;
    for (std::int64_t c = 0; c < possible; ++c) {
        std::string line = " [" + FormatInt(width, c) + "]   ";
        // Goes from the highest bit down, so the digits appear in item order: 5 with three items
        // prints as 1 0 1.
        for (std::int32_t j = k - 1; j >= 0; --j) line += ((c >> j) & 1) != 0 ? " 1" : " 0";
        const std::int32_t nc = counts[static_cast<std::size_t>(c)];
        line += FormatInt(6, nc);
        lines.push_back(line);
        sum = AddInt32(sum, nc);
    }
    if (unidentified > 0) lines.push_back(FormatInt(0, unidentified) + " pattern could not be identified.");
    // This total covers the identified rows only; together with the unidentified ones it makes n.
    lines.push_back(FormatInt(0, sum));
    AppendLines(log, lines);
}

}  // namespace

// Returns false for an unusable number of observations before touching the record, so an earlier
// table and its valid flag stay as they were.
bool AnalysePatterns(TRMData& Data, const TDataMatrix& Matrix, bool PrintSummary, bool PrintObserved,
                     bool PrintAll)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    if (n == 0 || n > MaxObservations) return false;
    if (k < 0 || k > MaxItems) RaiseRangeError();

    // Clears the full capacity, not just n rows, so no pattern of an earlier, larger analysis
    // survives. The frequency is set after Fill, which would overwrite it; the first n rows get 0
    // because there can be at most n patterns.
    for (std::int32_t p = 1; p <= MaxObservations; ++p) {
        TPatternRow& row = Data.Patterns[p];
        row.Fill(MissingInt);
        row[0] = p <= n ? 0 : MissingInt;
    }
    Data.PatternCount = 0;

    GroupPatterns(Data, Matrix, n, k);

    Data.Patterns[0][0] = ToInt32(Data.PatternCount);
    for (std::int32_t i = 1; i <= k; ++i) {
        std::int32_t total = 0;
        // Weights each response by its pattern's frequency: patterns (1, 0) three times and (1, 1)
        // twice give totals 5 and 2. A pattern with frequency 0 adds nothing.
        for (std::int64_t p = 1; p <= Data.PatternCount; ++p)
            total = AddInt32(total, MulInt32(Data.Patterns[p][0], Data.Patterns[p][i]));
        Data.Patterns[0][i] = total;
    }

    Data.PatternsValid = true;
    // Needed by the width, the summary and the complete listing below. It counts zero/one
    // patterns: with three items there are 8, so 3 observed patterns are reported as 37.50%.
    Data.PossiblePatterns = IntPower(2, k);
    const std::int32_t width = DecimalDigits(Data.PossiblePatterns);

    if (PrintSummary) {
        const long double share = 100.0L * static_cast<long double>(Data.PatternCount) /
                                  static_cast<long double>(Data.PossiblePatterns);
        ListingOf(Data)
            .Append("   Number of patterns observed: " + FormatInt(7, Data.PatternCount) + " (=" +
                    TrimBlanks(FormatExt(share, 8, 2)) + "% of " + FormatInt(0, Data.PossiblePatterns) + ")");
    }
    if (PrintObserved) ListObservedPatterns(Data, n, k);
    if (PrintAll) ListAllPatterns(Data, n, k, width);
    return true;
}

}  // namespace kv
