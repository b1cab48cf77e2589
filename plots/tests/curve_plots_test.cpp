// The model curves on a recording canvas of 650 x 450, coordinates worked out by hand: values
// 0..1 at y = 425 - 400 v; the information plot's point j at x = trunc(25 + 600 j / (N + 1)),
// the score axis at x(r) = 25 + 150 r + 75 for k = 3, the trait axis at x = 25 + 100 (theta + 3)
// for a half width of 3. The expected probabilities and information values come from the closed
// forms p = 1 / (1 + exp(sigma - theta)) and I = p (1 - p), evaluated independently.
#include <cmath>

#include "curve_plots.h"
#include "plot_entries.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

// ---- closed forms --------------------------------------------------------------------------------

TEST(CurveFormulas, InformationAndProbabilityMatchTheirClosedFormsAndStayFiniteFarOut)
{
    // CmlSigma[i][0] is the difficulty of item i, and only its distance from theta matters.
    auto d = PlotRecord(2);
    d->CmlSigma[1][0] = 0.5L;
    d->CmlSigma[2][0] = -1.0L;
    // At theta = sigma the information has its maximum of 0.25. One unit above and one below give
    // probabilities that add up to 1 and the same information, 0.7311 * 0.2689 = 0.1966. In the
    // last row 1 - p is almost 1, so information and probability nearly agree.
    const struct {
        std::int32_t Item;
        long double Theta, P, Information;
    } cases[] = {
        {1, 0.5L, 0.5L, 0.25L},
        {1, 1.5L, 0.7310585786300049L, 0.19661193324148185L},
        {1, -0.5L, 0.2689414213699951L, 0.19661193324148185L},
        {2, 2.0L, 0.9525741268224334L, 0.045176659730912144L},
        {2, -1.0L - 20, 2.0611536181902037e-9L, 2.0611536139418e-9L},
    };
    for (const auto& c : cases) {
        const long double sigma = d->CmlSigma[c.Item][0];
        EXPECT_NEAR(LogisticProbability(c.Theta, sigma), c.P, 1e-15L * (1 + c.P)) << c.Theta;
        EXPECT_NEAR(ItemInformation(*d, c.Item, c.Theta), c.Information, 1e-15L) << c.Theta;
    }
    // Far beyond any overflow of exp: the limits, never a number that is none.
    EXPECT_EQ(LogisticProbability(1e6L, 0), 1.0L);
    // Here exp(1e6) is beyond long double and becomes infinite; the closed form still gives 1 /
    // infinity = 0.
    EXPECT_EQ(LogisticProbability(-1e6L, 0), 0.0L);
    // The product p (1 - p) has a factor of 0 at either end. A form with the exponential in both
    // numerator and denominator could end in infinity over infinity.
    EXPECT_EQ(ItemInformation(*d, 1, 1e6L), 0.0L);
    EXPECT_EQ(ItemInformation(*d, 1, -1e6L), 0.0L);
}

// ---- information plot --------------------------------------------------------------------------

const std::vector<std::string> CurveAxes = {
    "25,25 25,425", "25,425 625,425", "25,25 27,25", "27,25 25,16", "25,16 23,25", "23,25 25,25",
    "625,425 625,423", "625,423 634,425", "634,425 625,427", "625,427 625,425",
};

// Theta and x use different steps: theta moves by 6 / 300 = 0.02 from -3, while x moves by 600 /
// 301. The first point is therefore already one step in, at theta -2.98, and the last one has
// theta 3 but x 623, short of the axis end at 625.
TEST(InformationPlot, PointsStartOneStepAboveTheMinimumAndTheTestCurveTouchesTheTop)
{
    auto d = PlotRecord(1);
    d->CmlSigma[1][0] = 0;
    TRecordingCanvas canvas(650, 450);
    DrawInformationPlot(canvas, *d, TInformationPlotOptions{});
    EXPECT_EQ(Lines(canvas), CurveAxes);
    const std::vector<TCanvasCall> pixels = canvas.Of(TCanvasOp::Pixels);
    ASSERT_EQ(pixels.size(), 1u);
    const std::vector<QPoint>& p = pixels[0].Points;
    ASSERT_EQ(p.size(), 300u);
    EXPECT_EQ(pixels[0].Pen, colours::Red);
    // theta -2.98: I / Imax = 0.184 at y 351.398; theta -2.96 at 350.058; theta 0 at the top; theta 3.
    EXPECT_EQ(p[0], QPoint(26, 351));
    EXPECT_EQ(p[1], QPoint(28, 350));
    EXPECT_EQ(p[149], QPoint(324, 25));
    // At theta 3 the share of the maximum is 4 * 0.045177 = 0.1807, which gives y 352.72. The
    // expected 352 shows that y is cut off like x, not rounded.
    EXPECT_EQ(p[299], QPoint(623, 352));
    // The maximum, asked for at the right end of the axis, is moved in to be printed whole.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{MovedInside(canvas, 25, 435, " -3.0"),
                                                        MovedInside(canvas, 337, 435, "  0.0"),
                                                        MovedInside(canvas, 625, 435, "  3.0")}));
    // This compares strings, which works because both x values have three digits: a label moved to
    // the left sorts before one that starts with 625.
    EXPECT_LT(Texts(canvas)[2], "625,");
}

