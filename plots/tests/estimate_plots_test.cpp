// The item and person estimate plots on a recording canvas. Every coordinate below was worked out
// by hand from the layout: margin 25, axis at yMid = (H - 25) div 2 + 25, slot middles and the
// value scale dy = (H - 50) / R, each pixel rounded half to even.
#include "estimate_plots.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

// Every curve drawn in its first colour, nothing else on.
TEstimatePlotOptions CurvesOnly()
{
    TEstimatePlotOptions o;
    // The braces set, in order, whether the curve is drawn, whether its values are printed beside
    // it, and its colour. Taking the colours from the table lets the tests below tell the curves
    // apart by pen.
    for (const TEstimateCurveControls& c : EstimateCurveTable) o.Curve(c.Curve) = {true, false, c.Colour};
    return o;
}

std::string Poly(const char* points, const char* pen) { return std::string("polyline ") + points + " pen " + pen + " solid brush #ffffff"; }

// ---- item plot: k = 4 on 450 x 250 --------------------------------------------------------------
// yMid = 137; slots 100 wide, middles 75, 175, 275, 375; the values without PROX lie in -2..2, so
// R = 4 and dy = 50: y = 137 - 50 v.
std::unique_ptr<TRMData> ItemRecord()
{
    // The record's arrays are filled from index 1, one entry per item, so the plain arrays below
    // are read at i - 1. The tests change single entries of a fresh record and rely on the rest
    // staying as set here.
    auto d = PlotRecord(4);
    const long double cml[] = {-1.5L, -0.5L, 0.25L, 1.75L};
    // Several values are chosen to land on half pixels and so pin the rounding: -1.25 gives 137 +
    // 62.5 = 199.5, drawn at 200, while -0.75 gives 174.5, drawn at 174.
    const long double pair[] = {-1.25L, -0.75L, 0.5L, 1.5L};
    const long double corr[] = {-1.2L, -0.7L, 0.4L, 1.5L};
    // The outer values -2 and 2 are the largest in size among the methods that enter the range, so
    // they alone fix R = 2 * 2 = 4. Changing them moves the expected pixels of the other curves
    // too.
    const long double uml1[] = {-2, -0.5L, 0.5L, 2};
    const long double minchi[] = {-1, 0, 0.75L, 1};
    const long double prox[] = {-3, -1, 1, 3};  // outside the range, which PROX does not enter
    const long double sim[] = {-1, -0.25L, 0.5L, 0.75L};
    const long double share[] = {0.75L, 0.5L, 0.3L, 0.125L};
    for (int i = 1; i <= 4; ++i) {
        d->CmlSigma[i][0] = cml[i - 1];
        d->PairSigma[i] = pair[i - 1];
        d->PairCorrSigma[i] = corr[i - 1];
        d->Uml1Sigma[i] = uml1[i - 1];
        // A missing estimate is not left out of the curve: its point is expected on the axis at
        // 137, and its printed value is a lone dot.
        d->Uml2Sigma[i] = MissingValue;
        d->MinchiSigma[i] = minchi[i - 1];
        d->ProxSigma[i] = prox[i - 1];
        d->SimItemParams[i][0] = sim[i - 1];
        d->ItemProportion[i][0] = share[i - 1];
    }
    // With 31 the SIM parameters count as those of a Rasch simulation, so their curve is drawn and
    // they enter the range. A case further down switches to 32, where neither happens.
    d->DataSource = 31;
    // The item plot draws PAIR + corr only with this flag set; without it seven polylines remain
    // instead of eight.
    d->PairCorrectionApplied = true;
    return d;
}

// Fifteen lines: three axis strokes, then three arrowheads of four strokes each. The order
// matters, because the tests compare the whole sequence and find the first grid line at index 15.
const std::vector<std::string> ItemAxes = {
    "25,25 25,137",  "25,137 425,137", "25,137 25,225",                                    // axes
    "25,25 27,25",   "27,25 25,16",    "25,16 23,25",    "23,25 25,25",                     // up
    "25,225 27,225", "27,225 25,234",  "25,234 23,225",  "23,225 25,225",                   // down
    "425,137 425,135", "425,135 434,137", "434,137 425,139", "425,139 425,137",             // right
};

