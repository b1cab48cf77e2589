// The canvas: pixel rounding, the corner convention on a real image, what the recording canvas
// keeps, arrow heads and the range of grid lines.
#include <QFont>
#include <QImage>
#include <cmath>
#include <limits>

#include "plot_frame.h"
#include "plot_test_support.h"

namespace kv::test {
namespace {

// PixelRound has to give a usable pixel for every input: halves go to the even neighbour, values
// beyond the band are clamped to PixelBand with their sign, and a value that is not a number lands
// on the negative end.
TEST(PixelRounding, HalvesGoToEvenAndFarValuesStayInTheBand)
{
    // 0.5, 1.5 and 2.5 together pin the rule for halves: to even gives 0, 2, 2, while rounding
    // away from zero would give 1, 2, 3. 1e6 must come back unchanged, so the band reaches at
    // least that far, and -2147483647 must already be clamped or sit exactly on its end.
    const struct {
        long double Value;
        std::int32_t Pixel;
    } cases[] = {
        {0.5L, 0},          {1.5L, 2},          {2.5L, 2},      {-0.5L, 0},        {-1.5L, -2},
        {124.5L, 124},      {49.5L, 50},        {3.49L, 3},     {-7.51L, -8},      {1e6L, 1000000},
        {1e300L, PixelBand}, {-1e300L, -PixelBand}, {-2147483647.0L, -PixelBand},
        {std::numeric_limits<long double>::quiet_NaN(), -PixelBand},
        {std::numeric_limits<long double>::infinity(), PixelBand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Value));
        EXPECT_EQ(PixelRound(c.Value), c.Pixel);
    }
}

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

QImage WhiteImage(int w, int h)
{
    // A new QImage holds uninitialised pixels, so it must be filled before any test may rely on
    // the colour of a pixel it did not draw.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Clearing is checked pixel by pixel: for 20 x 10, the 18 x 8 inner pixels are white and the 56
// around them black. The second size, with odd sides, shows that the far edges follow the image.
TEST(ImageCanvas, ClearingLeavesExactlyAOnePixelFrame)
{
    for (const QSize size : {QSize(20, 10), QSize(7, 5)}) {
        QImage image = WhiteImage(size.width(), size.height());
        // Red is neither the frame's nor the background's colour, so a pixel that clearing leaves
        // untouched fails whichever of the loops below reaches it.
        image.fill(Qt::red);
        {
            // The canvas lives in a block of its own and is destroyed before the image is read, so
            // that its painting is over by then. The other image tests keep the same order.
            TQImageCanvas canvas(image, QFont());
            ClearPlotCanvas(canvas, "");
        }
        const int w = size.width();
        const int h = size.height();
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(At(image, x, 0), colours::Black) << x;
            EXPECT_EQ(At(image, x, h - 1), colours::Black) << x;
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(At(image, 0, y), colours::Black) << y;
            EXPECT_EQ(At(image, w - 1, y), colours::Black) << y;
        }
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) EXPECT_EQ(At(image, x, y), colours::White) << x << "," << y;
    }
}

// The second corner is exclusive for all three shapes. The probes sit on both sides of each limit:
// for Rectangle(2, 2, 8, 7) the pixel (7, 6) still carries the pen, while (8, 4) and (4, 7) stay
// white.
TEST(ImageCanvas, RectanglesAndEllipsesCoverTheirFirstCornerUpToTheSecond)
{
    QImage image = WhiteImage(30, 20);
    {
        TQImageCanvas canvas(image, QFont());
        canvas.SetPenColour(colours::Red);
        canvas.SetBrush(colours::Blue);
        canvas.Rectangle(2, 2, 8, 7);  // x 2..7, y 2..6
        canvas.FillRect(20, 2, 23, 4);  // x 20..22, y 2..3
        // The brush changes only after FillRect, which therefore still paints blue. FillRect has
        // no outline: its corner (20, 2) is expected in the brush's colour although the pen is
        // red.
        canvas.SetBrush(colours::Lime);
        canvas.Ellipse(10, 10, 20, 20);
    }
    // The ellipse misses the corner (10, 10) of its own box, is lime in the middle and has its red
    // outline on row 19, the last one before the exclusive 20.
    const struct {
        int X, Y;
        QColor Colour;
    } pixels[] = {
        {2, 2, colours::Red},    {7, 2, colours::Red},    {2, 6, colours::Red},   {7, 6, colours::Red},
        {4, 4, colours::Blue},   {8, 4, colours::White},  {4, 7, colours::White}, {1, 1, colours::White},
        {20, 2, colours::Blue},  {22, 3, colours::Blue},  {23, 2, colours::White}, {20, 4, colours::White},
        {15, 15, colours::Lime}, {10, 10, colours::White}, {20, 15, colours::White}, {15, 20 - 1, colours::Red},
    };
    for (const auto& p : pixels) EXPECT_EQ(At(image, p.X, p.Y), p.Colour) << p.X << "," << p.Y;
}