// The test curve is scaled by its own maximum and so reaches y 25. Item curves keep the plain
// scale of 0 to 1, where a peak of 0.25 stands at 425 - 100 = 325. An item with a missing
// difficulty makes no Pixels call, so the number of entries in TopRows is also the number of
// curves.
TEST(InformationPlot, EachChoiceDrawsItsCurvesAndItemsWithoutADifficultyAreLeftOut)
{
    auto d = PlotRecord(3);
    d->CmlSigma[1][0] = -1;
    d->CmlSigma[2][0] = MissingValue;
    d->CmlSigma[3][0] = 1;
    const struct {
        TInformationCurves Curves;
        std::int32_t Item;
        std::vector<int> TopRows;  // the smallest y of each Pixels call, in drawing order
    } cases[] = {
        // A single Rasch item peaks at 0.25: a quarter of the height above the axis.
        {TInformationCurves::SingleItem, 3, {325}},
        // The item without a difficulty has no curve at all.
        {TInformationCurves::SingleItem, 2, {}},
        {TInformationCurves::AllItems, 1, {325, 325}},
        {TInformationCurves::Test, 1, {25}},
        {TInformationCurves::TestAndItems, 1, {25, 325, 325}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Curves));
        TInformationPlotOptions o;
        o.Curves = c.Curves;
        o.Item = c.Item;
        o.Colour = colours::Blue;
        TRecordingCanvas canvas(650, 450);
        DrawInformationPlot(canvas, *d, o);
        std::vector<int> tops;
        for (const TCanvasCall& call : canvas.Of(TCanvasOp::Pixels)) {
            EXPECT_EQ(call.Points.size(), 300u);
            EXPECT_EQ(call.Pen, colours::Blue);
            // The start value lies below the canvas, so the first point of a curve replaces it.
            int top = 1000;
            for (const QPoint& p : call.Points) top = std::min(top, p.y());
            tops.push_back(top);
        }
        EXPECT_EQ(tops, c.TopRows);
    }
}

// With no usable item the test information is 0 everywhere, and so is the maximum it would be
// divided by. The curve is left out, yet the axes and the labels for Min, the middle (-1 + 4) / 2
// = 1.5 and Max still appear.
TEST(InformationPlot, WithoutAnyDifficultyOnlyTheAxesAndLabelsAreDrawn)
{
    auto d = PlotRecord(2);
    d->CmlSigma[1][0] = d->CmlSigma[2][0] = MissingValue;
    for (const TInformationCurves curves : {TInformationCurves::Test, TInformationCurves::TestAndItems}) {
        TInformationPlotOptions o;
        o.Curves = curves;
        o.Points = 10;
        o.Min = -1;
        o.Max = 4;
        TRecordingCanvas canvas(650, 450);
        DrawInformationPlot(canvas, *d, o);
        EXPECT_TRUE(canvas.Of(TCanvasOp::Pixels).empty());
        EXPECT_EQ(Lines(canvas), CurveAxes);
        EXPECT_EQ(Texts(canvas), (std::vector<std::string>{MovedInside(canvas, 25, 435, " -1.0"),
                                                            MovedInside(canvas, 337, 435, "  1.5"),
                                                            MovedInside(canvas, 625, 435, "  4.0")}));
    }
}

// ---- empirical ICC -------------------------------------------------------------------------------