TEST(ItemEstimatesPlot, AxesAndOnePolylinePerMethodInDrawingOrder)
{
    const auto d = ItemRecord();
    TRecordingCanvas canvas(450, 250);
    DrawItemEstimatesPlot(canvas, *d, CurvesOnly());
    EXPECT_EQ(Lines(canvas), ItemAxes);
    EXPECT_EQ(Texts(canvas), std::vector<std::string>{"437,132 i"});
    // The list also fixes the drawing order, on which later tests depend when they pick SIM as the
    // first polyline, CML as the second and PROX as the last.
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline), (std::vector<std::string>{
        Poly("75,187 175,150 275,112 375,100", "#000000"),   // SIM; -0.25 at 149.5 and 0.75 at 99.5
        Poly("75,212 175,162 275,124 375,50", "#ff0000"),    // CML; 0.25 at 124.5, 1.75 at 49.5
        Poly("75,200 175,174 275,112 375,62", "#008000"),    // PAIR; 199.5 and 174.5
        Poly("75,197 175,172 275,117 375,62", "#008080"),    // PAIR + corr
        Poly("75,237 175,162 275,112 375,37", "#000080"),    // UML (Iter Sig)
        Poly("75,137 175,137 275,137 375,137", "#0000ff"),   // UML (Iter Eps): missing, on the axis
        Poly("75,187 175,137 275,100 375,87", "#800080"),    // MINCHI
        Poly("75,287 175,187 275,87 375,-13", "#808080"),    // PROX, beyond the range
    }));
}

TEST(ItemEstimatesPlot, GridLabelsFrequenciesAndValueLabels)
{
    const auto d = ItemRecord();
    TEstimatePlotOptions o = CurvesOnly();
    // Only Draw is cleared; the two curves wanted here are then set again in full. UML (Iter Eps)
    // is one of them because its values are missing in the record, which shows how the labels
    // treat them.
    for (TCurveOptions& c : o.Curves) c.Draw = false;
    o.Curve(TEstimateCurve::Cml) = {true, true, colours::Red};
    o.Curve(TEstimateCurve::Uml2) = {true, true, colours::Blue};
    o.Grid = o.XLabels = o.Frequencies = o.Line = true;
    TRecordingCanvas canvas(450, 250);
    DrawItemEstimatesPlot(canvas, *d, o);

    // Grid lines follow the axes and run upwards in value from -2 to 2. There is none at 0, where
    // the horizontal axis already lies, although the number 0 is still printed.
    std::vector<std::string> lines = ItemAxes;
    for (const char* grid : {"25,237 425,237", "25,187 425,187", "25,87 425,87", "25,37 425,37"}) lines.push_back(grid);
    EXPECT_EQ(Lines(canvas), lines);
    EXPECT_EQ(Described(canvas, TCanvasOp::Line)[15], "line 25,237 425,237 pen #cccccc solid brush #ffffff");
    // Offsets are applied before rounding. The first share's bar top lies at 137 - 0.75 * 50 =
    // 99.5 and is drawn at 100, but its label goes 25 pixels higher, at 74.5, and so to 74. Curve
    // values stand 5 pixels right of the slot middle at the height of their point.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{
        "437,132 i",
        "10,232 -2", "10,182 -1", "10,132 0", "10,82 1", "10,32 2",                 // grid numbers at y - 5
        "73,138 1", "173,138 2", "273,138 3", "373,138 4",                          // item numbers
        "57,74   75.0", "157,87   50.0", "257,97   30.0", "357,106   12.5",         // shares above the bars
        "80,212 -1.500", "180,162 -0.500", "280,124  0.250", "380,50  1.750",       // CML values
        "80,137      .", "180,137      .", "280,137      .", "380,137      .",      // missing values
    }));
    // A share of 1.0 is as tall as one unit of the difficulty scale: 0.5 gives 25 pixels.
    EXPECT_EQ(Described(canvas, TCanvasOp::Rectangle), (std::vector<std::string>{
        "rectangle 65,100 85,137 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 165,112 185,137 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 265,122 285,137 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 365,131 385,137 pen #c0c0c0 solid brush #c0c0c0",
    }));
    // The frequency line comes before the curves and passes through the tops of the bars. It still
    // carries the grey brush of the bars, while the curves after it have the white one.
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline), (std::vector<std::string>{
        "polyline 75,100 175,112 275,122 375,131 pen #c0c0c0 solid brush #c0c0c0",
        Poly("75,212 175,162 275,124 375,50", "#ff0000"),
        Poly("75,137 175,137 275,137 375,137", "#0000ff"),
    }));
}

