// The latent-class plots on a recording canvas of 260 x 160, worked out by hand: margin 30, base
// line y 130, probabilities at y = round(130 - 100 p); items at x = 30 + 50 i - 25 for k = 3;
// the histogram's ten slots of 20 pixels with middles at 20 + 20 j and bars 9 pixels to either side.
#include "class_plots.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

// Ten lines: the two axes, then four for each arrow head. Tests add their own lines behind these,
// and index 10 of the recorded lines is the first one after the axes.
const std::vector<std::string> ClassAxes = {
    "30,30 30,130", "30,130 230,130", "30,30 32,30", "32,30 30,21", "30,21 28,30", "28,30 30,30",
    "230,130 230,128", "230,128 239,130", "239,130 230,132", "230,132 230,130",
};

// Slot 4: two classes over k = 3; class 2's third probability is missing. Simulated latent-class
// data with one true class; the true table's second row is left from an older simulation.
std::unique_ptr<TRMData> ProfileRecord()
{
    auto d = PlotRecord(3);
    d->DataSource = 32;
    TLcaParameterSet& s = d->LcaSolutions[4];
    s.Items = 3;
    s.Classes = 2;
    // The table counts from 0 while Param counts classes and items from 1, hence the shift in the
    // loop below.
    const long double p[2][3] = {{0.2L, 0.5L, 0.9L}, {0.8L, 0.6L, MissingValue}};
    for (int c = 1; c <= 2; ++c)
        for (int i = 1; i <= 3; ++i) s.Param[c][i] = p[c - 1][i - 1];
    // The true class count is deliberately smaller than the solution's two classes. If the plot
    // went by the latter, the stale second row of 0.9 would show up as an extra polyline at y 40.
    d->LcaTrueClassCount = 1;
    for (int i = 1; i <= 3; ++i) {
        d->LcaTrue.Param[1][i] = 0.3L;
        d->LcaTrue.Param[2][i] = 0.9L;
    }
    return d;
}

TLcaProfileOptions ProfileOptions()
{
    // Colours[0] belongs to the true profiles and Colours[c] to class c, so the entries from 1 on
    // line up with Classes.
    TLcaProfileOptions o;
    o.Classes[1] = o.Classes[2] = true;
    o.Colours[0] = QColor(112, 128, 144);
    o.Colours[1] = colours::Red;
    o.Colours[2] = colours::Blue;
    return o;
}

// Item 1 of class 1 shows the path of one value: p = 0.2 gives the point (55, 110), the circle 8
// pixels around it and the number 1 at 4 left and 7 up, (51, 103). The missing third probability
// of class 2 ends its polyline after two points and gets neither circle nor number.
TEST(LcaProfilePlot, EachCheckedClassIsAPolylineWithCirclesAndNumbersAndTheTrueProfilesDotted)
{
    const auto d = ProfileRecord();
    TRecordingCanvas canvas(260, 160);
    DrawLcaProfilePlot(canvas, *d, ProfileOptions(), 4);
    std::vector<std::string> lines = ClassAxes;
    // The two horizontal lines stand at p = 1 and p = 0.5.
    lines.push_back("30,30 230,30");
    lines.push_back("30,80 230,80");
    EXPECT_EQ(Lines(canvas), lines);
    EXPECT_EQ(Described(canvas, TCanvasOp::Line)[10], "line 30,30 230,30 pen #cccccc solid brush #ffffff");
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline), (std::vector<std::string>{
        "polyline 55,110 105,80 155,40 pen #ff0000 solid brush #ffffff",
        "polyline 55,50 105,70 pen #0000ff solid brush #ffffff",
        // Only the one simulated class, whatever the solution's class count.
        "polyline 55,100 105,100 155,100 pen #708090 dotted brush #ffffff",
    }));
    EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse), (std::vector<std::string>{
        "ellipse 47,102 63,118 pen #ff0000 solid brush #ffffff",
        "ellipse 97,72 113,88 pen #ff0000 solid brush #ffffff",
        "ellipse 147,32 163,48 pen #ff0000 solid brush #ffffff",
        "ellipse 47,42 63,58 pen #0000ff solid brush #ffffff",
        "ellipse 97,62 113,78 pen #0000ff solid brush #ffffff",
    }));
    // Numbers come class by class, then those of the true profile at y 93, which has numbers but
    // no circles, then the item labels and the two axis titles.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{
        "51,103 1", "101,73 1", "151,33 1", "51,43 2", "101,63 2", "51,93 1", "101,93 1", "151,93 1",
        "55,131 1", "105,131 2", "155,131 3", "190,131 Item", "3,45 p(+|c)",
    }));
}