// k = 3: scores at x 100, 250, 400, 550.
std::unique_ptr<TRMData> IccRecord()
{
    auto d = PlotRecord(3);
    const long double sigma[] = {-1, 0, 1.5L};
    for (int i = 1; i <= 3; ++i) d->CmlSigma[i][0] = sigma[i - 1];
    // CmlKsi[r][0] is the ability estimate of score r. Only scores 1 and 2 are set, the ones for
    // which the model curve is evaluated.
    d->CmlKsi[1][0] = -0.5L;
    d->CmlKsi[2][0] = 0.5L;
    // Proportions of score 1 and 2; item 3's score-2 value is missing.
    d->ScoreItemProportion[1][1] = 0.5L;
    d->ScoreItemProportion[2][1] = 0.9L;
    d->ScoreItemProportion[1][2] = 0.25L;
    d->ScoreItemProportion[2][2] = 0.6L;
    d->ScoreItemProportion[1][3] = 0.1L;
    d->ScoreItemProportion[2][3] = MissingValue;
    // Scores 0 and k are never drawn.
    d->ScoreItemProportion[0][1] = d->ScoreItemProportion[3][1] = 0.3L;
    return d;
}

// Each item gives two polylines, first the observed proportions and then the model's curve, so
// even indices are solid red and odd ones dotted teal. Score 1 of item 1 reads 425 - 400 * 0.5 - 1
// = 224 for the first and, with ksi - sigma = 0.5 and P = 0.6225, 175 for the second.
TEST(EmpiricalIccPlot, PolylinesOverScoresOneToKMinusOneAndLabelsZeroToK)
{
    const auto d = IccRecord();
    TIccPlotOptions o;
    o.Estimated = true;
    o.Items = {true, true, true};
    TRecordingCanvas canvas(650, 450);
    DrawEmpiricalIccPlot(canvas, *d, o);
    std::vector<std::string> lines = CurveAxes;
    lines.push_back("25,25 625,25");
    lines.push_back("25,225 625,225");
    EXPECT_EQ(Lines(canvas), lines);
    // Index 10 is the first line after the ten of the axes: the black one at p = 1, followed by
    // the grey one at 0.5.
    EXPECT_EQ(Described(canvas, TCanvasOp::Line)[10], "line 25,25 625,25 pen #000000 solid brush #ffffff");
    EXPECT_EQ(Described(canvas, TCanvasOp::Line)[11], "line 25,225 625,225 pen #cccccc solid brush #ffffff");
    const std::vector<TCanvasCall> polylines = canvas.Of(TCanvasOp::Polyline);
    // The loop below reads six polylines by index, so a wrong count has to stop the test here.
    ASSERT_EQ(polylines.size(), 6u);
    // Empirical: round(425 - 400 p) - 1. Model: round(425 - 400 P - 1) with P at ksi of the score:
    // item 1 P = 0.6225, 0.8176; item 2 0.3775, 0.6225; item 3 0.1192, 0.2689.
    const char* const expected[] = {
        "250,224 400,64", "250,175 400,97",
        "250,324 400,184", "250,273 400,175",
        "250,384", "250,376 400,316",
    };
    for (std::size_t c = 0; c < 6; ++c) {
        EXPECT_EQ(PointsOf(polylines[c]), expected[c]) << c;
        EXPECT_EQ(polylines[c].Pen, c % 2 == 0 ? colours::Red : colours::Teal);
        EXPECT_EQ(polylines[c].Style, c % 2 == 0 ? TPenStyle::Solid : TPenStyle::Dot);
    }
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"100,428 0", "250,428 1", "400,428 2", "550,428 3"}));
}

// An item is skipped only if it has an entry and that entry is unchecked. With two entries for
// three items, item 1 is left out and items 2 and 3 are drawn; Estimated keeps its default here,
// and each gives just its observed polyline.
TEST(EmpiricalIccPlot, UncheckedItemsAreSkippedAndItemsBeyondTheListAreDrawn)
{
    const auto d = IccRecord();
    TIccPlotOptions o;
    o.ReferenceLine = false;
    o.Items = {false, true};  // item 3 has no entry
    TRecordingCanvas canvas(650, 450);
    DrawEmpiricalIccPlot(canvas, *d, o);
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline).size(), 2u);
    EXPECT_EQ(PointsOf(canvas.Of(TCanvasOp::Polyline)[0]), "250,324 400,184");
    EXPECT_EQ(Lines(canvas).size(), CurveAxes.size() + 1);
    o.Items = {false, false, false};
    TRecordingCanvas none(650, 450);
    DrawEmpiricalIccPlot(none, *d, o);
    EXPECT_TRUE(none.Of(TCanvasOp::Polyline).empty());
    // The labels for scores 0 to 3 do not depend on the items being checked.
    EXPECT_EQ(Texts(none).size(), 4u);
}

