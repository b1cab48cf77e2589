// The scatter plots on a recording canvas, coordinates worked out by hand: centre
// ((W-50) div 2 + 25, (H-50) div 2 + 25), scales (W-50)/R and (H-50)/R, dots at the rounded
// products, labels 5 pixels right of and below the dot's centre.
#include "plot_test_support.h"
#include "scatter_plots.h"

namespace kv::test {
namespace {

// ---- split plot: test 7, k = 4 on 650 x 450 ----------------------------------------------------
// Group I within -1.2..2.7 gives Ceil 3 and Floor -2, a range of 6; group II's is 4; R = 6.
// sx = 100, sy = 66.67 (rounded 67 for the grid); centre (325, 225).
std::unique_ptr<TRMData> SplitRecord()
{
    // The record holds data for four items; rows of its tables are counted from 1, hence the i - 1
    // into the arrays below.
    auto d = PlotRecord(4);
    const long double groupI[] = {-1.2L, 2.7L, 0.52L, 1.0L};
    const long double groupII[] = {-0.8L, 1.9L, 0.48L, -1.0L};
    const long double z[] = {0.5L, -2.0L, -1.234L, 1.23L};
    for (int i = 1; i <= 4; ++i) {
        d->LrtSnapshots[7].Tables[0][i][1] = groupI[i - 1];
        d->LrtSnapshots[7].Tables[0][i][2] = groupII[i - 1];
        d->LrtItemZ[i][7] = z[i - 1];
        // Another test's table and z values, which test 7 must not show.
        d->LrtSnapshots[6].Tables[0][i][1] = d->LrtSnapshots[6].Tables[0][i][2] = 5;
        d->LrtItemZ[i][6] = 9;
    }
    return d;
}

// Four arrow heads of four lines each, in the order top, bottom, right, left. Each starts at the
// end of its axis, has its tip 9 pixels further out and sides 2 pixels off the axis, and returns
// to its start.
const std::vector<std::string> SplitArrows = {
    "325,25 327,25",   "327,25 325,16",   "325,16 323,25",   "323,25 325,25",
    "325,425 327,425", "327,425 325,434", "325,434 323,425", "323,425 325,425",
    "625,225 625,223", "625,223 634,225", "634,225 625,227", "625,227 625,225",
    "25,225 25,223",   "25,223 16,225",   "16,225 25,227",   "25,227 25,225",
};

// The corners are those of the square around the dot, so the centre lies halfway: 202 to 208 means
// 205 with the default size of 3.
std::string Dot(const char* corners, const char* brush) { return std::string("ellipse ") + corners + " pen #000000 solid brush " + brush; }

TEST(SplitScatterPlot, AxesCaptionsDiagonalDotsAndItemNumbers)
{
    const auto d = SplitRecord();
    TRecordingCanvas canvas(650, 450);
    DrawSplitScatterPlot(canvas, *d, TScatterPlotOptions{}, 7);
    // The two axes come first and then the diagonal, which ends 10 pixels inside the drawn area on
    // each side: 35 and 615 within 25..625, 415 and 35 within 25..425.
    std::vector<std::string> lines = {"25,225 625,225", "325,25 325,425", "35,415 615,35"};
    lines.insert(lines.end(), SplitArrows.begin(), SplitArrows.end());
    EXPECT_EQ(Lines(canvas), lines);
    // Item 1 as an example: -1.2 times 100 is -120, so x is 325 - 120 = 205. -0.8 times 66.67
    // rounds to -53, and as pixels count downwards y is 225 + 53 = 278. Its label therefore starts
    // at 210,283.
    EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse), (std::vector<std::string>{
        Dot("202,275 208,281", "#ff0000"),   // (-120, -53)
        Dot("592,95 598,101", "#ff0000"),    // (270, 127)
        Dot("374,190 380,196", "#ff0000"),   // (52, 32)
        Dot("422,289 428,295", "#ff0000"),   // (100, -67)
    }));
    // The caption of the x axis is asked for at its arrow head and moved in to be printed whole.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{MovedInside(canvas, 640, 222, "(I)"), "319,10 (II)", "210,283 1",
                                                        "600,103 2", "382,198 3", "430,297 4"}));
    // Each label is written on white after its dot.
    EXPECT_EQ(canvas.Calls.back().Brush, colours::White);
}

