/*
 * Estimates a logistic response model with location, discrimination and lower asymptote per item
 * and an ability per person, by alternating Fisher scoring. EstimateNPLM checks the settings,
 * fills in start values, leaves out items and persons without a finite estimate, and then repeats
 * passes: first abilities with the items held, then item parameters with the abilities held.
 * ItemStep and ThetaStep supply the sums and the bounds to the shared loop in Score, and both
 * obtain their probabilities from Probability. Estimates are stored in the record as soon as a
 * step succeeds, so later steps of the same pass already use them.
 */
#include "rm_nplm.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "rm_format.h"
#include "rm_listing.h"

namespace kv {

namespace {

// The scaling constant that brings the logistic close to the normal ogive.
constexpr long double Scale = 1.7L;

// A free parameter: the largest 64-bit integer, exactly representable in extended precision.
constexpr long double NoBound = static_cast<long double>(std::numeric_limits<std::int64_t>::max());

// P = gamma + (1 - gamma) * Logistic(1.7 * delta * (theta - beta)). For theta 1, beta 0, delta 1
// and gamma 0.2 the logistic part is about 0.846 and P about 0.876. A result that is not strictly
// between 0 and 1 is logged and returned as MissingValue, because the callers divide by p * (1 -
// p).
long double Probability(TLineBlock& log, long double theta, long double delta, long double beta, long double gamma)
{
    const long double p = CheckFinite(gamma + (1.0L - gamma) * Logistic(Scale * delta * (theta - beta)));
    const char* warning = nullptr;
    if (p < 0.0L)
        warning = " ** WARNING: p(+) < 0  bb=";
    else if (p == 0.0L)
        warning = " ** WARNING: p(+) = 0  bb=";
    else if (p == 1.0L)
        warning = " ** WARNING: p(+) = 1  bb=";
    else if (p > 1.0L)
        warning = " ** WARNING: p(+) > 1  bb=";
    if (warning == nullptr) return p;
    log.Add(warning + FormatExt(beta, 8, 3) + " dd=" + FormatExt(delta, 8, 3) + " gg=" + FormatExt(gamma, 8, 3));
    return MissingValue;
}

bool Usable(long double x) { return std::isfinite(x) && !IsMissing(x); }

// One parameter's Fisher scoring. Sums(value, s1, s2) adds the score and information of every
// term and returns false when a probability failed; Clamp(value) applies the bounds after an
// update and returns true when the iteration must end at once. On success the standard error
// of the last iteration is written to se; a run without any iteration leaves value and se.
template <class Sums, class Clamp>
bool Score(const TRMData& Data, TLineBlock& log, const char* stepName, const char* divisionLine, long double& value,
           long double& se, Sums sums, Clamp clamp)
{
    // Declared outside the loop because the standard error after it needs the information of the
    // last iteration. That sum was taken at the value before the final update.
    long double s2 = 0.0L;
    bool updated = false;
    for (std::int32_t t = 1; t <= Data.MaxIterations; ++t) {
        const long double old = value;
        long double s1 = 0.0L;
        s2 = 0.0L;
        // A false return can leave value at an intermediate iterate, so the callers have to
        // discard or restore it themselves.
        if (!sums(value, s1, s2)) return false;
        // The information is 0 when no answer contributed, or when every derivative was 0; there
        // is then no step to take.
        if (s2 == 0.0L) {
            log.Add(divisionLine + IntText(t) + ").");
            return false;
        }
        // Probabilities next to 0 or 1 can carry the sums beyond the extended range; such a step
        // has no usable result and must not feed an infinity into the next probability.
        const long double next = value + s1 / s2;
        if (!std::isfinite(next)) {
            log.Add(std::string(" ** WARNING: Overflow detected (") + stepName + ": iter " + IntText(t) + ").");
            return false;
        }
        value = next;
        updated = true;
        // The bounds are applied before the change is measured. With a bound of 4, a value at 4
        // that is pushed to 4.3 comes back to 4, counts as unchanged and ends the loop.
        if (clamp(value)) break;
        if (std::fabs(value - old) < Data.ConvergenceCriterion) break;
    }
    if (updated) {
        // The standard error is the inverse root of the information, capped at 99: information
        // 0.0001 would give 100 and is stored as 99. Using up MaxIterations also gets here and
        // counts as success.
        const long double e = 1.0L / std::sqrt(s2);
        se = e > 99.0L ? 99.0L : e;
    }
    return true;
}

// The numeric values index the four tables below and the columns of TFailMarks, so they have to
// change together.
enum class TItemParam { Beta = 0, Delta = 1, Gamma = 2 };

// Estimate and standard error of each item parameter, by TItemParam.
constexpr TItemVector TRMData::*ValueArray[] = {&TRMData::NplmBeta, &TRMData::NplmDelta, &TRMData::NplmGamma};
constexpr TItemVector TRMData::*SEArray[] = {&TRMData::NplmBetaSE, &TRMData::NplmDeltaSE, &TRMData::NplmGammaSE};
constexpr const char* StepName[] = {"calib_beta", "calib_delta", "calib_gamma"};
constexpr const char* DivisionLine[] = {" ** WARNING: Division by zero detected (calib_beta: iter ",
                                        " ** WARNING: Division by zero detected (calib_delta: iter ",
                                        "** WARNING: Division by zero detected (calib_gamma: iter "};

// Returns a reference into the record through a member pointer; assigning to the result changes
// the stored estimate.
long double& ItemValue(TRMData& Data, TItemParam p, std::int32_t j)
{
    return (Data.*ValueArray[static_cast<std::size_t>(p)])[j];
}

long double& ItemSE(TRMData& Data, TItemParam p, std::int32_t j)
{
    return (Data.*SEArray[static_cast<std::size_t>(p)])[j];
}

// dP / d(parameter) at probability p.
long double Derivative(TItemParam which, long double theta, long double delta, long double beta, long double gamma,
                       long double p)
{
    // The derivatives are written in terms of p: (p - gamma) / (1 - gamma) is the logistic part
    // and (1 - p) / (1 - gamma) its complement, so the exponential need not be evaluated again.
    // With p = 0.876, gamma = 0.2 and delta = 1 the beta derivative is about -0.178. gamma has to
    // be below 1.
    switch (which) {
    case TItemParam::Beta: return -Scale * delta * (1.0L - p) * (p - gamma) / (1.0L - gamma);
    case TItemParam::Delta: return Scale * (theta - beta) * (1.0L - p) * (p - gamma) / (1.0L - gamma);
    case TItemParam::Gamma: break;
    }
    return (1.0L - p) / (1.0L - gamma);
}

// Beta is limited on both sides of 0, while delta and gamma have a positive upper bound. A
// negative delta is reset to a small positive value, so that the next iteration starts again from
// a rising curve.
void ClampItemValue(TItemParam which, TLineBlock& log, long double& value, long double bound)
{
    switch (which) {
    case TItemParam::Beta:
        if (value > bound) value = bound;
        if (value < -bound) value = -bound;
        return;
    case TItemParam::Delta:
        if (value > bound) value = bound;
        if (value < 0.0L) {
            log.Add(" ** WARNING: Boundary value: delta=" + FormatExt(value, 12, 6));
            value = 0.001L;
        }
        return;
    case TItemParam::Gamma:
        if (value > 1.0L || value < 0.0L) log.Add(" ** WARNING: Invalid value for gamma: " + FormatExt(value, 12, 6));
        if (value == 1.0L || value == 0.0L)
            log.Add(" ** WARNING: Boundary value for gamma: " + FormatExt(value, 12, 6));
        // The user bound is applied last so that it wins: with a bound of 0.3, a step to 1.2
        // becomes 0.999 and then 0.3. An asymptote of 1 would make the divisor 1 - gamma zero.
        if (value >= 1.0L) value = 0.999L;
        if (value <= 0.0L) value = 0.001L;
        if (value > bound) value = bound;
        return;
    }
}

// Input of one item step. The vectors are held by reference and have to outlive it; the three
// parameters are copies, so changing the record during the step does not affect them. x[0] holds
// the number of observations, and the answers start at x[1].
struct TItemStepArgs {
    const TObsVector& x;
    const TObsVector& theta;
    long double delta;
    long double beta;
    long double gamma;
    long double bound;
};

// One item step over observations 1..N of a.x; value enters as the start and leaves as the estimate.
bool ItemStep(TRMData& Data, TLineBlock& log, TItemParam which, std::int32_t j, const TItemStepArgs& a,
              long double& value)
{
    const std::size_t w = static_cast<std::size_t>(which);
    auto sums = [&](long double current, long double& s1, long double& s2) {
        // Fresh copies on each call: the parameter being estimated is replaced by the current
        // iterate, the other two stay at their given values.
        long double delta = a.delta, beta = a.beta, gamma = a.gamma;
        (which == TItemParam::Beta ? beta : which == TItemParam::Delta ? delta : gamma) = current;
        const std::int32_t n = RoundToInt32(a.x[0]);
        for (std::int32_t v = 1; v <= n; ++v) {
            const long double x = a.x[v];
            // Missing answers add to neither sum. EstimateNPLM relies on this to leave persons out
            // by putting the marker in their place.
            if (IsMissing(x)) continue;
            const long double p = Probability(log, a.theta[v], delta, beta, gamma);
            if (p == MissingValue) return false;
            const long double q = 1.0L - p;
            const long double d = Derivative(which, a.theta[v], delta, beta, gamma, p);
            // Score and expected information of one answer. Take four answers at p = 0.5 with
            // delta 1 and gamma 0, three of them correct: d is -0.425 for beta, s1 is -1.7 and s2
            // is 2.89, so beta moves by about -0.59 and the item becomes easier.
            s1 += (x - p) * d / (p * q);
            s2 += d * d / (p * q);
        }
        return true;
    };
    // Returning false lets the iteration go on from the bound, so a later step can still move the
    // parameter back inside. ThetaStep ends at its bound instead.
    auto clamp = [&](long double& v) {
        ClampItemValue(which, log, v, a.bound);
        return false;
    };
    // The standard error goes straight into the record, whereas the estimate goes to the caller's
    // value.
    return Score(Data, log, StepName[w], DivisionLine[w], value, ItemSE(Data, which, j), sums, clamp);
}

// The ability is updated in the record itself; a failed step puts back the value it started from.
bool ThetaStep(TRMData& Data, TLineBlock& log, std::int32_t v, const TItemVector& x, long double bound)
{
    long double& theta = Data.NplmTheta[v];
    const long double start = theta;
    const std::int32_t k = Data.ItemCount;
    const bool ok = Score(
        Data, log, "calib_theta", "** WARNING: Division by zero detected (calib_theta: iter ", theta,
        Data.NplmThetaSE[v],
        [&](long double value, long double& s1, long double& s2) {
            // The item parameters are read from the record, so the ability reflects whatever the
            // item steps have stored so far. Items to be left out arrive as markers in x.
            for (std::int32_t i = 1; i <= k; ++i) {
                if (IsMissing(x[i])) continue;
                const long double d = Data.NplmDelta[i], b = Data.NplmBeta[i], g = Data.NplmGamma[i];
                const long double p = Probability(log, value, d, b, g);
                if (p == MissingValue) return false;
                const long double q = 1.0L - p;
                // dP/dtheta is dP/dbeta with the sign turned
                const long double deriv = -Derivative(TItemParam::Beta, value, d, b, g, p);
                s1 += (x[i] - p) * deriv / (p * q);
                s2 += deriv * deriv / (p * q);
            }
            return true;
        },
        [&](long double& value) {
            // An ability that reaches the bound stays there and ends the loop. This still counts
            // as success, and the standard error comes from the information of that same
            // iteration.
            if (value > bound) {
                value = bound;
                return true;
            }
            if (value < -bound) {
                value = -bound;
                return true;
            }
            return false;
        });
    if (!ok) theta = start;
    return ok;
}

long double PublicItemStep(TRMData& Data, TItemParam which, std::int32_t j, const TObsVector& x,
                           const TObsVector& theta, long double delta, long double beta, long double gamma,
                           long double bound)
{
    TLineBlock log(&LogOf(Data));
    const TItemStepArgs a{x, theta, delta, beta, gamma, bound};
    // The parameter being estimated starts from its own argument. The result is returned and not
    // stored in the record, but a successful step does overwrite the item's standard error there.
    long double value = which == TItemParam::Beta ? beta : which == TItemParam::Delta ? delta : gamma;
    return ItemStep(Data, log, which, j, a, value) ? value : MissingValue;
}

// ---- calibration -------------------------------------------------------------------------------

struct TSettings {
    // These defaults remain in force when the corresponding limit is negative. For delta, gamma
    // and theta a negative limit also switches estimation off, which leaves their bound unused;
    // beta has no such switch and is then estimated within 999.
    long double betaBound = 999.0L;
    long double deltaBound = 999.0L;
    long double gammaBound = 999.0L;
    long double thetaBound = 0.0L;
    bool deltaEstimated = false;
    bool gammaEstimated = false;
    bool thetaEstimated = false;
};

// A limit of 0 means unbounded, a positive one is taken as the bound, and a negative one leaves
// the default in place.
void SetBound(long double limit, long double& bound)
{
    if (limit == 0.0L)
        bound = NoBound;
    else if (limit > 0.0L)
        bound = limit;
}

TSettings ReadSettings(const TRMData& Data)
{
    TSettings s;
    SetBound(Data.NplmBetaLimit, s.betaBound);
    SetBound(Data.NplmDeltaLimit, s.deltaBound);
    SetBound(Data.NplmGammaLimit, s.gammaBound);
    SetBound(Data.NplmThetaLimit, s.thetaBound);
    // There are two ways to hold delta or gamma: the fixed flag puts one constant on all items,
    // while a negative limit keeps the values already in the arrays. Both skip the estimation
    // step.
    s.deltaEstimated = !Data.NplmDeltaFixed && Data.NplmDeltaLimit >= 0.0L;
    s.gammaEstimated = !Data.NplmGammaFixed && Data.NplmGammaLimit >= 0.0L;
    s.thetaEstimated = Data.NplmThetaLimit >= 0.0L;
    return s;
}

// Zero is allowed and means no guessing; 1 is excluded because 1 - gamma is a divisor in
// Derivative.
bool IsAsymptote(long double g) { return Usable(g) && g >= 0.0L && g < 1.0L; }

// A parameter held at its values must hold usable ones: a marker or a lower asymptote outside
// [0, 1) would only produce failed probabilities. Returns the name of the first one that fails.
const char* InvalidHeldValue(const TRMData& Data, const TSettings& s)
{
    const std::int32_t k = Data.ItemCount;
    if (Data.NplmDeltaFixed && !Usable(Data.NplmDeltaConstant)) return "delta";
    if (Data.NplmGammaFixed && !IsAsymptote(Data.NplmGammaConstant)) return "gamma";
    for (std::int32_t i = 1; i <= k; ++i) {
        // This case is a parameter held by a negative limit, where each item's stored value has to
        // be usable. Estimated parameters are not checked, since SetStartValues replaces unusable
        // starts.
        if (!Data.NplmDeltaFixed && !s.deltaEstimated && !Usable(Data.NplmDelta[i])) return "delta";
        if (!Data.NplmGammaFixed && !s.gammaEstimated && !IsAsymptote(Data.NplmGamma[i])) return "gamma";
    }
    if (!s.thetaEstimated)
        for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
            if (!Usable(Data.NplmTheta[v])) return "theta";
    return nullptr;
}

// Constants into the arrays; estimated parameters without a usable start begin at the neutral
// values of the model (location and ability 0, discrimination 1, no guessing).
void SetStartValues(TRMData& Data, const TSettings& s)
{
    for (std::int32_t i = 1; i <= Data.ItemCount; ++i) {
        // A usable value is kept as the start, so a repeated run continues from the previous
        // estimates, and starts written by the two functions at the end take effect.
        if (!Usable(Data.NplmBeta[i])) Data.NplmBeta[i] = 0.0L;
        if (Data.NplmDeltaFixed)
            Data.NplmDelta[i] = Data.NplmDeltaConstant;
        else if (s.deltaEstimated && !Usable(Data.NplmDelta[i]))
            Data.NplmDelta[i] = 1.0L;
        if (Data.NplmGammaFixed)
            Data.NplmGamma[i] = Data.NplmGammaConstant;
        else if (s.gammaEstimated && !IsAsymptote(Data.NplmGamma[i]))
            Data.NplmGamma[i] = 0.0L;
    }
    if (s.thetaEstimated)
        for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
            if (!Usable(Data.NplmTheta[v])) Data.NplmTheta[v] = 0.0L;
}

// Marks for items and persons left out of the estimation. Flags are only ever switched on, and
// each counter equals the number of flags set in its array.
struct TExclusions {
    CheckedArray<bool, 0, 50> item{};
    CheckedArray<bool, 0, 5000> person{};
    std::int32_t items = 0;
    std::int32_t persons = 0;
};

// True when the answers still taking part (a marker for one that does not) are all 0 or all 1.
template <class Answer>
bool NoVariation(std::int32_t count, Answer answer)
{
    long double sum = 0.0L, used = 0.0L;
    for (std::int32_t m = 1; m <= count; ++m) {
        const long double x = answer(m);
        if (IsMissing(x)) continue;
        sum += x;
        used += 1.0L;
    }
    // With no answers left both sums are 0 and the result is true, so an item or person without
    // data is left out too. Answers 1, missing, 1 give sum 2 and used 2, which is also extreme.
    return sum <= 0.0L || sum >= used;
}

// Items answered all 0 or all 1 have no finite location, and, when abilities are estimated,
// persons with none or all of the remaining items solved have no finite ability. Leaving one
// out can make another extreme, so the two are pruned until nothing changes.
void FindExtremes(const TRMData& Data, bool thetaEstimated, TExclusions& out)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    bool changed = true;
    // Suppose one item is solved only by a person who solved everything. Leaving out that person
    // turns the item into all 0, and the next round removes it. Each round but the last marks at
    // least one item or person, so the loop ends.
    while (changed) {
        changed = false;
        for (std::int32_t j = 1; j <= k; ++j) {
            // Testing the mark first keeps an item already left out from being counted twice.
            if (out.item[j] ||
                !NoVariation(n, [&](std::int32_t v) { return out.person[v] ? MissingValue : Data.Data[v][j]; }))
                continue;
            out.item[j] = true;
            ++out.items;
            changed = true;
        }
        // With held abilities no person is dropped, so a second look at the items would find
        // nothing new.
        if (!thetaEstimated) break;
        for (std::int32_t v = 1; v <= n; ++v) {
            if (out.person[v] ||
                !NoVariation(k, [&](std::int32_t j) { return out.item[j] ? MissingValue : Data.Data[v][j]; }))
                continue;
            out.person[v] = true;
            ++out.persons;
            changed = true;
        }
    }
}

// The item steps of the six order codes; any other code runs none.
const char* OrderOf(std::int32_t code)
{
    // Each letter stands for one step: B for beta, D for delta, G for gamma. With an empty order
    // no item parameter can change, so the main loop ends after its first pass.
    switch (code) {
    case 1: return "BDG";
    case 2: return "BGD";
    case 3: return "DBG";
    case 4: return "DGB";
    case 5: return "GBD";
    case 6: return "GDB";
    default: return "";
    }
}

using TFailMarks = CheckedArray<CheckedArray<bool, 0, 2>, 0, 50>;

const char* const TableRule = "            ---------- ---------- ---------- ---------- ---------- ---------- ----------";

void ListItemTable(TRMData& Data, TLineBlock& listing, const TSettings& s, const TExclusions& ex,
                   const TFailMarks& failed)
{
    listing.Add("");
    listing.Add("");
    listing.Add("                  Item       Beta       S.E.      Delta       S.E.      Gamma       S.E.");
    listing.Add(TableRule);
    for (std::int32_t j = 1; j <= Data.ItemCount; ++j) {
        // An item left out or a parameter whose last step failed has no estimate to show; the
        // record keeps a finite value so that the abilities and later listings stay computable.
        auto shown = [&](TItemParam p, bool estimated) {
            // A held parameter is still shown for an item left out, because its value was given
            // and not estimated. Standard errors need no such test: they are reset before the
            // passes and cleared when an item step fails.
            const bool none = (estimated && ex.item[j]) || failed[j][static_cast<std::int64_t>(p)];
            return none ? MissingValue : ItemValue(Data, p, j);
        };
        listing.Add(JoinFields({"            ", FormatInt(10, j), FormatExt(shown(TItemParam::Beta, true), 11, 3),
                                FormatExt(Data.NplmBetaSE[j], 11, 3),
                                FormatExt(shown(TItemParam::Delta, s.deltaEstimated), 11, 3),
                                FormatExt(Data.NplmDeltaSE[j], 11, 3),
                                FormatExt(shown(TItemParam::Gamma, s.gammaEstimated), 11, 3)}) +
                    FormatExt(Data.NplmGammaSE[j], 11, 3));
    }
    listing.Add(TableRule);
    listing.Add("");
}

}  // namespace