// A line from x 2 to x 12 inks 2 to 11 and leaves 12 white, so lines joined end to start do not
// paint the shared pixel twice.
TEST(ImageCanvas, LinesLeaveOutTheirLastPixelAndDottedLinesHaveGaps)
{
    QImage image = WhiteImage(30, 10);
    {
        TQImageCanvas canvas(image, QFont());
        canvas.SetPenColour(colours::Navy);
        canvas.MoveTo(2, 2);
        canvas.LineTo(12, 2);
        canvas.SetPenStyle(TPenStyle::Dot);
        canvas.MoveTo(2, 6);
        canvas.LineTo(28, 6);
    }
    for (int x = 2; x < 12; ++x) EXPECT_EQ(At(image, x, 2), colours::Navy) << x;
    EXPECT_EQ(At(image, 12, 2), colours::White);
    int drawn = 0;
    // Only a range is asked of the dotted line, since the exact dot pattern is not fixed here. Of
    // the 26 pixels from 2 to 27 a solid line would ink all and fail the upper limit, a missing
    // one would fail the lower.
    for (int x = 2; x < 28; ++x) drawn += At(image, x, 6) == colours::Navy ? 1 : 0;
    EXPECT_GT(drawn, 4);
    EXPECT_LT(drawn, 20);
}

// The point given to TextOut is the top left corner of the text's box: the brush colour starts at
// (10, 10) and the pixel to its left stays white.
TEST(ImageCanvas, TextStandsOnABoxOfTheBrushAndPixelsOutsideLeaveNoMark)
{
    QImage image = WhiteImage(120, 40);
    {
        TQImageCanvas canvas(image, QFont());
        canvas.SetBrush(colours::Yellow);
        canvas.TextOut(10, 10, "0.52");
        // Two of the four points lie outside the 120 x 40 image. They must be dropped without
        // stopping the ones that follow: (119, 39), the very last pixel, comes after both and
        // still has to be painted.
        canvas.Pixels({QPoint(100, 30), QPoint(-5, 3), QPoint(500, 500), QPoint(119, 39)}, colours::Teal);
    }
    EXPECT_EQ(At(image, 10, 10), colours::Yellow);
    EXPECT_EQ(At(image, 9, 10), colours::White);
    int dark = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 60; ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 5);
    EXPECT_EQ(At(image, 100, 30), colours::Teal);
    EXPECT_EQ(At(image, 119, 39), colours::Teal);
}

// The same calls go once to a plain recorder and once through the tee, and all three recorders
// must hold the same list. A MoveTo records nothing by itself; LineTo records a segment from the
// current position and moves that position on, as the second line's start at 3,4 shows.
TEST(RecordingCanvas, KeepsEveryCallWithItsPenAndBrushAndATeeSendsToBoth)
{
    TRecordingCanvas direct(200, 100);
    // At 1 x 1 this recorder differs in size from the first, so the size checks at the end show
    // that the tee answers for its first canvas. It also shows that recording does not clip: the
    // calls far outside are kept.
    TRecordingCanvas second(1, 1);
    TRecordingCanvas first(200, 100);
    TTeeCanvas tee(first, second);
    // The casts give both list elements one type; from two different pointer types the compiler
    // could not deduce the list.
    for (IPlotCanvas* c : {static_cast<IPlotCanvas*>(&direct), static_cast<IPlotCanvas*>(&tee)}) {
        c->SetPenColour(colours::Red);
        c->MoveTo(1, 2);
        c->LineTo(3, 4);
        c->LineTo(5, 6);
        c->SetPenStyle(TPenStyle::Dot);
        c->SetBrush(colours::Silver);
        c->Polyline({QPoint(1, 1), QPoint(2, 3)});
        c->Rectangle(1, 2, 3, 4);
        c->FillRect(5, 6, 7, 8);
        c->Ellipse(9, 8, 7, 6);
        c->TextOut(4, 5, "i");
        c->Pixels({QPoint(7, 7)}, colours::Lime);
        c->MoveTo(0, 0);
    }
    // Each entry carries the state at the time of its call: the dotted style set after the lines
    // stays on all later entries. Corners are kept as given, so the ellipse runs from 9,8 back to
    // 7,6, and Pixels records its own colour as the pen.
    const std::vector<std::string> expected = {
        "line 1,2 3,4 pen #ff0000 solid brush #ffffff",
        "line 3,4 5,6 pen #ff0000 solid brush #ffffff",
        "polyline 1,1 2,3 pen #ff0000 dotted brush #c0c0c0",
        "rectangle 1,2 3,4 pen #ff0000 dotted brush #c0c0c0",
        "fill 5,6 7,8 pen #ff0000 dotted brush #c0c0c0",
        "ellipse 9,8 7,6 pen #ff0000 dotted brush #c0c0c0",
        "text 4,5 'i' pen #ff0000 dotted brush #c0c0c0",
        "pixels 7,7 pen #00ff00 dotted brush #c0c0c0",
    };
    EXPECT_EQ(Described(direct.Calls), expected);
    EXPECT_EQ(Described(first.Calls), expected);
    EXPECT_EQ(Described(second.Calls), expected);
    EXPECT_EQ(tee.Width(), 200);
    EXPECT_EQ(tee.Height(), 100);
}