// Each option is switched off against the full plot above. BulletSize is the half width of a
// circle: 3 around (55, 50) gives 52,47 to 58,53, and Fill gives it the class's colour as brush.
TEST(LcaProfilePlot, OptionsLeaveOutClassesCirclesNumbersAndTrueProfiles)
{
    const auto d = ProfileRecord();
    TLcaProfileOptions o = ProfileOptions();
    o.Classes[1] = false;
    o.Fill = true;
    o.BulletSize = 3;
    o.Numbers = false;
    o.ReferenceLine = false;
    TRecordingCanvas canvas(260, 160);
    DrawLcaProfilePlot(canvas, *d, o, 4);
    EXPECT_EQ(Lines(canvas).size(), ClassAxes.size() + 1);
    EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse), (std::vector<std::string>{
        "ellipse 52,47 58,53 pen #0000ff solid brush #0000ff",
        "ellipse 102,67 108,73 pen #0000ff solid brush #0000ff",
    }));
    // The true profile is drawn whether or not class 1's entry is checked.
    EXPECT_EQ(canvas.Of(TCanvasOp::Polyline).size(), 2u);
    // The five texts left are the three item labels and the two axis titles.
    EXPECT_EQ(Texts(canvas).size(), 5u);
    // Filling changes the brush, so it must be white again by the last call; otherwise the label
    // boxes would be painted in the class's colour.
    EXPECT_EQ(canvas.Calls.back().Brush, colours::White);

    // Fill is still on here, which must not bring back any circle once Circles is off. The one
    // polyline left is that of class 2.
    o.Circles = false;
    o.TrueProfiles = false;
    TRecordingCanvas bare(260, 160);
    DrawLcaProfilePlot(bare, *d, o, 4);
    EXPECT_TRUE(bare.Of(TCanvasOp::Ellipse).empty());
    EXPECT_EQ(bare.Of(TCanvasOp::Polyline).size(), 1u);
}

// Without a class list the plot stops after the frame and axes; the count allows for the ten axis
// lines and the two fills of a cleared canvas.
TEST(LcaProfilePlot, WithoutClassEntriesOnlyTheFrameAndOtherSourcesHaveNoTrueProfiles)
{
    auto d = ProfileRecord();
    TLcaProfileOptions o = ProfileOptions();
    o.ClassList = false;
    TRecordingCanvas frame(260, 160);
    DrawLcaProfilePlot(frame, *d, o, 4);
    EXPECT_EQ(frame.Calls.size(), ClassAxes.size() + 2);

    // The true table is still filled at this point; the data source alone decides that it is not
    // drawn, leaving the two class polylines.
    d->DataSource = 31;
    TRecordingCanvas real(260, 160);
    DrawLcaProfilePlot(real, *d, ProfileOptions(), 4);
    EXPECT_EQ(real.Of(TCanvasOp::Polyline).size(), 2u);
}

// ---- allocation histogram -------------------------------------------------------------------------

std::unique_ptr<TRMData> AllocationRecord(const std::vector<long double>& q)
{
    auto d = PlotRecord(3);
    d->RunObservationCount = static_cast<std::int32_t>(q.size());
    // Observations count from 1, and column 0 of an observation's row holds the probability that
    // the histogram sorts into bars.
    for (std::size_t v = 0; v < q.size(); ++v) d->LcaSolutions[2].Posterior[static_cast<std::int32_t>(v) + 1][0] = q[v];
    return d;
}

