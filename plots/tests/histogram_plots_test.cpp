// The bootstrap and person-fit histograms on a recording canvas of 250 x 150, worked out by
// hand: margin 25, base line y 125, ten slots of 20 pixels with middles at 15 + 20 b, bars
// reaching 9 pixels to either side.
#include <functional>

#include "histogram_plots.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

const std::vector<std::string> HistogramAxes = {
    "25,25 25,125", "25,125 225,125", "25,25 27,25", "27,25 25,16", "25,16 23,25", "23,25 25,25",
    "225,125 225,123", "225,123 234,125", "234,125 225,127", "225,127 225,125",
};

// Test 3: H1 {1, 2, 3, 10}; H0 {0.5, 1, 4, missing}; the chi-square sample {0.2, 9.99}. With
// automax the value axis ends at 10, w = 1: H1 in bins 2, 3, 4 (10 in none), each 1/4; H0 in bins
// 1, 2 (1 = 1 w opens the next bin), 5, each 1/3 of the three present values; chi-square in bins 1
// and 10, each 1/2. fmax = 1/2: 200 pixels per unit.
std::unique_ptr<TRMData> BootstrapRecord()
{
    auto d = PlotRecord(4);
    const long double h1[] = {1, 2, 3, 10};
    const long double h0[] = {0.5L, 1, 4, MissingValue};
    d->BootLrtH1[3][0] = 4;
    d->BootLrtH0ByTest[3] = CheckedVector<long double>(5, 0.0L);
    d->BootLrtH0ByTest[3][0] = 4;
    for (int s = 1; s <= 4; ++s) {
        d->BootLrtH1[3][s] = h1[s - 1];
        d->BootLrtH0ByTest[3][s] = h0[s - 1];
    }
    // The latest bootstrap's H0 store belongs to another test and is not read.
    d->BootLrtH0[0] = 2;
    d->BootLrtH0[1] = d->BootLrtH0[2] = 50;
    d->McChiSquare[0] = 2;
    d->McChiSquare[1] = 0.2L;
    d->McChiSquare[2] = 9.99L;
    return d;
}

std::vector<std::string> Tall(const TRecordingCanvas& canvas)
{
    // The rectangles that rise above the base line, described.
    std::vector<std::string> bars;
    for (const TCanvasCall& call : canvas.Of(TCanvasOp::Rectangle))
        if (call.Points[0].y() < 124) bars.push_back(Describe(call));
    return bars;
}

TEST(BootstrapHistogram, BinsTheStatisticsOfItsTestAndDrawsH0LeftAndH1RightOfEachSlot)
{
    const auto d = BootstrapRecord();
    TRecordingCanvas canvas(250, 150);
    const TBootstrapHistogramResult r = DrawBootstrapHistogram(canvas, *d, TBootstrapHistogramOptions{}, 3);
    EXPECT_EQ(r.Outcome, THistogramOutcome::Drawn);
    EXPECT_EQ(r.AutoMaximum, 10.0L);
    EXPECT_FALSE(r.NeitherBarNorLine);
    EXPECT_EQ(Lines(canvas), HistogramAxes);
    // The lower edges of the even bins: w, 3w, 5w, 7w, 9w.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"53,126   1", "93,126   3", "133,126   5", "173,126   7",
                                                        "213,126   9"}));
    // Twenty bars, H1's first; empty ones are one pixel high.
    EXPECT_EQ(canvas.Of(TCanvasOp::Rectangle).size(), 20u);
    EXPECT_EQ(Tall(canvas), (std::vector<std::string>{
        "rectangle 56,74 64,125 pen #ff0000 solid brush #ff0000",     // H1 bin 2: 125 - 50 - 1
        "rectangle 76,74 84,125 pen #ff0000 solid brush #ff0000",
        "rectangle 96,74 104,125 pen #ff0000 solid brush #ff0000",
        "rectangle 27,57 35,125 pen #00ff00 solid brush #00ff00",     // H0 bin 1: 125 - 66.7 - 1
        "rectangle 47,57 55,125 pen #00ff00 solid brush #00ff00",
        "rectangle 107,57 115,125 pen #00ff00 solid brush #00ff00",
    }));
    // H0 bin 3 is empty: one pixel high from the slot middle leftward.
    EXPECT_EQ(Described(canvas, TCanvasOp::Rectangle)[12], "rectangle 67,124 75,125 pen #00ff00 solid brush #00ff00");
    // The chi-square sample as a polyline after the bars.
    const std::vector<TCanvasCall> lines = canvas.Of(TCanvasOp::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(PointsOf(lines[0]), "25,125 37,25 57,125 77,125 97,125 117,125 137,125 157,125 177,125 197,125 217,25");
    EXPECT_EQ(lines[0].Pen, colours::Blue);
}