TEST(ItemEstimatesPlot, BarWidthAndColourFromTheirOptions)
{
    // The text must match a listed width exactly. A number that is not listed, such as 15, or a
    // leading space before 20 gives the fallback of 1.
    const struct {
        std::string Item;
        std::int32_t HalfWidth;
    } widths[] = {{"2", 2}, {"5", 5}, {"10", 10}, {"20", 20}, {"50", 50}, {"15", 1}, {"", 1}, {" 20", 1}};
    for (const auto& w : widths) EXPECT_EQ(BarHalfWidthOf(w.Item), w.HalfWidth) << w.Item;

    const auto d = ItemRecord();
    TEstimatePlotOptions o;
    o.Frequencies = true;
    o.Values = false;
    o.BarHalfWidth = BarHalfWidthOf("20");
    o.BarColour = colours::Olive;
    TRecordingCanvas canvas(450, 250);
    DrawItemEstimatesPlot(canvas, *d, o);
    // "20" makes the first bar 40 pixels wide around its middle at 75.
    EXPECT_EQ(Described(canvas, TCanvasOp::Rectangle)[0], "rectangle 55,100 95,137 pen #808000 solid brush #808000");
}

TEST(ItemEstimatesPlot, RangeAndCurveConditions)
{
    // Change edits a fresh record before drawing. CmlPoints shows the scale through one known
    // curve, Polylines which curves take part, and Grid the whole numbers from the rounded-down
    // minimum to the rounded-up maximum of the range.
    const struct {
        const char* Case;
        void (*Change)(TRMData&);
        const char* CmlPoints;
        std::size_t Polylines;  // of the eight curves
        std::vector<std::string> Grid;
    } cases[] = {
        {"every estimate 0 or missing gives R = 1: PROX's 0.25 lies 50 pixels up",
         [](TRMData& d) {
             // PROX keeps the one value that is not zero, to show that it is scaled by the range
             // without widening it. UML (Iter Eps) is already missing in the record.
             for (int i = 1; i <= 4; ++i) {
                 d.CmlSigma[i][0] = d.PairSigma[i] = d.PairCorrSigma[i] = d.Uml1Sigma[i] = d.MinchiSigma[i] = 0;
                 d.SimItemParams[i][0] = MissingValue;
                 d.ProxSigma[i] = i == 1 ? 0.25L : 0;
             }
         },
         "75,137 175,137 275,137 375,137", 8, {"10,132 0"}},
        {"an estimate of 15 caps R at 20 (dy 10); the grid still numbers up to 15",
         [](TRMData& d) {
             // The other methods are zeroed so that CML alone sets the range, from -1.5 to 15.
             // Doubling 15 would give R = 30, which is cut to 20, so 15 itself lies 150 pixels
             // above the axis, at -13, outside the image.
             for (int i = 1; i <= 4; ++i) d.PairSigma[i] = d.PairCorrSigma[i] = d.Uml1Sigma[i] = d.MinchiSigma[i] = 0;
             for (int i = 1; i <= 4; ++i) d.SimItemParams[i][0] = 0;
             d.CmlSigma[2][0] = 15;
         },
         "75,152 175,-13 275,134 375,120", 8,
         {"10,152 -2", "10,142 -1", "10,132 0", "10,122 1", "10,112 2", "10,102 3", "10,92 4", "10,82 5", "10,72 6", "10,62 7", "10,52 8",
          "10,42 9", "10,32 10", "10,22 11", "10,12 12", "10,2 13", "10,1 14", "10,-18 15"}},
        {"after a latent-class simulation neither SIM's curve nor its values (3) enter",
         [](TRMData& d) {
             // If the 3 entered the range, R would be 6 and the CML points would move as in the
             // next case. They stay at the places for R = 4.
             d.DataSource = 32;
             d.SimItemParams[4][0] = 3;
         },
         "75,212 175,162 275,124 375,50", 7, {"10,232 -2", "10,182 -1", "10,132 0", "10,82 1", "10,32 2"}},
        {"a Rasch simulation's SIM values enter the range: 3 makes R = 6",
         [](TRMData& d) { d.SimItemParams[4][0] = 3; },
         "75,187 175,154 275,129 375,79", 8,
         {"10,198 -2", "10,165 -1", "10,132 0", "10,99 1", "10,66 2", "10,33 3"}},
        {"PAIR + corr only when the correction pass ran",
         [](TRMData& d) { d.PairCorrectionApplied = false; },
         "75,212 175,162 275,124 375,50", 7, {"10,232 -2", "10,182 -1", "10,132 0", "10,82 1", "10,32 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const auto d = ItemRecord();
        c.Change(*d);
        TEstimatePlotOptions o = CurvesOnly();
        o.Grid = true;
        TRecordingCanvas canvas(450, 250);
        DrawItemEstimatesPlot(canvas, *d, o);
        const std::vector<TCanvasCall> polylines = canvas.Of(TCanvasOp::Polyline);
        EXPECT_EQ(polylines.size(), c.Polylines);
        // The red pen identifies CML, whose place in the list shifts when SIM is not drawn.
        for (const TCanvasCall& p : polylines)
            if (p.Pen == colours::Red) {
                EXPECT_EQ(PointsOf(p), c.CmlPoints);
            }
        std::vector<std::string> texts = Texts(canvas);
        // What is left are the grid numbers alone, since value labels, item numbers and
        // frequencies are off in these options.
        texts.erase(texts.begin());  // the axis letter
        EXPECT_EQ(texts, c.Grid);
    }
    // R = 1: the only curve off the axis is PROX at 137 - 0.25 * 200.
    const auto d = ItemRecord();
    cases[0].Change(*d);
    TRecordingCanvas canvas(450, 250);
    DrawItemEstimatesPlot(canvas, *d, CurvesOnly());
    // PROX is drawn last, hence back(). Its first point lies at 137 - 50 = 87.
    EXPECT_EQ(PointsOf(canvas.Of(TCanvasOp::Polyline).back()), "75,87 175,137 275,137 375,137");
}

// ---- person plot: k = 4 on 455 x 290 ------------------------------------------------------------
// yMid = 157; five score slots 81 wide, middles 65.5, 146.5, 227.5, 308.5, 389.5 (drawn at 66, 146,
// 228, 308, 390); WLE reaches 2.6, so R = 2 Ceil(2.6) = 6 and dy = 40: y = 157 - 40 v. Shares are
// scaled by hF = 240 div 2 = 120.
std::unique_ptr<TRMData> PersonRecord()
{
    auto d = PlotRecord(4);
    const long double cml[] = {-1.5L, 0, 1.5L};
    const long double pair[] = {-1.4L, 0.1L, 1.4L};
    const long double corr[] = {-1.3L, 0, 3.5L};  // beyond 2.6: PAIR + corr does not enter the range
    const long double uml1[] = {-1.8L, 0, 1.8L};
    const long double uml2[] = {-1.7L, 0, 1.7L};
    const long double minchi[] = {-1.6L, 0.0625L, 1.6L};
    // These methods are filled for scores 1 to 3 only, without the extreme scores 0 and 4. PROX
    // and WLE below have entries for all five scores, so their loop starts at 0.
    for (int r = 1; r <= 3; ++r) {
        d->CmlKsi[r][0] = cml[r - 1];
        d->PairKsi[r] = pair[r - 1];
        d->PairCorrKsi[r] = corr[r - 1];
        d->Uml1Ksi[r] = uml1[r - 1];
        d->Uml2Ksi[r] = uml2[r - 1];
        d->MinchiKsi[r] = minchi[r - 1];
    }
    // The 9s at the extreme scores are far beyond the WLE values. If PROX entered the range, R
    // would be 18 instead of 6 and all expected pixels off the axis would change.
    const long double prox[] = {-9, -1.2L, 0, 1.2L, 9};
    const long double wle[] = {-2.6L, -1.2L, 0, 1.2L, 2.6L};
    const long double share[] = {0.1L, 0.2L, 0.4L, 0.2L, 0.1L};
    // Running totals of the shares above, kept as separate data so that a test can tell which of
    // the two arrays the bars and the line read.
    const long double cumulative[] = {0.1L, 0.3L, 0.7L, 0.9L, 1.0L};
    for (int r = 0; r <= 4; ++r) {
        d->ProxKsi[r] = prox[r];
        d->WleKsi[r][0] = wle[r];
        d->ScoreProportion[r][0] = share[r];
        d->ScoreCumulative[r][0] = cumulative[r];
    }
    d->PairCorrectionApplied = false;  // the person plot draws PAIR + corr all the same
    return d;
}

TEST(PersonEstimatesPlot, AxesAndOnePolylinePerMethodOverItsScores)
{
    const auto d = PersonRecord();
    TRecordingCanvas canvas(455, 290);
    DrawPersonEstimatesPlot(canvas, *d, CurvesOnly());
    EXPECT_EQ(Lines(canvas), (std::vector<std::string>{
        "25,25 25,157", "25,157 430,157", "25,157 25,265",
        "25,25 27,25", "27,25 25,16", "25,16 23,25", "23,25 25,25",
        "25,265 27,265", "27,265 25,274", "25,274 23,265", "23,265 25,265",
        "430,157 430,155", "430,155 439,157", "439,157 430,159", "430,159 430,157",
    }));
    // The person plot writes a 0 beside the axis even with the grid off. With the grid on, the
    // grid's own 0 is printed as well.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"442,152 r", "15,157 0"}));
    // The half-pixel slot middles also round to even: 65.5 goes to 66, but 146.5 to 146. PAIR +
    // corr reaches 157 - 3.5 * 40 = 17; had its 3.5 entered the range, R would be 8 and dy 30.
    EXPECT_EQ(Described(canvas, TCanvasOp::Polyline), (std::vector<std::string>{
        Poly("146,217 228,157 308,97", "#ff0000"),                   // CML, scores 1..3
        Poly("146,213 228,153 308,101", "#008000"),                  // PAIR
        Poly("146,209 228,157 308,17", "#008080"),                   // PAIR + corr, flag not set
        Poly("146,229 228,157 308,85", "#000080"),                   // UML (Iter Sig)
        Poly("146,225 228,157 308,89", "#0000ff"),                   // UML (Iter Eps)
        Poly("146,221 228,154 308,93", "#800080"),                   // MINCHI; 0.0625 at 154.5
        Poly("146,205 228,157 308,109", "#808080"),                  // PROX, scores 1..3
        Poly("66,261 146,205 228,157 308,109 390,53", "#800000"),    // WML, scores 0..4
    }));
}

TEST(PersonEstimatesPlot, DottedGridCumulativeBarsPlainLineAndValueRanges)
{
    const auto d = PersonRecord();
    TEstimatePlotOptions o = CurvesOnly();
    for (TCurveOptions& c : o.Curves) c.Draw = false;
    o.Curve(TEstimateCurve::Cml) = {true, true, colours::Red};
    o.Curve(TEstimateCurve::Prox) = {true, true, colours::Gray};
    o.Curve(TEstimateCurve::Warm) = {true, true, colours::Maroon};
    o.Grid = o.XLabels = o.Frequencies = o.Line = o.Cumulative = true;
    TRecordingCanvas canvas(455, 290);
    DrawPersonEstimatesPlot(canvas, *d, o);

    const std::vector<std::string> lines = Described(canvas, TCanvasOp::Line);
    // Fifteen axis and arrowhead lines plus six grid lines, for -3 to 3 without 0. The check must
    // stop the test on failure, as the next statement steps 15 entries into the list.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.end()), (std::vector<std::string>{
        "line 25,277 430,277 pen #cccccc dotted brush #ffffff",
        "line 25,237 430,237 pen #cccccc dotted brush #ffffff",
        "line 25,197 430,197 pen #cccccc dotted brush #ffffff",
        "line 25,117 430,117 pen #cccccc dotted brush #ffffff",
        "line 25,77 430,77 pen #cccccc dotted brush #ffffff",
        "line 25,37 430,37 pen #cccccc dotted brush #ffffff",
    }));
    // Cumulative shares 0.1 .. 1.0 in the bars; the bar edges at middle -+ 10 round half to even.
    EXPECT_EQ(Described(canvas, TCanvasOp::Rectangle), (std::vector<std::string>{
        "rectangle 56,145 76,157 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 136,121 156,157 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 218,73 238,157 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 298,49 318,157 pen #c0c0c0 solid brush #c0c0c0",
        "rectangle 380,37 400,157 pen #c0c0c0 solid brush #c0c0c0",
    }));
    const std::vector<std::string> polylines = Described(canvas, TCanvasOp::Polyline);
    // The frequency line plus the CML, PROX and WML curves.
    ASSERT_EQ(polylines.size(), 4u);
    // The line follows the plain shares while the bars show the cumulative ones; the pen is solid
    // again after the dotted grid.
    EXPECT_EQ(polylines[0], "polyline 66,145 146,133 228,109 308,133 390,145 pen #c0c0c0 solid brush #c0c0c0");
    // PROX values are printed for scores 1 to 4, though its curve covers 1 to 3. The 9 of score 4
    // lands at 157 - 9 * 40 = -203, above the image. The shares printed over the bars are the
    // cumulative ones, as percentages.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{
        "442,152 r", "15,157 0",
        "10,272 -3", "10,232 -2", "10,192 -1", "10,152 0", "10,112 1", "10,72 2", "10,32 3",
        "64,158 0", "144,158 1", "226,158 2", "306,158 3", "388,158 4",
        "54,125 10.0", "134,101 30.0", "216,53 70.0", "296,29 90.0", "378,17 100.0",
        "152,217 -1.500", "232,157  0.000", "314,97  1.500",                                       // CML 1..3
        "152,205 -1.200", "232,157  0.000", "314,109  1.200", "394,-203  9.000",                  // PROX 1..4
        "70,261 -2.600", "152,205 -1.200", "232,157  0.000", "314,109  1.200", "394,53  2.600",   // WML 0..4
    }));
}

