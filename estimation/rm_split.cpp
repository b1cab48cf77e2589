/*
 * Writes group codes for the rows of the analysed matrix into Data.GroupCode, which divides the
 * observations for a likelihood-ratio test. SplitForLRT looks at the mode and hands over to the
 * row loop of that rule; a mode that is no named constant is taken as a column number and must lie
 * beyond the items. The score rule reads InGroup and RawScore, so these must be filled beforehand,
 * and the random rule advances the generator's state.
 */
#include "rm_split.h"

#include "kv_random.h"
#include "rm_format.h"

namespace kv {

namespace {

void SplitRowsByScore(TRMData& Data, bool Strict, long double Cut, std::int32_t& Count1, std::int32_t& Count2)
{
    Count1 = 0;
    Count2 = 0;
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v) {
        // A row outside InGroup is neither counted nor written, so it keeps the group code it had
        // before the call.
        if (!Data.InGroup[v]) continue;
        const long double s = Data.RawScore[v][0];
        const bool upper = Strict ? s > Cut : s >= Cut;
        Data.GroupCode[v] = upper ? 2 : 1;
        if (upper)
            Count2 = AddInt32(Count2, 1);
        else
            Count1 = AddInt32(Count1, 1);
    }
}

void SplitRowsAtRandom(TRMData& Data)
{
    // Adding 0.5 and truncating turns a draw of 0.3 into 0 and a draw of 0.7 into 1, which become
    // the codes 1 and 2.
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        Data.GroupCode[v] = TruncToInt32(RandomUniform() + 0.5L) + 1;
}

void SplitRowsByTrueAbility(TRMData& Data)
{
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        Data.GroupCode[v] = Data.SimTrueAbility[v] >= 0.0L ? 2 : 1;
}

void SplitRowsByCriterion(TRMData& Data, std::int32_t c, std::int32_t& Count1, std::int32_t& Count2,
                          long double& Value1, long double& Value2)
{
    const std::int32_t n = Data.ObservationCount;
    for (std::int32_t v = 1; v <= n; ++v) Data.GroupCode[v] = 0;
    Count1 = 0;
    Count2 = 0;
    // Stops here because the fallback below reads row n; the counts are 0 and both values stay as
    // the caller passed them.
    if (n == 0) return;

    auto present = [](long double x) { return x > MissingValue; };
    Value1 = Data.Data[n][c];
    for (std::int32_t v = 1; v <= n; ++v)
        if (present(Data.Data[v][c])) {
            Value1 = Data.Data[v][c];
            break;
        }
    // Without a second present value the missing rows would make up group 2 and be tested against
    // the present ones; the equal values let the caller refuse the test instead.
    Value2 = Value1;
    bool second = false;
    for (std::int32_t v = 1; v <= n && !second; ++v) {
        const long double x = Data.Data[v][c];
        if (present(x) && x != Value1) {
            Value2 = x;
            second = true;
        }
    }
    if (!second)
        ListingOf(Data).Append("       * NOTE: Criterion " + Data.ItemNames[c] + " has fewer than two valid values.");

    for (std::int32_t v = 1; v <= n; ++v) {
        const long double x = Data.Data[v][c];
        if (x == Value1) {
            Count1 = AddInt32(Count1, 1);
            Data.GroupCode[v] = 1;
        }
        // A separate test and not an else: when Value2 equals Value1, a matching row raises both
        // counts and ends with code 2.
        if (x == Value2) {
            Count2 = AddInt32(Count2, 1);
            Data.GroupCode[v] = 2;
        }
    }
}

}  // namespace

void SplitForLRT(TRMData& Data, TSplitMode Mode, bool Strict, long double Cut, std::int32_t& Count1,
                 std::int32_t& Count2, long double& Value1, long double& Value2)
{
    switch (Mode) {
    case SplitByScore:
        SplitRowsByScore(Data, Strict, Cut, Count1, Count2);
        return;
    case SplitNone:
        for (std::int32_t v = 1; v <= Data.ObservationCount; ++v) Data.GroupCode[v] = 0;
        return;
    case SplitRandom:
        SplitRowsAtRandom(Data);
        return;
    case SplitPreset:
    case SplitPresetAlias:
        return;
    case SplitByTrueAbility:
        SplitRowsByTrueAbility(Data);
        return;
    default:
        break;
    }
    // Mode is now either below -5 or above 0. With 10 items, 1 to 10 are refused and 11 is the
    // first criterion column.
    if (Mode < SplitByTrueAbility || Mode <= Data.ItemCount) {
        ListingOf(Data).Append(" *** Internal ERROR: split by item " + IntText(Mode) + " requested. ");
        Data.InternalErrorCount = AddInt32(Data.InternalErrorCount, 1);
        return;
    }
    SplitRowsByCriterion(Data, Mode, Count1, Count2, Value1, Value2);
}

}  // namespace kv
