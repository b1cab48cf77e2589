/*
 * Draws artificial response data along with the parameters that produced it. A generator fills a
 * TStore, Commit moves the store into the record, and the true parameters are written after that.
 * Rasch and Guttman sets draw all abilities before the first response, while latent-class sets
 * draw each case's class just ahead of its answers. The random sequence is shared state, so moving
 * or adding a draw changes the values after it. Store and record count cases and items from 1, the
 * settings' vectors from 0.
 */
#include "rm_simulate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kv_random.h"
#include "rm_format.h"
#include "rm_listing.h"
#include "rm_vector.h"

namespace kv {

namespace {

// A data store built aside: rows 0..cases, variables 0..width, every value missing; names and
// labels 0..width, entry 0 empty.
struct TStore {
    CheckedVector<CheckedVector<long double>> Values;
    CheckedVector<std::string> Names;
    CheckedVector<std::string> Labels;

    // The extra row and column let case and item numbers serve directly as indexes. Cells that a
    // generator does not write stay missing, such as the ability of a safety case.
    TStore(std::int32_t cases, std::int32_t width)
        : Values(static_cast<std::size_t>(cases) + 1,
                 CheckedVector<long double>(static_cast<std::size_t>(width) + 1, MissingValue)),
          Names(static_cast<std::size_t>(width) + 1),
          Labels(static_cast<std::size_t>(width) + 1)
    {
    }

