/*
 * Checks the text that ListResults, ListInformationMatrix and ListResponseProbabilities write, by
 * comparing whole lines with fixed expected ones. The fixture fills a record with finished
 * estimates, so no estimation runs; a test then picks methods with Switch or overwrites single
 * entries, calls one listing function and reads the pane it wrote to. The first two functions are
 * checked through lst, the third through the log pane passed to it. Because the comparison is
 * exact, spacing, rounding, column order and blank lines are all part of what is pinned.
 * ListResults can also change the record, so two tests look at the record afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kv_text.h"
#include "record_fixture.h"
#include "rm_listing.h"

using namespace kv;

// Expected lines: estimation/tests/oracles/listing_oracle.py (the same record, column layout
// written out independently).

namespace {

using kv::testing::M;

// The values differ between methods for most items and scores, so a column filled from the wrong
// table shows up as a wrong number. A change to one of them has to be carried into the expected
// lines of the tests that print it.
class Listing_ : public kv::testing::BoundRecordFixture {
protected:
    // Three items, ten observations; the estimates of every method as a run would leave them,
    // with the extreme scores missing where a method cannot estimate them.
    void SetUp() override
    {
        // The base goes first, so that the assignments below have the last word on the fields they
        // set.
        BoundRecordFixture::SetUp();
        d->ItemCount = 3;
        d->ObservationCount = 10;
        d->ItemTotal[0][0] = 10;
        // Counts and proportions are stored separately and have to be kept in step by hand: 7 of
        // 10 is 0.7, and the score frequencies 1 + 4 + 3 + 2 add up to the 10 observations.
        const std::int32_t totals[] = {7, 5, 2};
        const long double proportions[] = {0.7L, 0.5L, 0.2L};
        const std::int32_t frequencies[] = {1, 4, 3, 2};
        const long double shares[] = {0.1L, 0.4L, 0.3L, 0.2L};
        const char* names[] = {"I1", "I2", "I3"};
        const char* labels[] = {"first", "second", "third"};
        for (std::int32_t i = 1; i <= 3; ++i) {
            d->ItemTotal[i][0] = totals[i - 1];
            d->ItemProportion[i][0] = proportions[i - 1];
            d->ItemNames[i] = names[i - 1];
            d->ItemLabels[i] = labels[i - 1];
        }
        // Scores run from 0 to the number of items, so three items need four score rows, whereas
        // the item loop above starts at 1.
        for (std::int32_t r = 0; r <= 3; ++r) {
            d->ScoreFrequency[r][0] = frequencies[r];
            d->ScoreProportion[r][0] = shares[r];
        }

        SetItems(d->CmlSigma, {-1.25L, 0.125L, 1.125L});
        SetItems(d->CmlSigmaSE, {0.5L, 0.25L, 0.375L});
        SetItems(d->Uml1Sigma, {-1.0L, 0.25L, 0.75L});
        // Entries set to M come out as a lone dot in their column. The gap is put at a different
        // item here than in PairSigma, so the dots also show which column is which.
        SetItems(d->Uml2Sigma, {-1.5L, M, 1.5L});
        SetItems(d->PairSigma, {M, 0.0L, 0.5L});
        SetItems(d->PairCorrSigma, {-2.0L, 0.0L, 2.0L});
        SetItems(d->MinchiSigma, {-0.5L, 0.0L, 0.5L});
        SetItems(d->ProxSigma, {-1.25L, 0.0L, 1.25L});
        SetItems(d->ProxSigmaSE, {0.25L, 0.3L, 0.35L});
        SetItems(d->NplmBeta, {0.5L, 1.0L, 0.25L});
        SetItems(d->NplmDelta, {1.25L, 0.75L, 1.0L});
        SetItems(d->NplmGamma, {0.0L, 0.1L, 0.2L});
        // These feed the Sim column, and the CML-Sim column is the CML estimate minus them: item 1
        // gives -1.25 - (-1.0) = -0.25, item 3 gives 1.125 - 0.875 = 0.25.
        const long double sim[] = {-1.0L, 0.375L, 0.875L};
        for (std::int32_t i = 1; i <= 3; ++i) d->SimItemParams[i][0] = sim[i - 1];

        SetScores(d->CmlKsi, {M, -0.75L, 0.875L, M});
        SetScores(d->CmlKsiSE, {M, 0.625L, 0.5L, M});
        SetScores(d->WleKsi, {-2.5L, -0.625L, 0.75L, 2.25L});
        SetScores(d->Uml1Ksi, {M, -0.8L, 0.9L, M});
        SetScores(d->Uml2Ksi, {M, -0.7L, 0.7L, M});
        SetScores(d->PairKsi, {M, -0.6L, 0.6L, M});
        SetScores(d->PairCorrKsi, {M, -0.65L, 0.65L, M});
        SetScores(d->MinchiKsi, {M, -0.55L, 0.55L, M});
        // The outer scores 0 and 3 get real numbers here, unlike in the other ML-type tables. That
        // lets the tests see ListResults replace them by the missing value when DoProx is set.
        SetScores(d->ProxKsi, {-3.0L, -0.9L, 0.95L, 3.0L});
        SetScores(d->ProxKsiSE, {1.5L, 0.8L, 0.85L, 1.5L});
    }

    // Takes the values of items 1 to 3 in order; values[0] belongs to item 1. Tables of type
    // TItemSlotTable have a second index, of which slot 0 is filled. The choice must be made with
    // if constexpr, because the branch for the other table shape would not compile for a given
    // Table.
    template <class Table>
    static void SetItems(Table& t, std::vector<long double> values)
    {
        for (std::int32_t i = 1; i <= 3; ++i) {
            if constexpr (std::is_same_v<Table, TItemSlotTable>)
                t[i][0] = values[static_cast<std::size_t>(i - 1)];
            else
                t[i] = values[static_cast<std::size_t>(i - 1)];
        }
    }
    // Same choice of table shape as in SetItems, but the list needs four values, since index 0 is
    // the score 0 and no offset is subtracted. A shorter list would be read past its end.
    template <class Table>
    static void SetScores(Table& t, std::vector<long double> values)
    {
        for (std::int32_t r = 0; r <= 3; ++r) {
            if constexpr (std::is_same_v<Table, TItemSlotTable>)
                t[r][0] = values[static_cast<std::size_t>(r)];
            else
                t[r] = values[static_cast<std::size_t>(r)];
        }
    }

    // Sets all eight method flags at once, so a test does not depend on what an earlier step left
    // in them. The arguments are positional: cml, wle, uml1, uml2, pair, minchi, prox, nplm. The
    // pairwise correction is not among them and has its own field, PairCorrectionApplied.
    void Switch(bool cml, bool wle, bool uml1, bool uml2, bool pair, bool minchi, bool prox, bool nplm)
    {
        d->DoCml = cml;
        d->DoWle = wle;
        d->DoUml1 = uml1;
        d->DoUml2 = uml2;
        d->DoPair = pair;
        d->DoMinchi = minchi;
        d->DoProx = prox;
        d->DoNplm = nplm;
    }
};

// ---- ListResults ------------------------------------------------------------------------------

TEST_F(Listing_, OnlyCml)
{
    // CML alone gives the narrowest table: the columns of the seven methods switched off must
    // vanish from headings, rules and rows alike, not just stay blank.
    Switch(true, false, false, false, false, false, false, false);
    ListResults(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Results",
        "",
        "",
        "             Item      n+       %     CML    S.E.",
        "         -------- ------- ------- ------- -------",
        "                1       7    70.0  -1.250   0.500    I1",
        "                2       5    50.0   0.125   0.250    I2",
        "                3       2    20.0   1.125   0.375    I3",
        "         -------- ------- ------- ------- -------",
        "",
        "            Score       n       %      ML    S.E.",
        "         -------- ------- ------- ------- -------",
        "                0       1    10.0       .       .",
        "                1       4    40.0  -0.750   0.625",
        "                2       3    30.0   0.875   0.500",
        "                3       2    20.0       .       .",
        "         -------- ------- ------- ------- -------",
        "            Total      10   100.0",
        "",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
    // The listing must leave the log pane empty; its text belongs to lst alone.
    EXPECT_TRUE(log.Lines().empty());
}

// Turns on everything but Nplm, whose columns are covered further down. The item table keeps an
// eight-character gap after S.E. where the score table has WLE, as WLE only yields score
// estimates; this keeps the later columns of both tables aligned. Two columns are headed UML, the
// first from the Uml1 tables and the second from the Uml2 tables.
TEST_F(Listing_, EveryMethodWithSimulatedTruthAndLabels)
{
    Switch(true, true, true, true, true, true, true, false);
    // Adds the PAIR+c and ML/corr columns next to the uncorrected pairwise ones.
    d->PairCorrectionApplied = true;
    // With this value the Sim and CML-Sim columns appear in the item table and Tr.Mean and Tr.Std.
    // in the score table. The last two show dots because the fixture sets nothing for them.
    d->DataSource = 31;
    // Appends the item label after the item name at the end of the row.
    d->PrintLabels = true;
    ListResults(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Results",
        "",
        "",
        "             Item      n+       %     CML    S.E.             UML     UML    PAIR  PAIR+c  MINCHI    PROX SE.PROX       Sim   CML-Sim",
        "         -------- ------- ------- ------- -------         ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "                1       7    70.0  -1.250   0.500          -1.000  -1.500       .  -2.000  -0.500  -1.250   0.250    -1.000     -0.25    I1    first",
        "                2       5    50.0   0.125   0.250           0.250       .   0.000   0.000   0.000   0.000   0.300     0.375     -0.25    I2    second",
        "                3       2    20.0   1.125   0.375           0.750   1.500   0.500   2.000   0.500   1.250   0.350     0.875      0.25    I3    third",
        "         -------- ------- ------- ------- -------         ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "",
        "            Score       n       %      ML    S.E.     WLE     UML     UML ML/PAIR ML/corr  MINCHI    PROX SE.PROX   Tr.Mean   Tr.Std.",
        "         -------- ------- ------- ------- ------- ------- ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "                0       1    10.0       .       .  -2.500       .       .       .       .       .       .       .         .         .",
        "                1       4    40.0  -0.750   0.625  -0.625  -0.800  -0.700  -0.600  -0.650  -0.550  -0.900   0.800         .         .",
        "                2       3    30.0   0.875   0.500   0.750   0.900   0.700   0.600   0.650   0.550   0.950   0.850         .         .",
        "                3       2    20.0       .       .   2.250       .       .       .       .       .       .       .         .         .",
        "         -------- ------- ------- ------- ------- ------- ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "            Total      10   100.0",
        "",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
}

// The pairwise flag without PairCorrectionApplied must not bring up the corrected columns,
// although the fixture has filled their tables. The fixture's PROX values -3.0 and 3.0 for scores
// 0 and 3 must print as dots.
TEST_F(Listing_, PairwiseWithoutCorrectionAndProxMarksExtremeScoresMissing)
{
    Switch(false, false, false, false, true, false, true, false);
    ListResults(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Results",
        "",
        "",
        "             Item      n+       %    PAIR    PROX SE.PROX",
        "         -------- ------- ------- ------- ------- -------",
        "                1       7    70.0       .  -1.250   0.250    I1",
        "                2       5    50.0   0.000   0.000   0.300    I2",
        "                3       2    20.0   0.500   1.250   0.350    I3",
        "         -------- ------- ------- ------- ------- -------",
        "",
        "            Score       n       % ML/PAIR    PROX SE.PROX",
        "         -------- ------- ------- ------- ------- -------",
        "                0       1    10.0       .       .       .",
        "                1       4    40.0  -0.600  -0.900   0.800",
        "                2       3    30.0   0.600   0.950   0.850",
        "                3       2    20.0       .       .       .",
        "         -------- ------- ------- ------- ------- -------",
        "            Total      10   100.0",
        "",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
    // The record keeps the change for later readers; the inner scores are untouched.
    EXPECT_EQ(d->ProxKsi[0], MissingValue);
    EXPECT_EQ(d->ProxKsi[3], MissingValue);
    EXPECT_EQ(d->ProxKsiSE[0], MissingValue);
    EXPECT_EQ(d->ProxKsiSE[3], MissingValue);
    // Exact comparison is right here, since the inner value must be the very one SetUp stored, not
    // a recomputed one.
    EXPECT_EQ(d->ProxKsi[1], -0.9L);
}

// The replacement of the outer PROX scores hangs on DoProx alone. With the other seven methods on,
// one entry at each end, score 0 of the estimates and score 3 of the standard errors, must keep
// its fixture value.
TEST_F(Listing_, RecordIsUnchangedWithoutProx)
{
    Switch(true, true, true, true, true, true, false, true);
    ListResults(*d);
    EXPECT_EQ(d->ProxKsi[0], -3.0L);
    EXPECT_EQ(d->ProxKsiSE[3], 1.5L);
}

// The three Nplm columns print with two decimals, in the order beta, delta, gamma: item 1 has 0.5,
// 1.25 and 0.0 and shows 0.50, 1.25 and 0.00.
TEST_F(Listing_, NParametricWithCmlSelectedButNotEstimated)
{
    Switch(true, false, false, false, false, false, false, true);
    d->DataSource = 31;
    // Only the item side of CML is blanked. CML-Sim must then print a dot instead of a difference
    // taken from the missing value, while the score table still shows -0.750 and 0.875 from
    // CmlKsi.
    for (std::int32_t i = 1; i <= 3; ++i) {
        d->CmlSigma[i][0] = MissingValue;
        d->CmlSigmaSE[i][0] = MissingValue;
    }
    ListResults(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Results",
        "",
        "",
        "             Item      n+       %     CML    S.E.       Sim   CML-Sim",
        "         -------- ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "                1       7    70.0       .       .    0.50    1.25    0.00    -1.000         .    I1",
        "                2       5    50.0       .       .    1.00    0.75    0.10     0.375         .    I2",
        "                3       2    20.0       .       .    0.25    1.00    0.20     0.875         .    I3",
        "         -------- ------- ------- ------- ------- ------- ------- -------   -------   -------",
        "",
        "            Score       n       %      ML    S.E.   Tr.Mean   Tr.Std.",
        "         -------- ------- ------- ------- -------   -------   -------",
        "                0       1    10.0       .       .         .         .",
        "                1       4    40.0  -0.750   0.625         .         .",
        "                2       3    30.0   0.875   0.500         .         .",
        "                3       2    20.0       .       .         .         .",
        "         -------- ------- ------- ------- -------   -------   -------",
        "            Total      10   100.0",
        "",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
}

// ---- ListInformationMatrix --------------------------------------------------------------------

TEST_F(Listing_, InformationMatrix)
{
    const long double rows[2][3] = {{0.2L, 0.15L, 0.05L}, {0.24L, 0.21L, 0.12L}};
    // The condition also guards the index: rows holds only scores 1 and 2, so r = 0 or r = 3 would
    // read outside it. The outer rows must print as 0.000 and not as dots, because zero is a value
    // and not a missing one.
    for (std::int32_t r = 0; r <= 3; ++r)
        for (std::int32_t i = 1; i <= 3; ++i) d->InformationMatrix[r][i] = (r == 0 || r == 3) ? 0.0L : rows[r - 1][i - 1];
    ListInformationMatrix(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Information matrix",
        "",
        "          0.000   0.000   0.000",
        "          0.200   0.150   0.050",
        "          0.240   0.210   0.120",
        "          0.000   0.000   0.000",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
}

// ---- ListResponseProbabilities ----------------------------------------------------------------

TEST_F(Listing_, ResponseProbabilitiesInRowOrder)
{
    // Lowers the count from the fixture's ten to the five rows that get a raw score below.
    d->ObservationCount = 5;
    const std::int32_t scores[] = {0, 1, 2, 3, 2};
    for (std::int32_t v = 1; v <= 5; ++v) d->RawScore[v][0] = scores[v - 1];
    // One line per observation, in row order and not by score, so rows 3 and 5 with score 2 give
    // equal lines. A cell is 1 / (1 + exp(sigma - ksi)): score 1 and item 1 give ksi - sigma =
    // -0.75 + 1.25 = 0.5, hence .62. Scores 0 and 3 have no ability estimate and print dots.
    ListResponseProbabilities(*d, log);
    const std::vector<std::string> expected = {
        "",
        "  *** Response probabilities (assuming CML estimates)",
        "",
        "          .    .    .",
        "        .62  .29  .13",
        "        .89  .68  .44",
        "          .    .    .",
        "        .89  .68  .44",
        "",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(lst.Lines().empty());
}

TEST_F(Listing_, ResponseProbabilityOfAMissingEstimateIsMissing)
{
    d->ObservationCount = 5;
    const std::int32_t scores[] = {0, 1, 2, 3, 2};
    for (std::int32_t v = 1; v <= 5; ++v) d->RawScore[v][0] = scores[v - 1];
    // Score 2 belongs to observations 3 and 5, so exactly those two further lines turn into dots.
    d->CmlKsi[2][0] = MissingValue;
    ListResponseProbabilities(*d, log);
    const std::vector<std::string> expected = {
        "",
        "  *** Response probabilities (assuming CML estimates)",
        "",
        "          .    .    .",
        "        .62  .29  .13",
        "          .    .    .",
        "          .    .    .",
        "          .    .    .",
        "",
    };
    EXPECT_EQ(log.Lines(), expected);

    // A missing difficulty blanks its column only.
    log.Clear();
    d->ObservationCount = 2;
    d->CmlSigma[2][0] = MissingValue;
    ListResponseProbabilities(*d, log);
    EXPECT_EQ(log.Line(4), "        .62    .  .13");
}

// Differences of about 30000 and -40000 are beyond what exp can hold even in an 80-bit long
// double. A formula that divides two such exponentials would give infinity over infinity; the
// result has to settle at 1.00 and .00.
TEST_F(Listing_, ResponseProbabilitiesOfFarApartParameters)
{
    d->ObservationCount = 1;
    d->RawScore[1][0] = 1;
    d->CmlKsi[1][0] = 30000.0L;
    d->CmlSigma[3][0] = 70000.0L;
    ListResponseProbabilities(*d, log);
    EXPECT_EQ(log.Line(3), "       1.00 1.00  .00");
}

}  // namespace