// ---- estimated and simulated ICC ----------------------------------------------------------------

TEST(EstimatedIccPlot, CurvesRunFromMinusHInStepsOfThreeHundredthsWithDottedLocationLines)
{
    // Theta is 0 at point 100, where the curve crosses 0.5 at (325, 225). The range is open at the
    // end: point 200 would be theta 3 and is not drawn, so the last x is 622. Unlike in the
    // information plot, y is rounded here: 44.52 becomes 45.
    auto d = PlotRecord(2);
    d->CmlSigma[1][0] = 0;
    d->CmlSigma[2][0] = MissingValue;  // left out, no line either
    TIccPlotOptions o;
    TRecordingCanvas canvas(650, 450);
    DrawEstimatedIccPlot(canvas, *d, o);
    const std::vector<TCanvasCall> curves = canvas.Of(TCanvasOp::Polyline);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<QPoint>& p = curves[0].Points;
    // theta -3, -2.97, ..., 2.97: 200 points, 3 pixels apart; P(-3) = 0.0474 at 406.03, P(2.97) at 44.52.
    ASSERT_EQ(p.size(), 200u);
    EXPECT_EQ(p.front(), QPoint(25, 406));
    EXPECT_EQ(p[1].x(), 28);
    EXPECT_EQ(p[100], QPoint(325, 225));
    EXPECT_EQ(p.back(), QPoint(622, 45));
    EXPECT_EQ(curves[0].Pen, colours::Teal);
    // The location line rises from the axis at the item's difficulty to the height of p = 0.5 and
    // is the last line drawn. Its label is the item number just below the axis.
    EXPECT_EQ(Described(canvas, TCanvasOp::Line).back(), "line 325,425 325,225 pen #c0c0c0 dotted brush #ffffff");
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"325,426 1"}));
}

TEST(EstimatedIccPlot, TheHalfWidthSetsTheScale)
{
    auto d = PlotRecord(1);
    d->CmlSigma[1][0] = 0.25L;
    TIccPlotOptions o;
    o.HalfWidth = 0.5L;
    o.LocationLines = false;
    TRecordingCanvas canvas(650, 450);
    DrawEstimatedIccPlot(canvas, *d, o);
    // 600 pixels per unit; theta -0.5 .. 0.49 in 34 steps; the location 0.25 at x 475.
    const std::vector<TCanvasCall> curves = canvas.Of(TCanvasOp::Polyline);
    ASSERT_EQ(curves.size(), 1u);
    const std::vector<QPoint>& p = curves[0].Points;
    ASSERT_EQ(p.size(), 34u);
    EXPECT_EQ(p.front().x(), 25);
    EXPECT_EQ(p.back().x(), 619);
    // Switching off the location lines takes the item numbers with them.
    EXPECT_TRUE(Texts(canvas).empty());
}

std::unique_ptr<TRMData> SimulatedRecord(std::int32_t source)
{
    // The run saw 1 item; the simulation made 2.
    auto d = PlotRecord(1);
    d->DataSource = source;
    // Entry [0][0] holds the number of simulated items. Each row from 1 on holds the difficulty,
    // the slope and the lower limit of the curve, so item 1 with 0, 1, 0 is a plain Rasch item.
    d->SimItemParams[0][0] = 2;
    d->SimItemParams[1][0] = 0;
    d->SimItemParams[1][1] = 1;
    d->SimItemParams[1][2] = 0;
    d->SimItemParams[2][0] = 1;
    d->SimItemParams[2][1] = 2;
    d->SimItemParams[2][2] = 0.2L;
    return d;
}

// The number of curves comes from the simulation's own count of 2 and not from the single item of
// the run.
TEST(SimulatedIccPlot, ThreeParameterPointsOfEverySimulatedItemWithGreyLocationLines)
{
    const auto d = SimulatedRecord(31);
    TIccPlotOptions o;
    TRecordingCanvas canvas(650, 450);
    DrawSimulatedIccPlot(canvas, *d, o);
    const std::vector<TCanvasCall> points = canvas.Of(TCanvasOp::Pixels);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].Pen, colours::Red);
    EXPECT_EQ(points[0].Points.front(), QPoint(25, 406));
    // Item 2: P = 0.2 + 0.8 / (1 + exp(-2 (theta - 1))): at theta -3, 0.2003 (y 344.9); at 1, 0.6.
    EXPECT_EQ(points[1].Points.front(), QPoint(25, 345));
    // Point 133 has theta -3 + 133 * 0.03 = 0.99, just short of item 2's difficulty: P is about
    // 0.596, so y is 186.6 and rounds to 187.
    EXPECT_EQ(points[1].Points[133], QPoint(424, 187));
    const std::vector<std::string> lines = Described(canvas, TCanvasOp::Line);
    EXPECT_EQ(lines[lines.size() - 2], "line 325,425 325,225 pen #dddddd solid brush #ffffff");
    // The line ends at y 225 for this item as well, although its curve passes the difficulty at
    // 0.6 because of the lower limit.
    EXPECT_EQ(lines.back(), "line 425,425 425,225 pen #dddddd solid brush #ffffff");
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"325,425 1", "425,425 2"}));
}