long double NplmProbability(TRMData& Data, long double Theta, long double Delta, long double Beta, long double Gamma)
{
    TLineBlock log(&LogOf(Data));
    return Probability(log, Theta, Delta, Beta, Gamma);
}

// Item selects where the standard error is stored; answers, abilities and parameters all come from
// the arguments. This holds for the delta and gamma versions as well.
long double calib_beta(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                       long double Delta, long double Beta, long double Gamma, long double Bound)
{
    return PublicItemStep(Data, TItemParam::Beta, Item, Responses, Abilities, Delta, Beta, Gamma, Bound);
}

long double calib_delta(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                        long double Delta, long double Beta, long double Gamma, long double Bound)
{
    return PublicItemStep(Data, TItemParam::Delta, Item, Responses, Abilities, Delta, Beta, Gamma, Bound);
}

long double calib_gamma(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                        long double Delta, long double Beta, long double Gamma, long double Bound)
{
    return PublicItemStep(Data, TItemParam::Gamma, Item, Responses, Abilities, Delta, Beta, Gamma, Bound);
}

// Unlike the item versions, this one starts from the ability stored for Person and writes the
// estimate back there. After a failed step the old ability is back in the record, and the log
// tells why.
void calib_theta(TRMData& Data, std::int32_t Person, const TItemVector& Responses, long double Bound)
{
    TLineBlock log(&LogOf(Data));
    ThetaStep(Data, log, Person, Responses, Bound);
}