// The head is a closed outline of four lines that starts and ends at the axis end. For 'u' at (50,
// 40) the base reaches 2 pixels to either side and the tip is at y 40 - 9 = 31. Letters other than
// the four small ones, capitals included, draw nothing.
TEST(ArrowHeads, AThinTriangleFromTheAxisEndNinePixelsOn)
{
    const struct {
        char Dir;
        std::vector<std::string> Lines;
    } cases[] = {
        {'u', {"50,40 52,40", "52,40 50,31", "50,31 48,40", "48,40 50,40"}},
        {'d', {"50,40 52,40", "52,40 50,49", "50,49 48,40", "48,40 50,40"}},
        {'r', {"50,40 50,38", "50,38 59,40", "59,40 50,42", "50,42 50,40"}},
        {'l', {"50,40 50,38", "50,38 41,40", "41,40 50,42", "50,42 50,40"}},
        {'x', {}},
        {'U', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dir);
        TRecordingCanvas canvas(100, 100);
        drawarrow(canvas, 50, 40, c.Dir);
        EXPECT_EQ(Lines(canvas), c.Lines);
        // Lines(canvas) holds only the line calls, so the total count is compared too: it proves
        // that no other kind of call was made.
        EXPECT_EQ(canvas.Calls.size(), c.Lines.size());
    }
}

// The order is part of the result: the black fill covers the whole canvas, the white one leaves
// its outermost pixel as the frame, and the title has to come last or the fills would cover it.
// The white brush stays set for the title's box.
TEST(ClearedCanvas, FrameThenTitleAtTwentyFiveFive)
{
    TRecordingCanvas canvas(300, 200);
    ClearPlotCanvas(canvas, " Ability Estimates (Ksi)");
    EXPECT_EQ(Described(canvas.Calls), (std::vector<std::string>{
                                           "fill 0,0 300,200 pen #000000 solid brush #000000",
                                           "fill 1,1 299,199 pen #000000 solid brush #ffffff",
                                           "text 25,5 ' Ability Estimates (Ksi)' pen #000000 solid brush #ffffff",
                                       }));
}

// ---- texts near an edge ------------------------------------------------------------------------

// The box a recorded text covers, measured as the canvas measures it.
QRect TextBox(const IPlotCanvas& canvas, const TCanvasCall& text)
{
    return QRect(text.Points[0], canvas.TextSize(text.Text));
}