TEST(SplitScatterPlot, BothGridsRunFromMinusRToRWithoutZeroAndLabelsCarryValuesAndZ)
{
    const auto d = SplitRecord();
    TScatterPlotOptions o;
    o.Diagonal = false;
    o.XGrid = o.YGrid = o.Values = o.ZValues = true;
    TRecordingCanvas canvas(650, 450);
    DrawSplitScatterPlot(canvas, *d, o, 7);
    std::vector<std::string> lines = {"25,225 625,225", "325,25 325,425"};
    // Steps of 100 from 325 - 600 to 325 + 600. R spans the whole width of the drawn area, so only
    // -3 to 3 fall inside it, yet the lines are asked for up to -6 and 6. The step to 325 is left
    // out because the axis is there.
    for (int x : {-275, -175, -75, 25, 125, 225, 425, 525, 625, 725, 825, 925})
        lines.push_back(std::to_string(x) + ",25 " + std::to_string(x) + ",425");
    // The step is rounded to 67 once and then multiplied, so the line for -6 lies at 225 + 402 =
    // 627; the unrounded scale would give 625. The dots use the unrounded scale.
    for (int y : {627, 560, 493, 426, 359, 292, 158, 91, 24, -43, -110, -177})
        lines.push_back("25," + std::to_string(y) + " 625," + std::to_string(y));
    lines.insert(lines.end(), SplitArrows.begin(), SplitArrows.end());
    EXPECT_EQ(Lines(canvas), lines);
    // With the diagonal off, the third line is the first of the grid.
    EXPECT_EQ(Described(canvas, TCanvasOp::Line)[2], "line -275,25 -275,425 pen #cccccc solid brush #ffffff");
    // Grid numbers stand 2 pixels right of and below their place, and 0 is written on both axes
    // although it has no grid line. They come before the item labels, which are written with the
    // dots.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{
        MovedInside(canvas, 640, 222, "(I)"), "319,10 (II)",
        "-273,227 -6", "-173,227 -5", "-73,227 -4", "27,227 -3", "127,227 -2", "227,227 -1", "327,227 0",
        "427,227 1", "527,227 2", "627,227 3", "727,227 4", "827,227 5", "927,227 6",
        "327,629 -6", "327,562 -5", "327,495 -4", "327,428 -3", "327,361 -2", "327,294 -1", "327,227 0",
        "327,160 1", "327,93 2", "327,26 3", "327,-41 4", "327,-108 5", "327,-175 6",
        "210,283 1 (-1.20/-0.80) [ 0.50]",
        MovedInside(canvas, 600, 103, "2 (2.70/1.90) [-2.00]"),
        "382,198 3 (0.52/0.48) [-1.23]",
        "430,297 4 (1.00/-1.00) [ 1.23]",
    }));
    // The image is wider than high: a dot at x = 1 lies on the vertical grid line labelled 1.
    const TCanvasCall dot = canvas.Of(TCanvasOp::Ellipse)[3];
    // The corners 422 and 428 give 425, which is the centre 325 plus one step of 100.
    EXPECT_EQ((dot.Points[0].x() + dot.Points[1].x()) / 2, 425);
}