void EstimateNPLM(TRMData& Data)
{
    ITextPane& listingPane = ListingOf(Data);
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;

    TLineBlock listing(&listingPane);
    listing.Add("");
    listing.Add(" > nPLM - n-Parametric Logistic Model (Birnbaum, 1968)");
    listing.Add("");
    if (k == 0) listing.Add("  * * * Error: No variables in dataset (nPLM)");
    if (n == 0) listing.Add("  * * * Error: No observations in dataset (nPLM)");
    if (k == 0 || n == 0) return;

    const TSettings s = ReadSettings(Data);
    // Checked before SetStartValues, so a rejected run leaves the parameter arrays as they were.
    if (const char* name = InvalidHeldValue(Data, s)) {
        listing.Add(std::string("  * * * Error: Invalid constant or start value for ") + name + " (nPLM)");
        Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
        return;
    }
    SetStartValues(Data, s);

    // Standard errors are written only by successful steps: none may survive from an earlier run.
    for (std::int32_t i = 1; i <= k; ++i) {
        Data.NplmBetaSE[i] = MissingValue;
        Data.NplmDeltaSE[i] = MissingValue;
        Data.NplmGammaSE[i] = MissingValue;
    }
    for (std::int32_t v = 1; v <= n; ++v) Data.NplmThetaSE[v] = MissingValue;

    auto ex = std::make_unique<TExclusions>();
    // The exclusions are determined once from the data and stay fixed for all passes.
    FindExtremes(Data, s.thetaEstimated, *ex);
    if (ex->items > 0 || ex->persons > 0)
        listing.Add("   * NOTE: Not estimated: " + IntText(ex->items) + " items answered all 0 or all 1, " +
                    IntText(ex->persons) + " persons answering the other items all 0 or all 1");

    TLineBlock log(&LogOf(Data));
    auto itemVector = std::make_unique<TObsVector>();
    TItemVector personVector{};
    // Each attempted step overwrites its mark, so after the loop the marks describe the last
    // attempt and not earlier failures that were overcome.
    TFailMarks failed{};
    CheckedArray<bool, 0, 5000> thetaFailed{};
    const std::string order = OrderOf(Data.NplmOrder);

    std::int32_t t = 0;
    bool converged = false;
    for (t = 1; t <= Data.MaxIterations; ++t) {
        std::int32_t failures = 0;
        if (s.thetaEstimated) {
            for (std::int32_t v = 1; v <= n; ++v) {
                // Persons left out keep their start ability, and their answers are hidden from the
                // item steps below.
                if (ex->person[v]) continue;
                for (std::int32_t i = 1; i <= k; ++i)
                    personVector[i] = ex->item[i] ? MissingValue : Data.Data[v][i];
                thetaFailed[v] = !ThetaStep(Data, log, v, personVector, s.thetaBound);
                if (thetaFailed[v]) ++failures;
            }
        }

        // Counts item parameters, not items, that moved by more than the criterion in this pass.
        // Changes in the abilities are not counted.
        std::int32_t ndif = 0;
        for (std::int32_t j = 1; j <= k; ++j) {
            if (!ex->item[j]) {
                (*itemVector)[0] = n;
                // ItemStep reads the number of observations from slot 0, so the answers have to
                // begin at slot 1.
                for (std::int32_t v = 1; v <= n; ++v)
                    (*itemVector)[v] = ex->person[v] ? MissingValue : Data.Data[v][j];
                for (const char c : order) {
                    const TItemParam p = c == 'B' ? TItemParam::Beta : c == 'D' ? TItemParam::Delta : TItemParam::Gamma;
                    if ((p == TItemParam::Delta && !s.deltaEstimated) || (p == TItemParam::Gamma && !s.gammaEstimated))
                        continue;
                    const long double bound = p == TItemParam::Beta    ? s.betaBound
                                              : p == TItemParam::Delta ? s.deltaBound
                                                                       : s.gammaBound;
                    // Built anew for each letter so that a step sees what the previous one stored:
                    // in the order BDG, the delta step already uses the new beta.
                    const TItemStepArgs a{*itemVector, Data.NplmTheta, Data.NplmDelta[j], Data.NplmBeta[j],
                                          Data.NplmGamma[j], bound};
                    long double& stored = ItemValue(Data, p, j);
                    const long double old = stored;
                    // The step works on a copy, so an iterate from a failed run does not reach the
                    // record.
                    long double value = old;
                    const bool ok = ItemStep(Data, log, p, j, a, value);
                    failed[j][static_cast<std::int64_t>(p)] = !ok;
                    if (!ok) {
                        // The old value stays: the marker would poison every later probability.
                        ItemSE(Data, p, j) = MissingValue;
                        ++failures;
                        continue;
                    }
                    stored = value;
                    // Compares the values before and after the whole step, not the last inner
                    // iteration. A parameter is settled when a complete step started from the
                    // latest abilities hardly moves it.
                    if (std::fabs(value - old) > Data.ConvergenceCriterion) ++ndif;
                }
            }
            if (Data.NplmPrintIterations)
                listing.Add(JoinFields({"   Iter " + FormatInt(5, t) + ", Item " + FormatInt(5, j) + ":  ",
                                        FormatExt(Data.NplmDelta[j], 10, 4), FormatExt(Data.NplmBeta[j], 10, 4),
                                        FormatExt(Data.NplmGamma[j], 10, 4)}) +
                            "   ndif=" + IntText(ndif));
        }

        // Failed steps leave their values unchanged and do not raise ndif, so a pass in which the
        // other parameters settled ends the loop even with failures; the message then says stopped
        // instead of converged.
        if (ndif == 0) {
            if (failures == 0) {
                listing.Add("   Procedure converged after " + IntText(t) + " Iterations");
            } else {
                listing.Add("   Procedure stopped after " + IntText(t) + " Iterations: " + IntText(failures) +
                            " estimation steps failed in the last iteration (see log)");
            }
            converged = true;
            break;
        }
        if (Data.NplmPrintIterations) listing.Add("");
    }
    if (!converged)
        listing.Add("   Procedure did not converge within " + IntText(Data.MaxIterations) + " Iterations");

    // With MaxIterations = 0 no step has run, and the table shows the start values without
    // standard errors.
    ListItemTable(Data, listing, s, *ex, failed);

    // Failures are counted once per item and once for all persons, not once per step.
    std::int32_t failedPersons = 0;
    for (std::int32_t v = 1; v <= n; ++v)
        if (thetaFailed[v]) ++failedPersons;
    bool warned = false;
    for (std::int32_t j = 1; j <= k; ++j) {
        if (!failed[j][0] && !failed[j][1] && !failed[j][2]) continue;
        listing.Add("  ** WARNING: Estimation failed for item " + IntText(j) + " (see log)");
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
        warned = true;
    }
    if (failedPersons > 0) {
        listing.Add("  ** WARNING: Ability estimation failed for " + IntText(failedPersons) + " persons (see log)");
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
        warned = true;
    }
    if (warned) listing.Add("");
}