// A text that would cross the frame is shifted by the least amount that fits it inside; one that
// lies wholly outside is left there, so that labels scrolled out of view are not dragged back to
// the edge.
TEST(TextsNearAnEdge, AreMovedJustInsideTheFrameAndPrintedWhole)
{
    const int w = 200;
    const int h = 100;
    const TRecordingCanvas measure(w, h);
    const QSize box = measure.TextSize("-12.34");
    // These minimum sizes make the cases mean what they say: a start at w - 10 or h - 5 crosses
    // the edge only if the text is longer than the room left there.
    ASSERT_GT(box.width(), 10);
    ASSERT_GT(box.height(), 5);
    // The frame takes column w - 1 = 199. A box 36 wide, for example, could start at 163 at the
    // latest and would then cover 163 to 198.
    const int right = w - 1 - box.width();  // the last start inside the frame
    const int bottom = h - 1 - box.height();
    const struct {
        const char* Case;
        QPoint Asked;
        QPoint Written;
    } cases[] = {
        {"inside: where it was asked for", {40, 30}, {40, 30}},
        {"touching the frame from inside", {right, bottom}, {right, bottom}},
        {"over the right edge", {w - 10, 30}, {right, 30}},
        {"over the bottom edge", {40, h - 5}, {40, bottom}},
        {"over the left edge", {-4, 30}, {1, 30}},
        {"on the frame at the top", {40, 0}, {40, 1}},
        {"over a corner", {w - 3, h - 3}, {right, bottom}},
        {"wholly right of the picture: stays, shows nowhere", {w + 5, 30}, {w + 5, 30}},
        {"wholly above the picture", {40, -box.height()}, {40, -box.height()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TRecordingCanvas canvas(w, h);
        canvas.SetBrush(colours::Yellow);
        TextInside(canvas, c.Asked.x(), c.Asked.y(), "-12.34");
        // Exactly one call must be there: the text is neither cut nor written in pieces. The
        // assertion also guards the indexing below.
        ASSERT_EQ(canvas.Calls.size(), 1u);
        EXPECT_EQ(canvas.Calls[0].Text, "-12.34");
        EXPECT_EQ(canvas.Calls[0].Points[0], c.Written);
        EXPECT_EQ(canvas.Calls[0].Brush, colours::Yellow);
    }
    // Wider than the frame: from its left edge.
    TRecordingCanvas narrow(30, h);
    // When both sides cannot be kept, the left one wins: the text starts at x 1 and runs over the
    // right edge. Its y of 20 needs no shift and stays.
    TextInside(narrow, 10, 20, "a text far wider than thirty pixels");
    EXPECT_EQ(narrow.Calls.at(0).Points[0], QPoint(1, 20));
}

// The tee paints the image and records the same calls, so the recorder tells where TextInside put
// the text and the image tells where ink really went. Both canvases must measure a text alike for
// the two to agree.
TEST(TextsNearAnEdge, TheImageCanvasInksOnlyTheMeasuredBoxInsideTheFrame)
{
    // Texts asked for at each edge of a framed picture: the frame stays whole, and every dark
    // pixel lies in the box the canvas measured for its text.
    const int w = 160;
    const int h = 90;
    const struct {
        QPoint Asked;
        const char* Text;
    } texts[] = {{{w - 8, 40}, "3.0"}, {{60, h - 4}, "(II)"}, {{-6, 30}, "11"}, {{70, -3}, "Sim"}, {{w - 2, h - 2}, "9"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.Text);
        QImage image = WhiteImage(w, h);
        TRecordingCanvas recorder(w, h);
        {
            TQImageCanvas painted(image, QFont());
            TTeeCanvas canvas(painted, recorder);
            ClearPlotCanvas(canvas, "");
            TextInside(canvas, t.Asked.x(), t.Asked.y(), t.Text);
        }
        // The last recorded text is the one TextInside wrote, whatever clearing may have recorded
        // before it.
        const QRect box = TextBox(recorder, recorder.Of(TCanvasOp::Text).back());
        EXPECT_TRUE(QRect(1, 1, w - 2, h - 2).contains(box)) << box.x() << "," << box.y();
        int ink = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                // Faint edge pixels of smoothed glyphs, at a grey of 160 or lighter, do not count
                // as ink; the darker ones must all lie in the box.
                if (qGray(image.pixel(x, y)) >= 160) continue;
                ++ink;
                EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
            }
        // Without a minimum of ink the loop above would also pass for a text that was not painted
        // at all.
        EXPECT_GT(ink, 4);
        for (int x = 0; x < w; ++x) EXPECT_EQ(At(image, x, h - 1), colours::Black) << x;
        for (int y = 0; y < h; ++y) EXPECT_EQ(At(image, w - 1, y), colours::Black) << y;
    }
}

// VisibleGridSteps narrows the whole numbers Lo to Hi to those whose line, at Origin + Step * v,
// falls between -2 and 3 times Extent. A caller can then loop from First to Last even when the
// range reaches to 1e300.
TEST(GridSteps, OnlyLinesNearTheImageAreVisited)
{
    // With origin 137, step -10 and extent 250 the band starts at -500, so v may go up to 63.7 and
    // Last is 63. A step of 0 cannot be divided by and is a case of its own. An empty result is
    // First 0 and Last -1, over which a loop does not run.
    const struct {
        long double Lo, Hi, Origin;
        std::int32_t Step;
        int Extent;
        std::int64_t First, Last;
    } cases[] = {
        {-2, 2, 137, -50, 250, -2, 2},                 // every line of the range
        {-6, 6, 325, 100, 650, -6, 6},                 // lines outside the axes, inside the band
        {0, 1e300L, 137, -10, 250, 0, 63},             // y = 137 - 10 v >= -500
        {-1e300L, 1e300L, 225, 3, 450, -375, 375},     // x = 225 + 3 u within -900..1350
        {-1e300L, 1e300L, 225, 0, 450, 0, 0},          // all lines on the origin: only 0
        {3, 5, 225, 0, 450, 0, -1},                    // and none when 0 is not in the range
        {-3, 3, 100, -1000, 200, 0, 0},                // y = 100 - 1000 v within -400..600
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Hi));
        const TGridSteps steps = VisibleGridSteps(c.Lo, c.Hi, c.Origin, c.Step, c.Extent);
        EXPECT_EQ(steps.First, c.First);
        EXPECT_EQ(steps.Last, c.Last);
    }
}

}  // namespace
}  // namespace kv::test
