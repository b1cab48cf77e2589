/*
 * Pins down what ClearAnalysisResults does to a TRMData record, table by table, and which index
 * ranges the record's arrays enforce. Scribble first fills a record with a recognisable old value,
 * the reset runs, and the entries of kResetCases then walk their tables and compare each cell with
 * either the reset value or the old one. Cells that must be kept are thus tested as firmly as
 * cells that must be cleared. The fixture does this once and shares the result among tests that
 * only read it; the remaining tests build their own record or use the process-wide one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "kv_text.h"
#include "record_fixture.h"
#include "rm_record.h"

using namespace kv;

namespace {

// What an earlier run leaves behind in every table.
constexpr long double kOld = 7.0L;

// True when the elements of A are themselves checked arrays, recognised by their own `items`
// member. This is what ends the recursion of FillAll at the scalar level.
template <class A>
constexpr bool IsNested = requires(A a) { a.items[0].items; };

// Writes v into every element of a (nested) checked array.
template <class A, class V>
void FillAll(A& a, V v)
{
    // The cast to the element type lets one long double constant serve integer, floating and flag
    // tables alike; 7.0 becomes true in a flag table. Iterating over the elements instead of
    // indexing them reaches every slot, whatever lower bound the array has, so slots outside the
    // cleared range are filled too.
    for (auto& e : a) {
        if constexpr (IsNested<A>) FillAll(e, v);
        else e = static_cast<typename A::value_type>(v);
    }
}

// An index interval with both ends included. A range with lo above hi contains nothing, which is
// how a table that must be left alone is described.
struct Range {
    std::int64_t lo, hi;
    bool Has(std::int64_t i) const { return i >= lo && i <= hi; }
};

// Every element of a 1-dimensional array: `inside` within r, `outside` elsewhere. Gives the
// first offending index as text, or an empty text.
template <class A>
std::string Check1(const A& a, Range r, long double inside, long double outside)
{
    // The loop follows the bounds of the array and not those of r, so slots beside the cleared
    // range are verified as well. PersonFit with {1, 5000}, for example, must hold M in those
    // slots and kOld in whatever other slots the array has.
    for (std::int64_t i = A::Low; i <= A::High; ++i) {
        const long double want = r.Has(i) ? inside : outside;
        // Exact comparison is right here: the values were stored as constants and never computed,
        // so no rounding can have crept in.
        if (static_cast<long double>(a[i]) != want) return "[" + std::to_string(i) + "]";
    }
    // The empty text means that all slots matched; the callers compare against it, so a failure
    // prints the offending index.
    return "";
}

// The two-dimensional form of Check1. A cell counts as inside only if both its row and its column
// are in range: with rows {1, 5000} and columns {1, 70}, cell [0][70] must still hold the old
// value. One empty range is therefore enough to demand that the whole table is untouched.
template <class A>
std::string Check2(const A& a, Range rows, Range cols, long double inside, long double outside)
{
    using Row = typename A::value_type;
    for (std::int64_t i = A::Low; i <= A::High; ++i) {
        for (std::int64_t j = Row::Low; j <= Row::High; ++j) {
            const long double want = rows.Has(i) && cols.Has(j) ? inside : outside;
            if (static_cast<long double>(a[i][j]) != want)
                return "[" + std::to_string(i) + "][" + std::to_string(j) + "]";
        }
    }
    return "";
}

// Used only as a filter, never as loop bounds, so being far wider than the tables checked with it
// does no harm.
constexpr Range kAll{-1000000, 1000000};
constexpr Range kNone{1, 0};
using kv::testing::M;
// The integer marker as long double, the type in which Check1 and Check2 take their expected
// values.
constexpr long double MI = MissingInt;

// Fills every table of the record as a finished run would leave it: numbers kOld, flags the
// opposite of what the reset writes.
void Scribble(TRMData& d)
{
    FillAll(d.RawData, kOld);
    FillAll(d.Data, kOld);
    FillAll(d.SavedData, kOld);
    for (auto& s : d.LrtSnapshots) FillAll(s.Tables, kOld);
    FillAll(d.ItemTotal, kOld);
    FillAll(d.ItemProportion, kOld);
    FillAll(d.RawScore, kOld);
    // Flag tables need the opposite of their reset value, since a flag already in its final state
    // would hide a reset that skips it: Excluded must come back true and InGroup false.
    d.Excluded.Fill(false);
    d.InGroup.Fill(true);
    FillAll(d.PairSigma, kOld);
    FillAll(d.PairCorrSigma, kOld);
    FillAll(d.Uml1Sigma, kOld);
    FillAll(d.Uml2Sigma, kOld);
    FillAll(d.MinchiSigma, kOld);
    FillAll(d.ProxSigma, kOld);
    FillAll(d.ProxSigmaSE, kOld);
    FillAll(d.ProxDisc, kOld);
    FillAll(d.CmlSigma, kOld);
    FillAll(d.CmlSigmaSE, kOld);
    FillAll(d.CmlEps, kOld);
    FillAll(d.PairKsi, kOld);
    FillAll(d.PairCorrKsi, kOld);
    FillAll(d.Uml1Ksi, kOld);
    FillAll(d.Uml2Ksi, kOld);
    FillAll(d.MinchiKsi, kOld);
    FillAll(d.ProxKsi, kOld);
    FillAll(d.ProxKsiSE, kOld);
    FillAll(d.CmlKsi, kOld);
    FillAll(d.CmlKsiSE, kOld);
    FillAll(d.WleKsi, kOld);
    FillAll(d.InformationMatrix, kOld);
    FillAll(d.CmlItemInformation, kOld);
    FillAll(d.CmlTestInformation, kOld);
    FillAll(d.CmlLogLikByGroup, kOld);
    FillAll(d.ScoreItemCount, kOld);
    FillAll(d.ScoreItemProportion, kOld);
    FillAll(d.PersonFit, kOld);
    FillAll(d.InfoCriteria, kOld);
    FillAll(d.GroupCode, kOld);
    FillAll(d.ScoreFrequency, kOld);
    FillAll(d.ScoreProportion, kOld);
    FillAll(d.ScoreCumulative, kOld);
    FillAll(d.Patterns, kOld);
    FillAll(d.LrtItemZ, kOld);
    FillAll(d.NplmBeta, kOld);
    FillAll(d.NplmTheta, kOld);
    FillAll(d.SimItemParams, kOld);
    FillAll(d.SimTrueAbility, kOld);
    // One solution out of the array stands for the rest; kResetCases looks at the same index 3, so
    // the two must be changed together. The same holds for BootLrtH1[10] below.
    FillAll(d.LcaSolutions[3].Param, kOld);
    FillAll(d.LcaTrue.Posterior, kOld);
    FillAll(d.BootLrtH1[10], kOld);
    FillAll(d.BootLrtH0, kOld);
    FillAll(d.McChiSquare, kOld);
    FillAll(d.CttCorrelation, kOld);
    FillAll(d.RecodeToZero, kOld);
    // Unlike the flags above, these are expected to survive, so true here is the value the CmlOk
    // case looks for afterwards.
    FillAll(d.CmlOk, true);
    FillAll(d.Gamma.GX, kOld);
    d.PatternsValid = true;
    d.PairCorrectionApplied = true;
    d.PatternCount = 7;
    d.ErrorCount = 7;
    d.WarningCount = 7;
    d.InternalErrorCount = 7;
    d.ItemCount = 7;
    d.CaseCount = 7;
    d.ObservationCount = 7;
    d.DataSource = 2;
    d.RunCount = 7;
    d.DataFileName = "old.dat";
    d.ItemNames[70] = "v70";
    // Three rows of two values, so that a reset which emptied or resized the data store would show
    // in the size as well as in the contents.
    d.DataValues = CheckedVector<CheckedVector<long double>>(3, CheckedVector<long double>(2, kOld));
    d.VariableNames = CheckedVector<std::string>{"", "a"};
}

// One table of the record with its expected state. The check returns the first wrong index as
// text, or an empty text; the field name only labels the failure.
struct ResetCase {
    const char* field;
    std::function<std::string(const TRMData&)> check;
};

// What the reset leaves in each table; an entry outside the cleared range keeps kOld.
const ResetCase kResetCases[] = {
    {"RawData", [](const TRMData& d) { return Check2(d.RawData, {1, 5000}, {1, 70}, M, kOld); }},
    {"Data", [](const TRMData& d) { return Check2(d.Data, {1, 5000}, {1, 70}, M, kOld); }},
    {"SavedData", [](const TRMData& d) { return Check2(d.SavedData, kNone, kNone, M, kOld); }},
    {"LrtSnapshots",
     [](const TRMData& d) {
         // Covers snapshots -1 to 100 and tables 0 to 7, although only tables 0 to 6 of snapshots
         // 1 to 100 are cleared, and of those only rows 1 to 50. Snapshots -1 and 0 and table 7 of
         // every snapshot must keep the old value.
         for (std::int64_t n = -1; n <= 100; ++n) {
             for (std::int64_t t = 0; t <= 7; ++t) {
                 const bool cleared = n >= 1 && t <= 6;
                 // Passing kNone for the rows alone turns the check into "nothing cleared",
                 // because a cell needs both indexes in range.
                 const std::string bad =
                     Check2(d.LrtSnapshots[n].Tables[t], cleared ? Range{1, 50} : kNone, kAll, M, kOld);
                 // Puts the snapshot and table number before the cell index, so a failure reads
                 // like "[4].Tables[2][1][0]".
                 if (!bad.empty()) return "[" + std::to_string(n) + "].Tables[" + std::to_string(t) + "]" + bad;
             }
         }
         // Spelled as std::string because both return statements of the lambda must have the same
         // type for its return type to be deduced.
         return std::string();
     }},
    {"ItemTotal", [](const TRMData& d) { return Check2(d.ItemTotal, kAll, kAll, 0, kOld); }},
    {"ItemProportion", [](const TRMData& d) { return Check2(d.ItemProportion, kAll, kAll, 0, kOld); }},
    {"RawScore", [](const TRMData& d) { return Check2(d.RawScore, kAll, kAll, 0, kOld); }},
    {"Excluded", [](const TRMData& d) { return Check1(d.Excluded, kAll, 1, 0); }},
    {"InGroup", [](const TRMData& d) { return Check1(d.InGroup, kAll, 0, 1); }},
    {"PairSigma", [](const TRMData& d) { return Check1(d.PairSigma, kAll, M, kOld); }},
    {"PairCorrSigma", [](const TRMData& d) { return Check1(d.PairCorrSigma, kAll, M, kOld); }},
    {"Uml1Sigma", [](const TRMData& d) { return Check1(d.Uml1Sigma, kAll, M, kOld); }},
    {"Uml2Sigma", [](const TRMData& d) { return Check1(d.Uml2Sigma, kAll, M, kOld); }},
    {"MinchiSigma", [](const TRMData& d) { return Check1(d.MinchiSigma, kAll, M, kOld); }},
    {"ProxSigma", [](const TRMData& d) { return Check1(d.ProxSigma, kAll, M, kOld); }},
    {"ProxSigmaSE", [](const TRMData& d) { return Check1(d.ProxSigmaSE, kAll, M, kOld); }},
    {"ProxDisc", [](const TRMData& d) { return Check1(d.ProxDisc, kAll, M, kOld); }},
    {"CmlSigma", [](const TRMData& d) { return Check2(d.CmlSigma, kAll, kAll, M, kOld); }},
    {"PairKsi", [](const TRMData& d) { return Check1(d.PairKsi, kAll, M, kOld); }},
    {"PairCorrKsi", [](const TRMData& d) { return Check1(d.PairCorrKsi, kAll, M, kOld); }},
    {"Uml1Ksi", [](const TRMData& d) { return Check1(d.Uml1Ksi, kAll, M, kOld); }},
    {"Uml2Ksi", [](const TRMData& d) { return Check1(d.Uml2Ksi, kAll, M, kOld); }},
    {"MinchiKsi", [](const TRMData& d) { return Check1(d.MinchiKsi, kAll, M, kOld); }},
    {"CmlKsi", [](const TRMData& d) { return Check2(d.CmlKsi, kAll, kAll, M, kOld); }},
    {"CmlKsiSE", [](const TRMData& d) { return Check2(d.CmlKsiSE, kAll, kAll, M, kOld); }},
    {"WleKsi", [](const TRMData& d) { return Check2(d.WleKsi, kAll, kAll, M, kOld); }},
    {"CmlItemInformation", [](const TRMData& d) { return Check2(d.CmlItemInformation, kAll, kAll, M, kOld); }},
    {"CmlTestInformation", [](const TRMData& d) { return Check2(d.CmlTestInformation, kAll, kAll, M, kOld); }},
    {"CmlLogLikByGroup", [](const TRMData& d) { return Check1(d.CmlLogLikByGroup, kAll, M, kOld); }},
    {"ScoreItemCount", [](const TRMData& d) { return Check2(d.ScoreItemCount, kAll, kAll, MI, kOld); }},
    {"ScoreItemProportion", [](const TRMData& d) { return Check2(d.ScoreItemProportion, kAll, kAll, M, kOld); }},
    {"PersonFit", [](const TRMData& d) { return Check1(d.PersonFit, {1, 5000}, M, kOld); }},
    {"GroupCode", [](const TRMData& d) { return Check1(d.GroupCode, kAll, MI, kOld); }},
    // Printed by the listings whenever their method is selected, so no earlier run may show
    // through: the CML standard errors, the PROX person table, all four information criteria.
    {"CmlSigmaSE", [](const TRMData& d) { return Check2(d.CmlSigmaSE, kAll, kAll, M, kOld); }},
    {"ProxKsi", [](const TRMData& d) { return Check1(d.ProxKsi, kAll, M, kOld); }},
    {"ProxKsiSE", [](const TRMData& d) { return Check1(d.ProxKsiSE, kAll, M, kOld); }},
    {"InfoCriteria", [](const TRMData& d) { return Check1(d.InfoCriteria, kAll, M, kOld); }},
    // Rows 0 and k, which no estimation writes, list as zero information.
    {"InformationMatrix", [](const TRMData& d) { return Check2(d.InformationMatrix, kAll, kAll, 0, kOld); }},
    // Kept: written afresh by whichever step of a run uses them.
    {"CmlEps", [](const TRMData& d) { return Check2(d.CmlEps, kNone, kNone, M, kOld); }},
    {"ScoreFrequency", [](const TRMData& d) { return Check2(d.ScoreFrequency, kNone, kNone, M, kOld); }},
    {"ScoreProportion", [](const TRMData& d) { return Check2(d.ScoreProportion, kNone, kNone, M, kOld); }},
    {"ScoreCumulative", [](const TRMData& d) { return Check2(d.ScoreCumulative, kNone, kNone, M, kOld); }},
    {"Patterns", [](const TRMData& d) { return Check2(d.Patterns, kNone, kNone, M, kOld); }},
    {"LrtItemZ", [](const TRMData& d) { return Check2(d.LrtItemZ, kNone, kNone, M, kOld); }},
    {"NplmBeta", [](const TRMData& d) { return Check1(d.NplmBeta, kNone, M, kOld); }},
    {"NplmTheta", [](const TRMData& d) { return Check1(d.NplmTheta, kNone, M, kOld); }},
    {"SimItemParams", [](const TRMData& d) { return Check2(d.SimItemParams, kNone, kNone, M, kOld); }},
    {"SimTrueAbility", [](const TRMData& d) { return Check1(d.SimTrueAbility, kNone, M, kOld); }},
    {"LcaSolutions", [](const TRMData& d) { return Check2(d.LcaSolutions[3].Param, kNone, kNone, M, kOld); }},
    {"LcaTrue", [](const TRMData& d) { return Check2(d.LcaTrue.Posterior, kNone, kNone, M, kOld); }},
    {"BootLrtH1", [](const TRMData& d) { return Check1(d.BootLrtH1[10], kNone, M, kOld); }},
    {"BootLrtH0", [](const TRMData& d) { return Check1(d.BootLrtH0, kNone, M, kOld); }},
    {"McChiSquare", [](const TRMData& d) { return Check1(d.McChiSquare, kNone, M, kOld); }},
    {"CttCorrelation", [](const TRMData& d) { return Check2(d.CttCorrelation, kNone, kNone, M, kOld); }},
    {"RecodeToZero", [](const TRMData& d) { return Check1(d.RecodeToZero, kNone, M, kOld); }},
    {"CmlOk", [](const TRMData& d) { return Check1(d.CmlOk, kNone, 0, 1); }},
    {"Gamma", [](const TRMData& d) { return Check2(d.Gamma.GX, kNone, kNone, M, kOld); }},
};

// Holds one record that was scribbled over and then reset, shared by the tests of this suite. The
// trailing underscore keeps the suite name apart from the plain TEST suite further down, as
// GoogleTest does not allow TEST and TEST_F under one suite name.
class ClearAnalysisResults_ : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, which saves filling the large tables again for
    // each test.
    static void SetUpTestSuite()
    {
        record = std::make_unique<TRMData>();
        Scribble(*record);
        // Bound after the scribbling and before the reset, so that any line the reset wrote would
        // land in this pane, where the second test expects none.
        record->ListingMemo = &listing;
        ClearAnalysisResults(*record);
    }
    // Frees the record as soon as the suite ends instead of holding its memory until the process
    // exits.
    static void TearDownTestSuite() { record.reset(); }

    // Tests must treat this as read-only: a change made by one would be seen by the next. It lives
    // on the heap because of its size; BootLrtH1 alone reaches index [10][200000].
    static std::unique_ptr<TRMData> record;
    static MemoryTextPane listing;
};

std::unique_ptr<TRMData> ClearAnalysisResults_::record;
MemoryTextPane ClearAnalysisResults_::listing;

TEST_F(ClearAnalysisResults_, EveryTableAsTheResetLeavesIt)
{
    // EXPECT rather than ASSERT, so a single run names every table that deviates, each with its
    // first bad index.
    for (const ResetCase& c : kResetCases) EXPECT_EQ(c.check(*record), "") << c.field;
}

// The reset withdraws validity flags but keeps counts: PatternsValid turns false while
// PatternCount stays 7, so the count means nothing unless the flag is set. Error counters, run
// count, data source, names and the imported values also outlive a reset, as does the binding to
// the listing.
TEST_F(ClearAnalysisResults_, FlagsCountersNamesAndDataStoreOutsideTheTables)
{
    const TRMData& d = *record;
    EXPECT_FALSE(d.PatternsValid);
    EXPECT_FALSE(d.PairCorrectionApplied);
    EXPECT_EQ(d.PatternCount, 7);
    EXPECT_EQ(d.ErrorCount, 7);
    EXPECT_EQ(d.WarningCount, 7);
    EXPECT_EQ(d.InternalErrorCount, 7);
    EXPECT_EQ(d.ItemCount, 7);
    EXPECT_EQ(d.CaseCount, 7);
    EXPECT_EQ(d.ObservationCount, 7);
    EXPECT_EQ(d.DataSource, 2);
    EXPECT_EQ(d.RunCount, 7);
    EXPECT_EQ(d.DataFileName, "old.dat");
    EXPECT_EQ(d.ItemNames[70], "v70");
    EXPECT_EQ(d.DataValues.Size(), 3);
    EXPECT_EQ(d.DataValues[2][1], kOld);
    EXPECT_EQ(d.VariableNames[1], "a");
    EXPECT_EQ(d.ListingMemo, &listing);
    EXPECT_EQ(listing.LineCount(), 0);  // no output
}

// Applies the reset to a copy of an already reset record and expects the same table of outcomes. A
// second pass must neither disturb the cleared cells nor reach those that the first one kept. It
// uses records of its own because the shared one must not be altered.
TEST(ClearAnalysisResults, IsIdempotent)
{
    auto a = std::make_unique<TRMData>();
    Scribble(*a);
    ClearAnalysisResults(*a);
    auto b = std::make_unique<TRMData>(*a);
    ClearAnalysisResults(*b);
    for (const ResetCase& c : kResetCases) EXPECT_EQ(c.check(*b), "") << c.field;
}

// Works on the global record itself, so what it writes remains there after the test.
TEST(AnalysisData, OneRecordForTheProcess)
{
    TRMData& d = AnalysisData;
    EXPECT_EQ(&d, &AnalysisData);
    // Row 0 lies outside the cleared rows 1 to 5000, so this value has to survive the reset, while
    // the far corner [5000][70] becomes missing.
    d.RawData[0][70] = 3;
    ClearAnalysisResults(d);
    EXPECT_EQ(d.GroupCode[5000], MissingInt);
    EXPECT_EQ(d.RawData[5000][70], M);
    EXPECT_EQ(d.RawData[0][70], 3.0L);
}

// Probes the edges of the arrays, where possible with the last valid index beside the first
// invalid one: CmlSigma accepts [50][2] but rejects row 51 and column 3. Lower bounds differ
// between tables, so 0 is rejected by PairSigma, while LrtSnapshots starts at -1.
TEST(TRMData, IndexRangesAreChecked)
{
    auto d = std::make_unique<TRMData>();
    // Bounds as the record's conventions state them; one step outside is a run error.
    EXPECT_NO_THROW(d->Data[5000][70] = 1);
    EXPECT_THROW(d->Data[5001][1] = 1, ERunError);
    EXPECT_THROW(d->Data[1][71] = 1, ERunError);
    EXPECT_NO_THROW(d->CmlSigma[50][2] = 1);
    EXPECT_THROW(d->CmlSigma[51][0] = 1, ERunError);
    EXPECT_THROW(d->CmlSigma[1][3] = 1, ERunError);
    EXPECT_THROW(d->PairSigma[0] = 1, ERunError);
    EXPECT_THROW(d->Excluded[0] = true, ERunError);
    EXPECT_THROW(d->ItemNames[0] = "", ERunError);
    EXPECT_NO_THROW(d->LrtSnapshots[-1].Tables[7][50][2] = 1);
    EXPECT_THROW(d->LrtSnapshots[101].Tables[0][0][0] = 1, ERunError);
    EXPECT_THROW(d->ScoreItemProportion[0][0] = 1, ERunError);
    EXPECT_THROW(d->LrtItemZ[0][0] = 1, ERunError);
    EXPECT_NO_THROW(d->LrtItemZ[50][100] = 1);
    EXPECT_THROW(d->RecodeToZero[64] = 1, ERunError);
    EXPECT_NO_THROW(d->BootLrtH1[10][200000] = 1);
    EXPECT_THROW(d->LcaSolutions[13].Items = 1, ERunError);
    EXPECT_THROW(d->LcaTrue.Posterior[0][0] = 1, ERunError);
    EXPECT_NO_THROW(d->LcaTrue.ParamVector[600] = 1);
    // In a fresh record the data store has no elements yet, so even index 0 is out of range.
    EXPECT_THROW(d->DataValues[0][0] = 1, ERunError);
}

// Checks the defaults of the settings record and that three record types can be copied byte by
// byte. Giving one of them a member such as a string or a vector would stop the compilation here.
TEST(TRMData, PlainRecordsOfTheRunSettings)
{
    TLrtSettings s;
    EXPECT_EQ(s.Tag, 99);
    EXPECT_EQ(s.Samples, 0);
    EXPECT_THROW(s.SampleSizes[9] = true, ERunError);
    static_assert(std::is_trivially_copyable_v<TLrtSettings>);
    static_assert(std::is_trivially_copyable_v<TLcaParameterSet>);
    static_assert(std::is_trivially_copyable_v<TLrtSnapshot>);
}

}  // namespace