TEST(PersonEstimatesPlot, AnEstimateBeyondTwentyLeavesOnlyTheFrame)
{
    // The limit of 20 applies to the size of an estimate, whatever its sign, and 20 itself is
    // still drawn. The item plot differs: it caps its range at 20 and draws on.
    const struct {
        const char* Case;
        void (*Change)(TRMData&);
        bool Drawn;
    } cases[] = {
        {"CML 21", [](TRMData& d) { d.CmlKsi[2][0] = 21; }, false},
        {"WLE of score 0 at -20.5", [](TRMData& d) { d.WleKsi[0][0] = -20.5L; }, false},
        {"UML 1e6", [](TRMData& d) { d.Uml1Ksi[1] = 1e6L; }, false},
        {"WLE at 20 is drawn", [](TRMData& d) { d.WleKsi[4][0] = 20; }, true},
        {"PROX and PAIR + corr do not count", [](TRMData& d) { d.ProxKsi[4] = d.PairCorrKsi[2] = 50; }, true},
        {"missing values do not count", [](TRMData& d) { d.CmlKsi[1][0] = d.WleKsi[0][0] = MissingValue; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const auto d = PersonRecord();
        c.Change(*d);
        TRecordingCanvas canvas(455, 290);
        DrawPersonEstimatesPlot(canvas, *d, CurvesOnly());
        // A refused plot must leave no call at all on the canvas, not even the axes.
        EXPECT_EQ(canvas.Calls.empty(), !c.Drawn);
    }
}

TEST(EstimatePlots, HugeEstimatesDrawInFewCallsWithinThePixelBand)
{
    const auto d = ItemRecord();
    // One huge value in each direction: unlimited, the grid loop would run over an immense span,
    // and the pixel positions would not fit the int coordinates of a QPoint.
    d->CmlSigma[1][0] = 1e300L;
    d->PairSigma[2] = -1e6L;
    TEstimatePlotOptions o = CurvesOnly();
    o.Grid = true;
    o.Curve(TEstimateCurve::Cml).Values = true;
    TRecordingCanvas canvas(450, 250);
    DrawItemEstimatesPlot(canvas, *d, o);
    // R = 20, dy = 10: the grid numbers visit only -61..63, the lines whose place lies within the
    // band of twice the image's height around it.
    const std::vector<std::string> texts = Texts(canvas);
    // Index 0 holds the axis letter, so the 125 numbers from -61 to 63 fill indices 1 to 125. The
    // line for -61 lies at 137 + 610 = 747, inside the limit of 250 + 500 = 750; -62 would lie at
    // 757.
    EXPECT_EQ(texts[1], "10,742 -61");
    EXPECT_EQ(texts[125], "10,-498 63");
    // The expected total is 130: the axis letter, 125 grid numbers and four CML values. The bound
    // leaves a little room but fails if the grid loop follows the data.
    EXPECT_LT(texts.size(), 140u);
    for (const TCanvasCall& call : canvas.Calls)
        for (const QPoint& p : call.Points) {
            EXPECT_LE(std::abs(p.x()), PixelBand);
            EXPECT_LE(std::abs(p.y()), PixelBand);
        }
    const std::vector<TCanvasCall> polylines = canvas.Of(TCanvasOp::Polyline);
    // CML is second in drawing order, after SIM. Its first point keeps its x and has its y clamped
    // to the upper edge of the band, so the curve still leaves the image in the right direction.
    EXPECT_EQ(polylines[1].Points[0], QPoint(75, -PixelBand));
}

}  // namespace
}  // namespace kv::test
