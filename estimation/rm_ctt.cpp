/*
 * Turns the 0/1 response matrix into item and total-score columns, derives the item, pair and
 * scale statistics from them, and prints the chosen parts. ListClassicalStatistics drives the
 * path: it writes the block header, has ClassicalStatistics compute everything into a fresh
 * object, then gathers the text lines and appends them to the listing together. The options decide
 * what is printed, not what is computed.
 */
#include "rm_ctt.h"

#include <vector>

#include "kv_text.h"
#include "rm_format.h"

namespace kv {

namespace {

const std::string L3 = "   " + RepeatChar('-', 73);
// In the lines of a block, an entry of one line break is two empty lines.

// Count-first vectors: element 0 holds N.
using TColumn = std::vector<long double>;

// The response matrix turned into one vector per item plus one of row totals, in the layout that
// Correlation, Covariance and Variance are given.
struct TCttColumns {
    std::vector<TColumn> Items;  // [i] for i = 1..k; [0] unused
    TColumn Total;
};

TCttColumns BuildColumns(const TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    TCttColumns c;
    c.Items.assign(static_cast<std::size_t>(k) + 1, TColumn(static_cast<std::size_t>(n) + 1, 0.0L));
    c.Total.assign(static_cast<std::size_t>(n) + 1, 0.0L);
    // Element 0 is the count and not a score, so the responses start at index 1 and each column
    // has n + 1 elements.
    c.Total[0] = n;
    for (std::int32_t i = 1; i <= k; ++i) c.Items[static_cast<std::size_t>(i)][0] = n;
    for (std::int32_t v = 1; v <= n; ++v) {
        const TDataRow& row = Data.Data[v];
        long double total = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            c.Items[static_cast<std::size_t>(i)][static_cast<std::size_t>(v)] = row[i];
            total += row[i];
        }
        c.Total[static_cast<std::size_t>(v)] = total;
    }
    return c;
}

// Both branches give nine characters, the width of the corner texts, so the columns stay aligned
// when the row numbers are switched off.
std::string RowHeader(bool lineHeaders, std::int32_t i)
{
    return lineHeaders ? "    " + FormatInt(5, i) : std::string(9, ' ');
}

void ListMatrix(std::vector<std::string>& lines, const std::string& corner, const std::string& rule,
                const TItemMatrix& m, std::int32_t k, const TCttOptions& o, bool diagonal)
{
    // The width follows the decimals: 3 decimals give columns of 9, so the rule over 4 items grows
    // by 36 hyphens.
    const std::int32_t w = o.Decimals + 6;
    std::string header = corner;
    for (std::int32_t j = 1; j <= k; ++j) header += FormatInt(w, j);
    const std::string fullRule = rule + RepeatChar('-', k * w);
    lines.insert(lines.end(), {"", "", header});
    lines.push_back(fullRule);
    for (std::int32_t i = 1; i <= k; ++i) {
        std::string line = RowHeader(o.LineHeaders, i);
        // In the triangular form a covariance row runs up to its diagonal, which holds the
        // variance, while a correlation row stops one before it; row 1 of the correlations is then
        // only its header.
        const std::int32_t last = o.FullMatrices ? k : diagonal ? i : i - 1;
        for (std::int32_t j = 1; j <= last; ++j) line += FormatExt(m[i][j], w, o.Decimals);
        lines.push_back(line);
    }
    lines.insert(lines.end(), {fullRule, "", ""});
}

}  // namespace

void ListAnalysisBlockHeader(ITextPane& Pane, const std::string& Title)
{
    Pane.Append("\r\n\r\n\r\n");
    AppendLines(Pane, {L3, Title, L3});
    Pane.Append("\r\n");
}

std::unique_ptr<TCttStatistics> ClassicalStatistics(const TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    auto s = std::make_unique<TCttStatistics>();
    s->Items = k;
    const TCttColumns c = BuildColumns(Data);
    // Each pair once: both matrices are symmetric.
    for (std::int32_t i = 1; i <= k; ++i) {
        const TColumn& x = c.Items[static_cast<std::size_t>(i)];
        for (std::int32_t j = 1; j <= i; ++j) {
            const TColumn& y = c.Items[static_cast<std::size_t>(j)];
            s->Correlation[i][j] = s->Correlation[j][i] = Correlation(x, y);
            s->Covariance[i][j] = s->Covariance[j][i] = Covariance(x, y);
        }
    }
    // The responses are 0 and 1, so the total less the item is exactly the sum over the others.
    TColumn rest(c.Total.size());
    long double itemVariances = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        const TColumn& x = c.Items[static_cast<std::size_t>(i)];
        // The count is copied as it is; subtracting the item from it would corrupt N, which is why
        // the loop below starts at 1.
        rest[0] = c.Total[0];
        for (std::size_t v = 1; v < rest.size(); ++v) rest[v] = c.Total[v] - x[v];
        s->ItemTotal[i] = Correlation(x, c.Total);
        s->ItemRest[i] = Correlation(x, rest);
        const long double variance = Variance(x);
        // One missing variance makes the whole sum missing, which then blocks alpha below; the
        // marker is never added to real variances.
        itemVariances = IsMissing(variance) || IsMissing(itemVariances) ? MissingValue : itemVariances + variance;
    }
    // Every row with the same total leaves alpha without a value, as do a single item and fewer
    // than two rows.
    const long double totalVariance = Variance(c.Total);
    // With 4 items, variances summing to 0.8 and a total variance of 2, alpha is (1 - 0.4) * 4 / 3
    // = 0.8. When the condition fails, Alpha keeps the missing marker it was created with.
    if (k > 1 && !IsMissing(itemVariances) && !IsMissing(totalVariance) && totalVariance > 0)
        s->Alpha = (1.0L - itemVariances / totalVariance) * k / (k - 1);
    return s;
}

void ListClassicalStatistics(TRMData& Data, const TCttOptions& Options)
{
    ITextPane& listing = ListingOf(Data);
    ListAnalysisBlockHeader(listing, "    > Classical Test Analysis");
    const std::unique_ptr<TCttStatistics> s = ClassicalStatistics(Data);
    const std::int32_t k = s->Items;
    std::vector<std::string> lines;
    if (Options.Correlations) {
        // The record's copy is written only here, so with this option off CttCorrelation keeps its
        // earlier content.
        for (std::int32_t i = 1; i <= k; ++i)
            for (std::int32_t j = 1; j <= k; ++j) Data.CttCorrelation[i][j] = s->Correlation[i][j];
        ListMatrix(lines, "     Corr", "     ----", s->Correlation, k, Options, false);
    }
    if (Options.Covariances) ListMatrix(lines, "  Var/Cov", "  -------", s->Covariance, k, Options, true);
    if (Options.ItemTotal) {
        const std::string rule = "       " + RepeatChar('-', 26);
        lines.insert(lines.end(), {"", "", "       Item    Item-    Item-Tot.", "        No.    Total    corrected", rule});
        for (std::int32_t i = 1; i <= k; ++i)
            lines.push_back("     " + FormatInt(5, i) + FormatExt(s->ItemTotal[i], 10, 4) + FormatExt(s->ItemRest[i], 10, 4));
        lines.insert(lines.end(), {rule, "", ""});
    }
    if (Options.Alpha) {
        const std::string rule = "       " + RepeatChar('-', 18);
        lines.insert(lines.end(), {"", "", rule, "       Alpha = " + FormatExt(s->Alpha, 10, 4), rule, "", ""});
    }
    AppendLines(listing, lines);
}

}  // namespace kv