TEST(BootstrapHistogram, LinesComeInTheOrderH1H0TheoreticalAndEachBoxLeavesItsPartOut)
{
    const auto d = BootstrapRecord();
    TBootstrapHistogramOptions o;
    o.Bars = false;
    o.Line = true;
    TRecordingCanvas canvas(250, 150);
    DrawBootstrapHistogram(canvas, *d, o, 3);
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline), (std::vector<std::string>{
        "polyline 25,125 37,125 57,75 77,75 97,75 117,125 137,125 157,125 177,125 197,125 217,125 pen #ff0000 solid brush #ffffff",
        "polyline 25,125 37,58 57,58 77,125 97,125 117,58 137,125 157,125 177,125 197,125 217,125 pen #00ff00 solid brush #ffffff",
        "polyline 25,125 37,25 57,125 77,125 97,125 117,125 137,125 157,125 177,125 197,125 217,25 pen #0000ff solid brush #ffffff",
    }));
    EXPECT_TRUE(canvas.Of(TCanvasOp::Rectangle).empty());

    o.Bars = true;
    o.Line = false;
    o.H0 = o.H2 = false;
    TRecordingCanvas h1(250, 150);
    DrawBootstrapHistogram(h1, *d, o, 3);
    EXPECT_EQ(h1.Of(TCanvasOp::Rectangle).size(), 10u);
    EXPECT_TRUE(h1.Of(TCanvasOp::Polyline).empty());
}

TEST(BootstrapHistogram, AFixedMaximumSetsTheBinWidthAndValuesAboveItAreInNone)
{
    const auto d = BootstrapRecord();
    TBootstrapHistogramOptions o;
    o.AutoMax = false;
    o.Maximum = 5;  // w = 0.5: H1 1 -> bin 3, 2 -> 5, 3 -> 7; 10 beyond
    TRecordingCanvas canvas(250, 150);
    const TBootstrapHistogramResult r = DrawBootstrapHistogram(canvas, *d, o, 3);
    EXPECT_EQ(r.AutoMaximum, std::nullopt);
    const std::vector<TCanvasCall> h1 = canvas.Of(TCanvasOp::Rectangle);
    for (const int b : {3, 5, 7}) EXPECT_LT(h1[static_cast<std::size_t>(b - 1)].Points[0].y(), 124) << b;
    EXPECT_EQ(Texts(canvas)[1], "93,126   2");  // 1.5 without decimals
}

TEST(BootstrapHistogram, RefusalsAndEmptyStoresDrawNothing)
{
    const struct {
        const char* Name;
        std::int32_t Test;
        std::function<void(TRMData&, TBootstrapHistogramOptions&)> Change;
        THistogramOutcome Outcome;
    } cases[] = {
        // Tests above 10 keep no distributions (random splits and criteria reach 20).
        {"test 11", 11, [](TRMData&, TBootstrapHistogramOptions&) {}, THistogramOutcome::Nothing},
        {"test -1", -1, [](TRMData&, TBootstrapHistogramOptions&) {}, THistogramOutcome::Nothing},
        // The naive bootstrap stores no H0 statistics.
        {"empty H0 store", 3, [](TRMData& d, TBootstrapHistogramOptions&) { d.BootLrtH0ByTest[3] = {}; },
         THistogramOutcome::Nothing},
        {"no H1 samples", 3, [](TRMData& d, TBootstrapHistogramOptions&) { d.BootLrtH1[3][0] = 0; },
         THistogramOutcome::Nothing},
        {"every H0 statistic missing", 3,
         [](TRMData& d, TBootstrapHistogramOptions&) {
             for (int s = 1; s <= 4; ++s) d.BootLrtH0ByTest[3][s] = MissingValue;
         },
         THistogramOutcome::Nothing},
        // A store that says it holds more samples than it has: the ones it has are drawn.
        {"short H0 store", 3, [](TRMData& d, TBootstrapHistogramOptions&) { d.BootLrtH0ByTest[3][0] = 9; },
         THistogramOutcome::Drawn},
        {"no fixed maximum", 3, [](TRMData&, TBootstrapHistogramOptions& o) { o.AutoMax = false; },
         THistogramOutcome::InvalidMaximum},
    };
    for (const auto& c : cases) {
        auto d = BootstrapRecord();
        TBootstrapHistogramOptions o;
        c.Change(*d, o);
        TRecordingCanvas canvas(250, 150);
        const TBootstrapHistogramResult r = DrawBootstrapHistogram(canvas, *d, o, c.Test);
        EXPECT_EQ(r.Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(canvas.Calls.empty(), c.Outcome != THistogramOutcome::Drawn) << c.Name;
    }
}

TEST(BootstrapHistogram, NeitherBarNorLineDrawsTheAxesAndLabelsOnly)
{
    const auto d = BootstrapRecord();
    TBootstrapHistogramOptions o;
    o.Bars = o.Line = false;
    TRecordingCanvas canvas(250, 150);
    EXPECT_TRUE(DrawBootstrapHistogram(canvas, *d, o, 3).NeitherBarNorLine);
    EXPECT_EQ(Lines(canvas), HistogramAxes);
    EXPECT_EQ(Texts(canvas).size(), 5u);
    EXPECT_EQ(canvas.Calls.size(), HistogramAxes.size() + 5);
}

// ---- person fit ---------------------------------------------------------------------------------

// Six observations: 0 and 0.05 in bin 1, 0.1 opens bin 2, 0.95 in bin 10; 1.0 and the missing
// value in none. cmax = 2: 50 pixels per observation.
std::unique_ptr<TRMData> PersonFitRecord()
{
    auto d = PlotRecord(4);
    const long double values[] = {0, 0.05L, 0.1L, 0.95L, 1.0L, MissingValue};
    d->RunObservationCount = 6;
    for (int v = 1; v <= 6; ++v) d->PersonFit[v] = values[v - 1];
    d->PersonFit[7] = 0.5L;  // beyond the run's observations
    return d;
}

TEST(PersonFitHistogram, CountsEachIndexInItsBinAndDrawsBarsBinNumbersAndGrid)
{
    const auto d = PersonFitRecord();
    TPersonFitHistogramOptions o;
    o.Grid = true;
    o.Colour = colours::Blue;
    TRecordingCanvas canvas(250, 150);
    EXPECT_FALSE(DrawPersonFitHistogram(canvas, *d, o));
    std::vector<std::string> lines = HistogramAxes;
    for (const char* grid : {"25,125 225,125", "25,100 225,100", "25,75 225,75"}) lines.push_back(grid);
    EXPECT_EQ(Lines(canvas), lines);
    std::vector<std::string> texts = {"10,95 0.5"};
    for (int b = 1; b <= 10; ++b) texts.push_back(std::to_string(13 + 20 * b) + ",126 " + std::to_string(b));
    EXPECT_EQ(Texts(canvas), texts);
    const std::vector<std::string> bars = Described(canvas, TCanvasOp::Rectangle);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[0], "rectangle 26,25 44,125 pen #0000ff solid brush #0000ff");
    EXPECT_EQ(bars[1], "rectangle 46,75 64,125 pen #0000ff solid brush #0000ff");
    EXPECT_EQ(bars[2], "rectangle 66,125 84,125 pen #0000ff solid brush #0000ff");
    EXPECT_EQ(bars[9], "rectangle 206,75 224,125 pen #0000ff solid brush #0000ff");
    EXPECT_TRUE(canvas.Of(TCanvasOp::Polyline).empty());
}