    void Name(std::int32_t j, std::string name, std::string label)
    {
        Names[j] = std::move(name);
        Labels[j] = std::move(label);
    }
};

std::string ItemName(const char* prefix, std::int32_t i) { return prefix + FormatIntZeroPad(i, 2); }

// The store replaces the record's data set; the counts follow it.
void Commit(TRMData& Data, TStore&& store, std::int32_t source, std::int32_t variables, std::int32_t items,
            std::int32_t cases)
{
    // The moves leave the caller's store spent. Items are the leading variables, so a Rasch set of
    // 10 items has 12 variables, the last two being ability and group.
    Data.DataValues = std::move(store.Values);
    Data.VariableNames = std::move(store.Names);
    Data.VariableLabels = std::move(store.Labels);
    Data.DataSource = source;
    Data.VariableCount = variables;
    Data.ItemCount = items;
    Data.CaseCount = cases;
    Data.ObservationCount = cases;
}

long double UShapedAbility(long double u, long double p1, long double p2, std::int32_t k)
{
    // With k = 0 the only weight would be zero and its share 0/0, so the draw is uniform instead.
    if (k < 1) return p1 + u * (p2 - p1);
    const long double half = static_cast<long double>(k) / 2.0L;
    long double total = 0.0L;
    // For k = 2 the weights are 1, 0, 1 and the shares 0.5, 0, 0.5. With p1 = 0 and p2 = 3, a u of
    // 0.25 lies halfway into the first bin and gives 0.5; 0.75 lies halfway into the third and
    // gives 2.5.
    for (std::int32_t j = 0; j <= k; ++j) total += (j - half) * (j - half);
    long double below = 0.0L;
    for (std::int32_t j = 0; j <= k; ++j) {
        const long double w = (j - half) * (j - half) / total;
        // The last bin takes whatever u is left, because rounded shares may add up to slightly
        // less than 1.
        if (u < below + w || j == k) {
            long double within = w > 0.0L ? (u - below) / w : 0.0L;
            within = std::fmin(std::fmax(within, 0.0L), 1.0L);
            return p1 + (p2 - p1) * (static_cast<long double>(j) + within) / static_cast<long double>(k + 1);
        }
        below += w;
    }
    return p2;
}

// The abilities of cases 1..n (index 0 unused), the safety cases last.
std::vector<long double> DrawAbilities(const TAbilitySettings& a, std::int32_t n, std::int32_t k)
{
    std::vector<long double> theta(static_cast<std::size_t>(n) + 1, 0.0L);
    // All n abilities are drawn even if the last two are replaced below, so the safety option does
    // not shift later draws. It needs n of at least 2.
    for (std::int32_t v = 1; v <= n; ++v) theta[static_cast<std::size_t>(v)] = DrawAbility(a.Shape, a.P1, a.P2, k);
    if (a.Safety) {
        theta[static_cast<std::size_t>(n - 1)] = SafetyHigh;
        theta[static_cast<std::size_t>(n)] = SafetyLow;
    }
    return theta;
}

std::int32_t GeneratedCases(const TAbilitySettings& a, std::int32_t n) { return a.Safety ? n - 2 : n; }

// Case N-1 (ability 99) answers the last two items only, case N (ability -99) all but the first
// two, so that neither has an extreme score.
void SafetyPatterns(TStore& store, std::int32_t n, std::int32_t k)
{
    // With k = 3 the two rows become 0 1 1 and 0 0 1. With k = 2 they would be 1 1 and 0 0, both
    // extreme scores.
    if (k < MinSafetyItems) RaiseRangeError();
    for (std::int32_t i = 1; i <= k; ++i) {
        store.Values[n - 1][i] = i >= k - 1 ? 1.0L : 0.0L;
        store.Values[n][i] = i >= 3 ? 1.0L : 0.0L;
    }
}

void StoreAbilities(TRMData& Data, const std::vector<long double>& theta, std::int32_t n)
{
    // Slot 0 carries the number of cases. Safety cases appear here with 99 and -99, although their
    // ability cell in the data stays missing.
    Data.SimTrueAbility[0] = n;
    for (std::int32_t v = 1; v <= n; ++v) Data.SimTrueAbility[v] = theta[static_cast<std::size_t>(v)];
}

std::string RaschLabel(const TRaschSimSettings& s, std::int32_t i)
{
    // Positions and effects are indexed unchecked here, so SimulateRasch verifies their sizes
    // before it asks for labels.
    const TRaschItem& it = s.Items[static_cast<std::size_t>(i - 1)];
    std::string label = "Sim RM:  Loc/Diff=" + FormatExt(it.Sigma, 6, 2) + "  Disc=" + FormatExt(it.Delta, 6, 2);
    if (s.SpecialDiscrimination) label += " [GLLAMM-like] ";
    label += "  Guess=" + FormatExt(it.Gamma, 6, 2) + "  DIF=" + FormatExt(it.Dif, 6, 2) + "  Alg=" + IntText(it.Mode);
    if (!s.PositionEffects) return label + " (no position effects)";
    label += "  Pos=";
    for (std::int32_t g = 1; g <= s.Groups; ++g)
        label += FormatInt(3, s.Positions[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(i - 1)]);
    // This is the effect at position i, read with the item's own number, not the one the item
    // meets in a group.
    return label + "  effect[pos]=" + FormatExt(s.Effects[static_cast<std::size_t>(i - 1)], 5, 2);
}

// The effect added to an item shown at position p; positions beyond the items add nothing.
long double PositionEffect(const TRaschSimSettings& s, std::int32_t p)
{
    if (p < 1 || p > MaxSimItems) RaiseRangeError();
    return p <= static_cast<std::int32_t>(s.Effects.size()) ? s.Effects[static_cast<std::size_t>(p - 1)] : 0.0L;
}

}  // namespace

long double DrawAbility(std::int32_t shape, long double p1, long double p2, std::int32_t k)
{
    switch (shape) {
    case ShapeNormal:
        return RandomNormal(p1, p2);
    case ShapeUniform:
        return p1 + RandomUniform() * (p2 - p1);
    case ShapeSkewed: {
        // Squaring bounds the result below at -2 and stretches it upwards: a draw of 1.5 becomes
        // 0.25, one of 3 becomes 7.
        const long double x = RandomNormal(p1, p2);
        return x * x - 2.0L;
    }
    case ShapeUShaped:
        return UShapedAbility(RandomUniform(), p1, p2, k);
    case ShapeConstant:
        return p1;
    default:
        RaiseRangeError();
    }
}

std::int32_t PositionGroup(std::int32_t v, std::int32_t groups, std::int32_t n)
{
    if (groups <= 0) return 0;
    if (n <= 0) RaiseRangeError();
    // Adding n - 1 makes the integer division round up. Of ten cases in three groups, case 3 gives
    // 18 / 10 = 1, case 4 gives 21 / 10 = 2 and case 7 gives 30 / 10 = 3, so the blocks hold 3, 3
    // and 4 cases.
    const std::int64_t product = MulInt64(v, groups);
    return ToInt32((product + n - 1) / n);
}

void SimulateRandom(TRMData& Data, std::int32_t Cases, std::int32_t Items)
{
    TStore store(Cases, Items);
    // Rounding turns each uniform draw into 0 or 1; exactly 0.5 goes to 0, the even neighbour.
    for (std::int32_t v = 1; v <= Cases; ++v)
        for (std::int32_t i = 1; i <= Items; ++i) store.Values[v][i] = RoundHalfEven(RandomUniform());
    for (std::int32_t i = 1; i <= Items; ++i)
        store.Name(i, ItemName("rnd", i), "Item " + IntText(i) + " purely random responses");
    Commit(Data, std::move(store), SourceRandom, Items, Items, Cases);
}

void SimulateRasch(TRMData& Data, const TRaschSimSettings& s)
{
    const std::int32_t n = s.Cases;
    const auto k = static_cast<std::int32_t>(s.Items.size());
    if (k > MaxSimItems) RaiseRangeError();
    // Labels and responses both index these tables by group and item, so the sizes must hold
    // before either is made.
    if (s.PositionEffects) {
        if (s.Groups < 0 || static_cast<std::int32_t>(s.Positions.size()) != s.Groups
            || static_cast<std::int32_t>(s.Effects.size()) != k)
            RaiseRangeError();
        for (const auto& group : s.Positions)
            if (static_cast<std::int32_t>(group.size()) != k) RaiseRangeError();
    }
    TStore store(n, k + 2);
    for (std::int32_t i = 1; i <= k; ++i) store.Name(i, ItemName("rm", i), RaschLabel(s, i));
    store.Name(k + 1, "Ksi", "True Ability Parameter");
    store.Name(k + 2, "Grp", "Item permutation group");

    const std::vector<long double> theta = DrawAbilities(s.Ability, n, k);
    const std::int32_t generated = GeneratedCases(s.Ability, n);
    // Zero groups makes PositionGroup return 0 for each case, which skips the position effect
    // below and is stored as the case's group.
    const std::int32_t groups = s.PositionEffects ? s.Groups : 0;
    for (std::int32_t v = 1; v <= generated; ++v) {
        const long double ability = theta[static_cast<std::size_t>(v)];
        const std::int32_t g = PositionGroup(v, groups, generated);
        CheckedVector<long double>& row = store.Values[v];
        for (std::int32_t i = 1; i <= k; ++i) {
            const TRaschItem& it = s.Items[static_cast<std::size_t>(i - 1)];
            long double l = it.Sigma;
            if (g > 0)
                l += PositionEffect(s, s.Positions[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(i - 1)]);
            bool up = false;
            // Chooses who gets the upward shift: cases of negative ability, cases with odd
            // numbers, or a coin toss. The toss is repeated for each item and case and takes a
            // draw ahead of the response's own.
            switch (it.Mode) {
            case 1: up = ability < 0.0L; break;
            case 2: up = v % 2 == 1; break;
            case 3: up = RoundHalfEven(RandomUniform()) == 1.0L; break;
            default: break;
            }
            // The two sides end up Dif apart: a Dif of 0.6 moves the location by +0.3 or -0.3.
            if (it.Mode >= 1 && it.Mode <= 3) l += up ? it.Dif / 2.0L : -it.Dif / 2.0L;
            // The special form scales the location only. With ability 1, Delta 2 and l 0.5 it
            // gives 1 - 1 = 0, the usual form 2 x 0.5 = 1.
            const long double z = s.SpecialDiscrimination ? ability - it.Delta * l : it.Delta * (ability - l);
            const long double p = it.Gamma + (1.0L - it.Gamma) * Logistic(z);
            // A comparison with NaN is false and would quietly record a 0, so the run stops here,
            // before the record is touched.
            if (std::isnan(p)) RaiseInvalidOp();
            row[i] = RandomUniform() < p ? 1.0L : 0.0L;
        }
        row[k + 1] = ability;
        row[k + 2] = g;
    }
    if (s.Ability.Safety) SafetyPatterns(store, n, k);

    Commit(Data, std::move(store), SourceRasch, k + 2, k, n);
    // Clears rows that an earlier set with more items may have left; row 0 then takes the item
    // count.
    for (auto& r : Data.SimItemParams) r.Fill(MissingValue);
    Data.SimItemParams[0].Fill(k);
    for (std::int32_t i = 1; i <= k; ++i) {
        const TRaschItem& it = s.Items[static_cast<std::size_t>(i - 1)];
        Data.SimItemParams[i][0] = it.Sigma;
        Data.SimItemParams[i][1] = it.Delta;
        Data.SimItemParams[i][2] = it.Gamma;
        Data.SimItemParams[i][3] = it.Dif;
        Data.SimItemParams[i][4] = it.Mode;
    }
    if (s.PositionEffects) {
        // Row 0 holds the group count. The indexes swap below: the settings put group before item,
        // the record item before group.
        Data.SimItemPosition[0][0] = s.Groups;
        for (std::int32_t g = 1; g <= s.Groups; ++g)
            for (std::int32_t i = 1; i <= k; ++i)
                Data.SimItemPosition[i][g] = s.Positions[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(i - 1)];
    }
    StoreAbilities(Data, theta, n);
}

void SimulateGuttman(TRMData& Data, const TGuttmanSimSettings& s)
{
    const std::int32_t n = s.Cases;
    const auto k = static_cast<std::int32_t>(s.Items.size());
    if (k > MaxSimItems) RaiseRangeError();
    TStore store(n, k + 1);
    for (std::int32_t i = 1; i <= k; ++i) {
        const TGuttmanItem& it = s.Items[static_cast<std::size_t>(i - 1)];
        store.Name(i, ItemName("gutt", i),
                   "Sim GUTT/LDM:  Loc(Diff)=" + FormatExt(it.Location, 6, 2) + "  Guessing="
                       + FormatExt(it.Guessing, 6, 2) + "  Laziness=" + FormatExt(it.Laziness, 6, 2));
    }
    store.Name(k + 1, "Ksi", "True Ability Parameter");

    const std::vector<long double> theta = DrawAbilities(s.Ability, n, k);
    const std::int32_t generated = GeneratedCases(s.Ability, n);
    for (std::int32_t v = 1; v <= generated; ++v) {
        const long double ability = theta[static_cast<std::size_t>(v)];
        CheckedVector<long double>& row = store.Values[v];
        for (std::int32_t i = 1; i <= k; ++i) {
            const TGuttmanItem& it = s.Items[static_cast<std::size_t>(i - 1)];
            // Drawn once whichever branch follows. With Location 0.5, Guessing 0.1 and Laziness
            // 0.2, an ability of 0 answers 1 with chance 0.1 and an ability of 1 with chance 0.8.
            const long double u = RandomUniform();
            // Below the item a person answers 1 only by guessing, at or above it 0 only by laziness.
            if (it.Location > ability) row[i] = u < it.Guessing ? 1.0L : 0.0L;
            else row[i] = u < it.Laziness ? 0.0L : 1.0L;
        }
        row[k + 1] = ability;
    }
    if (s.Ability.Safety) SafetyPatterns(store, n, k);

    Commit(Data, std::move(store), SourceRasch, k + 1, k, n);
    for (auto& r : Data.SimItemParams) r.Fill(MissingValue);
    for (std::int32_t c = 0; c <= 2; ++c) Data.SimItemParams[0][c] = k;
    for (std::int32_t i = 1; i <= k; ++i) {
        const TGuttmanItem& it = s.Items[static_cast<std::size_t>(i - 1)];
        Data.SimItemParams[i][0] = it.Location;
        Data.SimItemParams[i][1] = it.Guessing;
        Data.SimItemParams[i][2] = it.Laziness;
    }
    StoreAbilities(Data, theta, n);
}

bool SizesSumToOne(const std::vector<std::vector<long double>>& Table)
{
    if (Table.empty()) return false;
    long double sum = 0.0L;
    for (const auto& row : Table) sum += row.at(0);
    // The tolerance is half a third decimal per class: three sizes of 0.333 sum to 0.999, and the
    // gap of 0.001 is within 0.0015.
    return std::fabs(sum - 1.0L) <= 0.0005L * static_cast<long double>(Table.size());
}

void SimulateClasses(TRMData& Data, const TLcaSimSettings& s)
{
    const std::int32_t n = s.Cases;
    const std::int32_t k = s.Items;
    const std::int32_t classes = s.Classes;
    if (k < 0 || k > MaxLcaItems || classes < 0 || classes > MaxLcaClasses
        || static_cast<std::int32_t>(s.Table.size()) != classes)
        RaiseRangeError();
    for (const auto& row : s.Table)
        if (static_cast<std::int32_t>(row.size()) != k + 1) RaiseRangeError();

    TStore store(n, k + 1);
    for (std::int32_t i = 1; i <= k; ++i) {
        std::string label = "Sim LCA " + IntText(i) + " (";
        for (const auto& row : s.Table) label += FormatExt(row[static_cast<std::size_t>(i)], 6, 3);
        store.Name(i, ItemName("lca", i), label + ")");
    }
    store.Name(k + 1, "GRP", "True latent group membership");

    std::vector<long double> upper(static_cast<std::size_t>(classes) + 1, 0.0L);
    for (std::int32_t g = 1; g <= classes; ++g)
        upper[static_cast<std::size_t>(g)] = upper[static_cast<std::size_t>(g - 1)] + s.Table[static_cast<std::size_t>(g - 1)][0];
    const bool lastTakesRest = SizesSumToOne(s.Table);

    std::vector<std::int32_t> drawn(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t v = 1; v <= n; ++v) {
        const long double r = RandomUniform();
        std::int32_t cls = 0;
        for (std::int32_t g = 1; g <= classes; ++g) {
            // Three sizes of 0.333 end at 0.999, and a draw of 0.9995 still goes to class 3
            // because lastTakesRest is set. When the sizes fall clearly short of 1, a draw past
            // the last bound keeps class 0.
            const bool inside = upper[static_cast<std::size_t>(g - 1)] < r
                                && (r < upper[static_cast<std::size_t>(g)] || (lastTakesRest && g == classes));
            if (inside) {
                cls = g;
                break;
            }
        }
        drawn[static_cast<std::size_t>(v)] = cls;
        CheckedVector<long double>& row = store.Values[v];
        for (std::int32_t i = 1; i <= k; ++i) {
            // A case without a class answers 0 throughout.
            const long double p = cls > 0 ? s.Table[static_cast<std::size_t>(cls - 1)][static_cast<std::size_t>(i)] : 0.0L;
            // The draw is made even for a case without a class, so the random sequence does not
            // depend on class membership.
            row[i] = p > RandomUniform() ? 1.0L : 0.0L;
        }
    }

    Commit(Data, std::move(store), SourceClasses, k, k, n);
    Data.LcaTrue.Items = k;
    Data.LcaTrue.Classes = classes;
    for (std::int32_t g = 1; g <= classes; ++g)
        for (std::int32_t r = 0; r <= k; ++r)
            Data.LcaTrue.Param[g][r] = s.Table[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(r)];
    Data.LcaTrueClassCount = classes;
    Data.LcaTrueClass.Fill(MissingInt);
    Data.LcaTrueClass[0] = n;
    for (std::int32_t v = 1; v <= n; ++v) Data.LcaTrueClass[v] = drawn[static_cast<std::size_t>(v)];
}

std::vector<long double> ProposeLocations(std::int32_t rule, std::int32_t k, long double range)
{
    if (k < 1 || k > MaxSimItems) RaiseRangeError();
    std::vector<long double> sigma(static_cast<std::size_t>(k), 0.0L);
    switch (rule) {
    case LocationsRandom: {
        // Range 3 gives 600 steps of a hundredth, about twice the range; the floor of 1 covers
        // tiny ranges.
        const std::int32_t m = std::max<std::int32_t>(1, RoundToInt32(range * 200.0L));
        TParamVector a{};
        a[0] = k;
        for (std::int32_t i = 1; i <= k; ++i) a[i] = RandomBelow(m);
        const long double mean = Mean(a);
        // Centring makes the locations sum to zero apart from rounding. Draws of 100 and 300
        // become -1 and +1; a lopsided set can reach beyond the range.
        for (std::int32_t i = 1; i <= k; ++i) sigma[static_cast<std::size_t>(i - 1)] = (a[i] - mean) / 100.0L;
        break;
    }
    case LocationsEquidistant:
        // The step is 2 x range / (k - 1), undefined for one item. Five items with range 2 land on
        // -2, -1, 0, 1 and 2.
        if (k < 2) RaiseZeroDivide();
        for (std::int32_t i = 1; i <= k; ++i)
            sigma[static_cast<std::size_t>(i - 1)] = -range + (i - 1) * 2.0L * range / (k - 1);
        break;
    case LocationsZero:
        break;
    default:
        RaiseRangeError();
    }
    return sigma;
}

std::int32_t ProposedPosition(std::int32_t group, std::int32_t item, std::int32_t k)
{
    if (k < 1) RaiseRangeError();
    // Group and item count from 1. With k = 4, group 2 puts items 1 to 4 at positions 2, 3, 4 and
    // 1.
    return (group + item - 2) % k + 1;
}

std::vector<std::vector<long double>> ProposeLcaTable(std::int32_t k, std::int32_t classes, bool allEqual)
{
    if (k < 0 || k > MaxLcaItems || classes < 1 || classes > MaxLcaClasses) RaiseRangeError();
    std::vector<std::vector<long double>> table(static_cast<std::size_t>(classes),
                                                std::vector<long double>(static_cast<std::size_t>(k) + 1, 0.5L));
    // Returns before any draw, so this proposal leaves the random sequence where it was.
    if (allEqual) {
        for (auto& row : table) row[0] = 1.0L / classes;
        return table;
    }
    const long double first = classes == 1 ? 1.0L : 0.2L + 0.6L * RandomUniform();
    table[0][0] = first;
    // Three classes with a first size of 0.4 get 0.4, 0.3 and 0.3. For one class the loop does not
    // run, so the divisor is never zero.
    for (std::int32_t g = 2; g <= classes; ++g) table[static_cast<std::size_t>(g - 1)][0] = (1.0L - first) / (classes - 1);
    for (auto& row : table)
        for (std::int32_t i = 1; i <= k; ++i) row[static_cast<std::size_t>(i)] = 0.2L + 0.6L * RandomUniform();
    return table;
}

std::string SimListEntry(std::int32_t model, const std::string& name, const std::string& label)
{
    switch (model) {
    case SimNone:
        return label.empty() ? name : name + "  (" + label + ")";
    case SimClasses:
        return name + " " + label;
    default:
        return name + "  " + label;
    }
}

}  // namespace kv