TEST(SplitScatterPlot, LabelOptionsAndDotSize)
{
    const auto d = SplitRecord();
    // Used only to measure texts. It must have the size of the canvas drawn on, because the limits
    // for moving a text come from its width and height.
    const TRecordingCanvas measure(650, 450);
    const struct {
        const char* Case;
        TScatterPlotOptions Options;
        std::string FirstDot;
        std::vector<std::string> Labels;
    } cases[] = {
        {"no item numbers: no label, whatever the other boxes say",
         {3, colours::Teal, false, true, true, true, false, false},
         Dot("202,275 208,281", "#008080"),
         {}},
        {"dot size 10: a square 20 pixels wide",
         {10, colours::Red, true, false, true, true, false, false},
         Dot("195,268 215,288", "#ff0000"),
         {"210,283 1 [ 0.50]", MovedInside(measure, 600, 103, "2 [-2.00]"), "382,198 3 [-1.23]", "430,297 4 [ 1.23]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TRecordingCanvas canvas(650, 450);
        DrawSplitScatterPlot(canvas, *d, c.Options, 7);
        EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse)[0], c.FirstDot);
        std::vector<std::string> texts = Texts(canvas);
        // The two axis captions are always written first here; without them only the labels remain
        // to compare. The labels of the second case start at 210,283 as they do for dots of size
        // 3, because the distance is taken from the centre and not from the rim.
        texts.erase(texts.begin(), texts.begin() + 2);
        EXPECT_EQ(texts, c.Labels);
    }
}

// ---- simulated plot: k = 4 on 450 x 450 --------------------------------------------------------
// Both series reach Ceil 2 or Floor -2, so R = 4 and both scales are 100; centre (225, 225).
TEST(SimCmlScatterPlot, CaptionsAndDotsAtProductsRoundedHalfToEven)
{
    const auto d = PlotRecord(4);
    TItemVector sim{};
    TItemVector cml{};
    // 0.125 and 0.375 are exact in binary, so the products 12.5 and 37.5 are true halves and show
    // the rounding rule. Rounding halves away from zero would put the first dot at 13 instead of
    // 12. Values such as 0.12 would not test this.
    const long double x[] = {0.125L, -0.375L, 1.5L, -2};
    const long double y[] = {0.375L, 0.125L, -1.0L, 1.25L};
    for (int i = 1; i <= 4; ++i) {
        sim[i] = x[i - 1];
        cml[i] = y[i - 1];
        d->LrtItemZ[i][0] = 7;  // the simulated plot has no z values
    }
    TScatterPlotOptions o;
    // The option is on while the labels are expected to hold bare item numbers.
    o.ZValues = true;
    TRecordingCanvas canvas(450, 450);
    DrawSimCmlScatterPlot(canvas, *d, o, sim, cml);
    EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse), (std::vector<std::string>{
        Dot("234,184 240,190", "#ff0000"),   // 12.5 -> 12, 37.5 -> 38
        Dot("184,210 190,216", "#ff0000"),   // -37.5 -> -38, 12.5 -> 12
        Dot("372,322 378,328", "#ff0000"),
        Dot("22,97 28,103", "#ff0000"),
    }));
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"410,228 Sim", "228,5 CML", "242,192 1", "192,218 2",
                                                        "380,330 3", "30,105 4"}));
    std::vector<std::string> lines = Lines(canvas);
    // Keeps the two axes and the diagonal; the arrow heads are already compared in the split plot.
    lines.resize(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"25,225 425,225", "225,25 225,425", "35,415 415,35"}));
}

// ---- guards -----------------------------------------------------------------------------------