// Gives each person a start ability that depends on the raw score alone. It has to run before
// EstimateNPLM, which keeps usable starts.
void NplmThetaStartFromCml(TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    const bool cml = Data.CmlOk[0];
    // Scores without a usable estimate take the logit of the score with half a point added to
    // each side, which is finite for 0 and k as well.
    auto fallback = [k](std::int32_t r) {
        // With k = 10 a score of 5 gives 0, and a score of 0 gives ln(0.5 / 10.5), about -3.04.
        return std::log((r + 0.5L) / (k - r + 0.5L));
    };
    auto estimate = [&](std::int32_t r) {
        // The range test comes before the array access: estimates are read for scores 1 to k - 1
        // alone, and an unusable one falls back to the logit.
        const long double x = (cml && r > 0 && r < k) ? Data.CmlKsi[r][0] : MissingValue;
        return Usable(x) ? x : fallback(r);
    };
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v) {
        const std::int32_t r = Data.RawScore[v][0];
        long double x = estimate(r);
        // Scores 0 and k lie one logit beyond the nearest estimated score.
        if (cml && k > 1 && r == 0 && Usable(Data.CmlKsi[1][0])) x = Data.CmlKsi[1][0] - 1.0L;
        // An estimate of 2.4 for score k - 1 gives 3.4 for score k. If that neighbour is unusable,
        // the fallback already in x stays. The test k > 1 is needed because a single item has no
        // score between 0 and k.
        if (cml && k > 1 && r == k && Usable(Data.CmlKsi[k - 1][0])) x = Data.CmlKsi[k - 1][0] + 1.0L;
        Data.NplmTheta[v] = x;
    }
}

void NplmBetaStartFromCml(TRMData& Data)
{
    const bool cml = Data.CmlOk[0];
    for (std::int32_t i = 1; i <= Data.ItemCount; ++i) {
        // Without a usable CML difficulty the item starts at 0, the same neutral value
        // SetStartValues would choose.
        const long double x = cml ? Data.CmlSigma[i][0] : MissingValue;
        Data.NplmBeta[i] = Usable(x) ? x : 0.0L;
    }
}

}  // namespace kv