TEST(PersonFitHistogram, ThirtyBinsAreSizedByTheirCount)
{
    // 200 / 30 pixels a slot, bars 2 pixels to either side; 0.95 in bin 29 (middle x 215).
    const auto d = PersonFitRecord();
    TPersonFitHistogramOptions o;
    o.BarCount = 30;
    o.Line = true;
    TRecordingCanvas canvas(250, 150);
    DrawPersonFitHistogram(canvas, *d, o);
    const std::vector<std::string> bars = Described(canvas, TCanvasOp::Rectangle);
    ASSERT_EQ(bars.size(), 30u);
    EXPECT_EQ(bars[28], "rectangle 213,25 217,125 pen #ff0000 solid brush #ff0000");
    EXPECT_EQ(Texts(canvas).size(), 30u);
    EXPECT_EQ(Texts(canvas).back(), "220,126 30");
    const std::vector<TCanvasCall> line = canvas.Of(TCanvasOp::Polyline);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(line[0].Points.size(), 31u);
    // Bins 1, 2 and 4 hold one each: 0, 0.05 (1.5 bins in) and 0.1 (3 bins in, the lower edge of bin 4).
    EXPECT_EQ(line[0].Points[1], QPoint(30, 25));
    EXPECT_EQ(line[0].Points[2], QPoint(37, 25));
    EXPECT_EQ(line[0].Points[3], QPoint(44, 125));
    EXPECT_EQ(line[0].Points[4], QPoint(50, 25));
}

TEST(PersonFitHistogram, NeitherBarNorLineDrawsBarsAndSaysSo)
{
    const auto d = PersonFitRecord();
    TPersonFitHistogramOptions o;
    o.Bars = o.Line = false;
    TRecordingCanvas canvas(250, 150);
    EXPECT_TRUE(DrawPersonFitHistogram(canvas, *d, o));
    EXPECT_EQ(canvas.Of(TCanvasOp::Rectangle).size(), 10u);
}

TEST(PersonFitHistogram, NoCountedIndexDrawsNothing)
{
    auto d = PersonFitRecord();
    d->RunObservationCount = 0;
    TRecordingCanvas canvas(250, 150);
    EXPECT_FALSE(DrawPersonFitHistogram(canvas, *d, TPersonFitHistogramOptions{}));
    EXPECT_TRUE(canvas.Calls.empty());
}

}  // namespace
}  // namespace kv::test