TEST(LcaAllocationHistogram, TenBarsOverHalfToOneWithTheLargestInTheTenth)
{
    // w = 0.05: 0.5 in bar 1, 0.62 in bar 3, 0.99 and both 1.0 in bar 10; the missing value in
    // none. M = 3: 33.3 pixels per observation.
    const auto d = AllocationRecord({1.0L, 0.5L, 0.62L, MissingValue, 0.99L, 1.0L});
    TAllocationHistogramOptions o;
    o.Grid = true;
    TRecordingCanvas canvas(260, 160);
    EXPECT_FALSE(DrawLcaAllocationHistogram(canvas, *d, o, 2));
    std::vector<std::string> lines = ClassAxes;
    lines.push_back("30,97 230,97");  // one observation up; g = 0 gets no line
    EXPECT_EQ(Lines(canvas), lines);
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"15,125 0", "15,92 1", "30,131 0.50", "225,131 1.00",
                                                        "115,131 p(class)", "6,40 freq"}));
    const std::vector<std::string> bars = Described(canvas, TCanvasOp::Rectangle);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[0], "rectangle 31,97 49,130 pen #00ff00 solid brush #00ff00");
    // A slot without observations still gets its rectangle, with no height, so the index of a bar
    // is always its slot number less one.
    EXPECT_EQ(bars[1], "rectangle 51,130 69,130 pen #00ff00 solid brush #00ff00");
    EXPECT_EQ(bars[2], "rectangle 71,97 89,130 pen #00ff00 solid brush #00ff00");
    EXPECT_EQ(bars[9], "rectangle 211,30 229,130 pen #00ff00 solid brush #00ff00");
}

// With equal values the slot width is 0 and a position cannot be found by division; all four
// observations have to end up in the last bar, which then has the full height.
TEST(LcaAllocationHistogram, EqualProbabilitiesAllFallInTheLastBar)
{
    const auto d = AllocationRecord({0.7L, 0.7L, 0.7L, 0.7L});
    TAllocationHistogramOptions o;
    o.Line = true;
    TRecordingCanvas canvas(260, 160);
    DrawLcaAllocationHistogram(canvas, *d, o, 2);
    const std::vector<std::string> bars = Described(canvas, TCanvasOp::Rectangle);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars[9], "rectangle 211,30 229,130 pen #00ff00 solid brush #00ff00");
    EXPECT_EQ(bars[8], "rectangle 191,130 209,130 pen #00ff00 solid brush #00ff00");
    // The line starts on the axis at x 30, and its ten further points stand 2 pixels right of the
    // bar middles: 42 for the middle 40, 222 for 220.
    EXPECT_EQ(PointsOf(canvas.Of(TCanvasOp::Polyline).at(0)),
              "30,130 42,130 62,130 82,130 102,130 122,130 142,130 162,130 182,130 202,130 222,30");
    EXPECT_EQ(Texts(canvas)[0], "30,131 0.70");
}

// With no observations there is no smallest value and no highest count to scale by, so the canvas
// is not even cleared. The result is true only when neither bars nor line were chosen and the plot
// fell back to bars, which lets a caller notice the change.
TEST(LcaAllocationHistogram, NoObservationsDrawNothingAndNeitherBarNorLineDrawsBars)
{
    const auto none = AllocationRecord({});
    TRecordingCanvas empty(260, 160);
    EXPECT_FALSE(DrawLcaAllocationHistogram(empty, *none, TAllocationHistogramOptions{}, 2));
    EXPECT_TRUE(empty.Calls.empty());

    const auto d = AllocationRecord({0.6L, 0.9L});
    TAllocationHistogramOptions o;
    o.Bars = o.Line = false;
    TRecordingCanvas canvas(260, 160);
    EXPECT_TRUE(DrawLcaAllocationHistogram(canvas, *d, o, 2));
    EXPECT_EQ(canvas.Of(TCanvasOp::Rectangle).size(), 10u);
}

}  // namespace
}  // namespace kv::test