TEST(ScatterPlots, MissingValuesAndAZeroRangeAreKeptOutOfTheScales)
{
    const struct {
        const char* Case;
        // A plain function pointer is enough because the lambdas capture nothing. Each case
        // changes a fresh record, so no case sees another's changes.
        void (*Change)(TRMData&);
        std::size_t Dots;
        std::vector<std::string> XGrid;  // the grid numbers along the x axis
    } cases[] = {
        {"item 2 missing in group I: its 3.4 in group II stays out of the range (R = 4, sx 150)",
         [](TRMData& d) {
             d.LrtSnapshots[7].Tables[0][2][1] = MissingValue;
             d.LrtSnapshots[7].Tables[0][2][2] = 3.4L;
         },
         3, {"-273,227 -4", "-123,227 -3", "27,227 -2", "177,227 -1", "327,227 0", "477,227 1", "627,227 2",
             "777,227 3", "927,227 4"}},
        {"item 3 missing in group II",
         [](TRMData& d) { d.LrtSnapshots[7].Tables[0][3][2] = MissingValue; },
         3, {"-273,227 -6", "-173,227 -5", "-73,227 -4", "27,227 -3", "127,227 -2", "227,227 -1", "327,227 0",
             "427,227 1", "527,227 2", "627,227 3", "727,227 4", "827,227 5", "927,227 6"}},
        {"every value exactly 0: R = 2 instead of a division by zero",
         [](TRMData& d) {
             // Ceil and Floor are both 0 here. With R = 2 a step is 300 pixels, and the four dots
             // are still drawn, all on the centre.
             for (int i = 1; i <= 4; ++i) d.LrtSnapshots[7].Tables[0][i][1] = d.LrtSnapshots[7].Tables[0][i][2] = 0;
         },
         4, {"-273,227 -2", "27,227 -1", "327,227 0", "627,227 1", "927,227 2"}},
        {"every item missing",
         [](TRMData& d) {
             // One missing group is enough to drop an item. The axes and grid are drawn all the
             // same, with the same R = 2 as for a zero range.
             for (int i = 1; i <= 4; ++i) d.LrtSnapshots[7].Tables[0][i][1] = MissingValue;
         },
         0, {"-273,227 -2", "27,227 -1", "327,227 0", "627,227 1", "927,227 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const auto d = SplitRecord();
        c.Change(*d);
        TScatterPlotOptions o;
        o.XGrid = true;
        TRecordingCanvas canvas(650, 450);
        DrawSplitScatterPlot(canvas, *d, o, 7);
        EXPECT_EQ(canvas.Of(TCanvasOp::Ellipse).size(), c.Dots);
        std::vector<std::string> texts = Texts(canvas);
        texts.erase(texts.begin(), texts.begin() + 2);
        // The y grid is off, so the item labels follow the x numbers and are cut off here. Should
        // too few texts be written, resize fills up with empty strings and the comparison fails.
        texts.resize(c.XGrid.size());
        EXPECT_EQ(texts, c.XGrid);
    }
}

TEST(ScatterPlots, HugeValuesDrawInFewCallsWithinThePixelBand)
{
    const auto d = SplitRecord();
    // Ceil is 1e300 and R twice that, far beyond what an int holds, so scales and loop limits have
    // to cope with it before anything becomes a pixel.
    d->LrtSnapshots[7].Tables[0][1][1] = 1e300L;
    d->LrtSnapshots[7].Tables[0][2][2] = 1e6L;
    TScatterPlotOptions o;
    o.XGrid = o.YGrid = true;
    TRecordingCanvas canvas(650, 450);
    DrawSplitScatterPlot(canvas, *d, o, 7);
    // R = 2e300: both scales round to 0 pixels, so only the number 0 is written on each axis.
    std::vector<std::string> texts = Texts(canvas);
    // The first 0 belongs to the x axis and the second to the y axis; both stand at the centre, so
    // they look alike.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.begin() + 4),
              (std::vector<std::string>{"327,227 0", "327,227 0"}));
    // A grid loop that ran on from -R to R would never end in practice. The limit leaves room for
    // axes, arrow heads, dots and labels but not for a grid.
    EXPECT_LT(canvas.Calls.size(), 40u);
    // 1e300 times 600 / 2e300 is 300 pixels right of the centre.
    EXPECT_EQ(Described(canvas, TCanvasOp::Ellipse)[0], Dot("622,222 628,228", "#ff0000"));
}

}  // namespace
}  // namespace kv::test