// For these other sources the canvas must stay untouched, without even a frame, although the
// record holds complete parameters.
TEST(SimulatedIccPlot, OnlyRaschSimulationsKeepParametersAndMissingRowsAreSkipped)
{
    for (const std::int32_t source : {0, 2, 32, 33, 34}) {
        const auto d = SimulatedRecord(source);
        TRecordingCanvas canvas(650, 450);
        DrawSimulatedIccPlot(canvas, *d, TIccPlotOptions{});
        EXPECT_TRUE(canvas.Calls.empty()) << source;
    }
    auto d = SimulatedRecord(31);
    // One missing parameter is enough to drop the item's curve and its label; item 2 keeps its own
    // number and does not move up to 1.
    d->SimItemParams[1][1] = MissingValue;
    TRecordingCanvas canvas(650, 450);
    DrawSimulatedIccPlot(canvas, *d, TIccPlotOptions{});
    EXPECT_EQ(canvas.Of(TCanvasOp::Pixels).size(), 1u);
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"425,425 2"}));
    // A count of simulated items that no simulation writes.
    d->SimItemParams[0][0] = 51;
    TRecordingCanvas none(650, 450);
    DrawSimulatedIccPlot(none, *d, TIccPlotOptions{});
    EXPECT_TRUE(none.Calls.empty());
}

// ---- typed entries --------------------------------------------------------------------------------

TEST(PlotEntries, BarCountsHalfWidthsAndLimitsAreReadOrRefused)
{
    // One text is read under two rules. A bar count is a whole number from 1 to 5000; a half width
    // may have decimals but must be above 0 and at most 1000. So 5000 is a bar count only and 0.5
    // a half width only. A text of spaces alone is Missing, not Invalid, which keeps an entry left
    // blank apart from a wrong one.
    const struct {
        const char* Text;
        std::optional<std::int32_t> Bars;
        TIccHalfWidthEntry HalfWidth;
    } cases[] = {
        {"10", 10, TIccHalfWidthEntry::Valid},
        {" 1 ", 1, TIccHalfWidthEntry::Valid},
        {"5000", 5000, TIccHalfWidthEntry::Invalid},
        {"5001", std::nullopt, TIccHalfWidthEntry::Invalid},
        {"0", std::nullopt, TIccHalfWidthEntry::Invalid},
        {"-3", std::nullopt, TIccHalfWidthEntry::Invalid},
        {"0.5", std::nullopt, TIccHalfWidthEntry::Valid},
        {"1000", 1000, TIccHalfWidthEntry::Valid},
        {"1000.5", std::nullopt, TIccHalfWidthEntry::Invalid},
        {"abc", std::nullopt, TIccHalfWidthEntry::Invalid},
        {"", std::nullopt, TIccHalfWidthEntry::Missing},
        {"  ", std::nullopt, TIccHalfWidthEntry::Missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BarCountOf(c.Text), c.Bars) << c.Text;
        EXPECT_EQ(IccHalfWidthOf(c.Text).Entry, c.HalfWidth) << c.Text;
    }
    // The values compared exactly here, such as 0.5, 12.5 and -7, have exact binary forms, so no
    // tolerance is needed.
    EXPECT_EQ(IccHalfWidthOf("0.5").Value, 0.5L);
    EXPECT_EQ(PositiveNumberOf("12.5"), 12.5L);
    EXPECT_EQ(PositiveNumberOf("0"), std::nullopt);
    // NumberOf takes any sign, as the limits of an axis need, while PositiveNumberOf refuses 0.
    EXPECT_EQ(NumberOf("-7"), -7.0L);
    EXPECT_EQ(NumberOf(""), std::nullopt);
}

}  // namespace
}  // namespace kv::test
