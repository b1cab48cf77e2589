// The dispatcher through the window's controls: which page and controls a line shows, what it
// draws, what it refuses; and the real picture it leaves.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <optional>

#include "plot_window_support.h"
#include "scatter_plots.h"

namespace kv::test {
namespace {

using TDraw = std::function<void(IPlotCanvas&)>;

// Drives the plot window through its list, mouse, keys and option boxes, and checks what the
// dispatcher leaves behind: the page in front, the controls shown, the messages and the picture.
// Most drawings are checked through the recorded canvas calls, often against those of the same
// routine called directly; a few tests read pixels of the real picture instead. The tests change
// the shared record AnalysisData before they select a line, because a drawing reads the record at
// that moment. Taking the recorded calls also empties the recording, so a test discards earlier
// drawings before the step it measures.
TEST_F(PlotWindowTest, EachLineShowsItsPageAndControlsAndDrawsItsRoutine)
{
    // A reference, so the drawing lambdas see the DataSource that the loop sets later.
    const TRMData& d = AnalysisData;
    // The defaults of the struct have to match the starting state of the scatter controls, or the
    // recorded calls differ.
    const TScatterPlotOptions scatter;
    // An empty optional stands for controls the route must leave as they were; the checks then
    // fall back on iccBefore.
    const std::optional<bool> keep;
    const struct {
        const char* Line;
        std::int32_t Source;
        const char* Page;       // in front afterwards; none: the page in front before
        bool Warm, Bootstrap;   // plot_warm & co; h0h1panel (histocolor the opposite)
        std::optional<bool> Icc, IccColour;  // trait range and location box; their colour panel
        bool Grid, P05;         // opt_showgrid, opt_p05 below the pages
        TDraw Draw;             // what the routine draws after ClearPlot; none: nothing yet
    } cases[] = {
        {"[0000] Difficulty Estimates (Sigma)", 31, "opt0", false, false, keep, keep, true, false,
         [&](IPlotCanvas& c) { DrawItemEstimatesPlot(c, d, StartingEstimateOptions(31)); }},
        {"[0000] Difficulty Estimates (Sigma)", 2, "opt0", false, false, keep, keep, true, false,
         [&](IPlotCanvas& c) { DrawItemEstimatesPlot(c, d, StartingEstimateOptions(2)); }},
        {"[1000] Ability Estimates (Ksi)", 31, "opt0", true, false, keep, keep, true, false,
         [&](IPlotCanvas& c) { DrawPersonEstimatesPlot(c, d, StartingEstimateOptions(31)); }},
        {"[2000] Sim. x CML", 31, "opt2", false, false, keep, keep, false, false,
         [&](IPlotCanvas& c) {
             TItemVector sim{};
             TItemVector cml{};
             // The same copy as the dispatcher makes: items count from 1, and the slots not filled
             // stay zero.
             for (int i = 1; i <= 4; ++i) {
                 sim[i] = d.SimItemParams[i][0];
                 cml[i] = d.CmlSigma[i][0];
             }
             DrawSimCmlScatterPlot(c, d, scatter, sim, cml);
         }},
        {"[2010] Split by Median", 31, "opt2", false, false, keep, keep, false, false,
         [&](IPlotCanvas& c) { DrawSplitScatterPlot(c, d, scatter, 1); }},
        {"[3010] Split by Median: Bootstrap distribution (100 samples)", 31, "opt3", false, true, keep, keep, false, false, nullptr},
        {"[4010] Emp. ICC", 31, "opt4", false, false, false, false, false, true, nullptr},
        {"[4020] Est. ICC", 31, "opt4", false, false, true, true, false, true, nullptr},
        // The simulated curves read the trait range and the location box; their lines have a grey of
        // their own.
        {"[4030] Sim. ICC", 31, "opt4", false, false, true, false, false, true, nullptr},
        {"[5001] LCA: Item profiles within classes", 31, "opt5", false, false, keep, keep, false, true, nullptr},
        {"[5012] LCA: Ex-post allocation probabilities", 31, "opt3", false, false, keep, keep, true, false, nullptr},
        {"[5013] x", 31, nullptr, false, false, keep, keep, false, false, [](IPlotCanvas&) {}},
        {"[6000] PFI", 31, "opt3", false, false, keep, keep, true, false, nullptr},
        {"[7000] x", 31, "opt7", false, false, keep, keep, false, false, [](IPlotCanvas&) {}},
        {"[8000] Information Function", 31, "opt8", false, false, keep, keep, false, false, nullptr},
        {"[9000] x", 31, nullptr, false, false, keep, keep, false, false, [](IPlotCanvas&) {}},
    };
    auto* pages = Rig.Controls().As<QTabWidget>("plotopts");
    for (const auto& c : cases) {
        // Both starting states are needed: with one alone, a route that leaves the controls
        // untouched could not be told from one that sets them to that same state.
        for (const bool iccBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.Line) + " source " + std::to_string(c.Source) + (iccBefore ? " icc shown" : ""));
            AnalysisData.DataSource = c.Source;
            for (const char* name : {"ICCMaxBox", "opt_sigline", "ICCsigColor", "iccmaxx1", "iccmaxx2"})
                SetShown(Control(name), iccBefore);
            SetShown(Rig.Controls().Entry("ICCsigColor").Caption, iccBefore);
            // Brings a known page to the front, so that a line without an option page can be seen
            // to leave it there.
            ShowPage(Control("opt8"));
            ShowLines({"[0000] other line", c.Line});
            Select(1);
            EXPECT_EQ(Ss(pages->currentWidget()->objectName()), c.Page != nullptr ? c.Page : "opt8");
            for (const char* name : {"plot_warm", "plot_warm_val", "plot_warm_col"}) EXPECT_EQ(IsShown(Control(name)), c.Warm);
            EXPECT_EQ(IsShown(Control("h0h1panel")), c.Bootstrap);
            EXPECT_EQ(IsShown(Control("histocolor")), !c.Bootstrap);
            for (const char* name : {"ICCMaxBox", "opt_sigline", "iccmaxx1", "iccmaxx2"})
                EXPECT_EQ(IsShown(Control(name)), c.Icc.value_or(iccBefore)) << name;
            EXPECT_EQ(IsShown(Control("ICCsigColor")), c.IccColour.value_or(iccBefore));
            // A hidden colour panel takes the label in front of it along.
            EXPECT_EQ(IsShown(Rig.Controls().Entry("ICCsigColor").Caption), c.IccColour.value_or(iccBefore));
            EXPECT_EQ(IsShown(Control("opt_showgrid")), c.Grid);
            EXPECT_EQ(IsShown(Control("opt_p05")), c.P05);
            EXPECT_EQ(IsShown(Rig.Controls().Entry("histocolor").Caption), !c.Bootstrap);
            // These follow the data source and not the kind of plot: with source 31 they are shown
            // on each line, with source 2 they are hidden.
            for (const char* name : {"plot_sim", "plot_sim_val", "plot_sim_col"})
                EXPECT_EQ(IsShown(Control(name)), c.Source > 30) << name;
            EXPECT_TRUE(Control("SavePlotBut")->isEnabled());
            EXPECT_TRUE(Rig.Prompts.Messages.empty());
            // Drops the six characters of the code and keeps the blank after it: "[2010] Split by
            // Median" gives " Split by Median", which is the title the dispatcher draws.
            const std::string title = std::string(c.Line).substr(6);
            const std::vector<std::string> drawn = TakeRecorded();
            if (c.Draw) {
                EXPECT_EQ(drawn, Expected(title, c.Draw));
            } else {
                // The families that draw nothing yet: at least the cleared image with the title.
                const std::vector<std::string> cleared = Expected(title, [](IPlotCanvas&) {});
                // Stops the test before the iterator below could step past the end of a shorter
                // recording; the cleared image accounts for the first three calls.
                ASSERT_GE(drawn.size(), cleared.size());
                EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 3), cleared);
            }
        }
    }
}

// The titles of the drawings made since the last call: one "fill 0,0 ..." starts each, the title
// follows as the third call.
std::vector<std::string> DrawnTitles(const std::vector<std::string>& calls)
{
    std::vector<std::string> titles;
    // Adding 2 on the left keeps the title call within the list and avoids the unsigned
    // wrap-around that size() - 2 would give for an empty recording.
    for (std::size_t c = 0; c + 2 < calls.size(); ++c)
        if (calls[c].rfind("fill 0,0 ", 0) == 0) {
            const std::string& text = calls[c + 2];
            // The title is what stands between the first two quotes. In "text 25,5 ' Split by
            // Median' ..." the first quote is at 10 and the second at 27, which leaves 16
            // characters. A title holding a quote itself would be cut there.
            const std::size_t open = text.find('\'');
            titles.push_back(text.substr(open + 1, text.find('\'', open + 1) - open - 1));
        }
    return titles;
}

// The steps share one selection, so their order matters: the down key reaches row 2 only because
// the click before it left row 1 selected.
TEST_F(PlotWindowTest, OneClickOnALineDrawsItOnceAndTheKeysDrawTheLineTheyReach)
{
    ShowLines({"[0000] Difficulty Estimates (Sigma)", "[1000] Ability Estimates (Ksi)", "[2010] Split by Median",
               "[8000] Information Function"});
    Select(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    QWidget* viewport = List()->viewport();
    // The rectangle is in viewport coordinates and is looked up at each click, so it still fits
    // after the list has scrolled.
    const auto centre = [&](int row) { return List()->visualItemRect(List()->item(row)).center(); };
    // Clicks as the window system delivers them, and as sent to the list directly.
    const auto systemClick = [&](int row) { ClickLine(row); };
    // The press changes the selection and draws; the release completes the click, which must then
    // find the line already drawn. Sending both to the viewport runs the same watch on the press
    // as a real click does.
    const auto widgetClick = [&](int row) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(row));
    };
    // Discards the drawing of row 0, which would otherwise count towards the first step.
    TakeRecorded();
    const struct {
        const char* Case;
        std::function<void()> Act;
        const char* Drawn;  // the one drawing expected
    } steps[] = {
        {"click on another line", [&] { systemClick(2); }, " Split by Median"},
        {"click on the line already selected redraws it", [&] { systemClick(2); }, " Split by Median"},
        {"click sent to the list", [&] { widgetClick(1); }, " Ability Estimates (Ksi)"},
        {"down key", [&] { QTest::keyClick(List(), Qt::Key_Down); }, " Split by Median"},
        {"end key", [&] { QTest::keyClick(List(), Qt::Key_End); }, " Information Function"},
        {"up key", [&] { QTest::keyClick(List(), Qt::Key_Up); }, " Split by Median"},
        {"click after the keys", [&] { systemClick(0); }, " Difficulty Estimates (Sigma)"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Case);
        step.Act();
        // Comparing with a list of one title also catches a second drawing: if press and click
        // both drew, the title would appear twice.
        EXPECT_EQ(DrawnTitles(TakeRecorded()), std::vector<std::string>{step.Drawn});
        EXPECT_TRUE(List()->currentItem()->isSelected());
    }
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
}

// The drawing routines switch this box, not the dispatcher's option step. Going from the person
// plot to the item plot shows that the second drawing takes back what the first one set.
TEST_F(PlotWindowTest, TheItemPlotHidesTheCumulativeBoxThePersonPlotShowsIt)
{
    ShowLines({"[0000] Difficulty Estimates (Sigma)", "[1000] Ability Estimates (Ksi)"});
    Select(1);
    EXPECT_TRUE(IsShown(Control("rfreqcum")));
    Select(0);
    EXPECT_FALSE(IsShown(Control("rfreqcum")));
}

TEST_F(PlotWindowTest, NoSelectionAndLinesThatAreNoPlotChangeNothing)
{
    // Row 0 draws, row 1 is passed over in silence, and rows 2 and 3 are refused with a message.
    ShowLines({"[2010] Split by Median", "  --- no plot ---", "[21000] Split by 100th", "[2xx0] Split by y"});
    Select(0);
    // A deep copy, because PlotPicture returns a reference to the picture that later drawings
    // replace.
    const QImage before = Form().PlotPicture().copy();
    auto* pages = Rig.Controls().As<QTabWidget>("plotopts");
    TakeRecorded();

    List()->setCurrentRow(-1);
    // Called directly as well, so the dispatcher surely runs once without a current item and has
    // to return before it touches the picture.
    Form().SelectPlotBoxClick();
    Select(1);
    EXPECT_TRUE(TakeRecorded().empty());
    EXPECT_TRUE(Rig.Prompts.Messages.empty());

    const struct {
        int Row;
        const char* Message;
    } refused[] = {
        {2, "Error reading type of plot (21000)."},  // not test 10 of the list
        {3, "Error reading subtype of plot (xx)."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Message);
        // A refused line returns before its options are shown, so the page put in front here must
        // still be there afterwards.
        ShowPage(Control("opt8"));
        Rig.Prompts.Messages.clear();
        Select(r.Row);
        EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{r.Message});
        EXPECT_TRUE(TakeRecorded().empty());
        EXPECT_EQ(Ss(pages->currentWidget()->objectName()), "opt8");
        // The save button is disabled only after the code has been read, so a refusal leaves it as
        // the plot of row 0 did.
        EXPECT_TRUE(Control("SavePlotBut")->isEnabled());
    }
    EXPECT_EQ(Form().PlotPicture(), before);
}

// The dispatcher disables saving before it draws and enables it again in its last statement. An
// error thrown while drawing skips that statement, so a half-drawn picture cannot be saved from
// the page.
TEST_F(PlotWindowTest, SaveIsDisabledAfterAFailedDrawingUntilAPlotIsDrawnWhole)
{
    ShowLines({"[0000] Difficulty Estimates (Sigma)", "[1000] Ability Estimates (Ksi)"});
    AnalysisData.RunItemCount = 51;  // beyond the record's tables: a range error while drawing
    Select(0);
    EXPECT_EQ(Rig.Prompts.Messages.size(), 1u);
    EXPECT_FALSE(Control("SavePlotBut")->isEnabled());
    // Back within the tables, so that the next drawing runs to its end and enables the button.
    AnalysisData.RunItemCount = 4;
    Select(1);
    EXPECT_TRUE(Control("SavePlotBut")->isEnabled());
}

TEST_F(PlotWindowTest, PlotsReadTheRunsItemCountNotTheRecordsCurrentOne)
{
    ShowLines({"[0000] Difficulty Estimates (Sigma)"});
    AnalysisData.ItemCount = 60;  // as a Martin-Löf test or a later simulation leaves it
    Select(0);
    // A routine looping to ItemCount would run past the tables, as 51 items do in the test before,
    // and the error would show up as a message.
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
    EXPECT_EQ(TakeRecorded(), Expected(" Difficulty Estimates (Sigma)", [](IPlotCanvas& c) {
                  DrawItemEstimatesPlot(c, AnalysisData, StartingEstimateOptions(31));
              }));
}

TEST_F(PlotWindowTest, TheRealPictureHasItsFrameCurveDotAndGridInTheirColours)
{
    // CML alone, level between items 1 and 2 at 1.0 and between 3 and 4 at -1.0: R = 2.
    for (int i = 1; i <= 4; ++i) {
        AnalysisData.CmlSigma[i][0] = i <= 2 ? 1.0L : -1.0L;
        // Missing values take the other methods out, so that the CML values alone should set the
        // range of the axis.
        AnalysisData.PairSigma[i] = AnalysisData.PairCorrSigma[i] = AnalysisData.Uml1Sigma[i] = MissingValue;
        AnalysisData.Uml2Sigma[i] = AnalysisData.MinchiSigma[i] = AnalysisData.SimItemParams[i][0] = MissingValue;
    }
    for (const TEstimateCurveControls& c : EstimateCurveTable)
        Rig.Controls().As<QCheckBox>(c.Box)->setChecked(c.Curve == TEstimateCurve::Cml);
    Rig.Controls().As<QCheckBox>("opt_showgrid")->setChecked(true);
    ShowLines({"[0000] Difficulty Estimates (Sigma)", "[2010] Split by Median"});
    Select(0);

    const QImage& picture = Form().PlotPicture();
    const int w = picture.width();
    const int h = picture.height();
    EXPECT_EQ(picture.size(), Control("SigmaPlot")->size());
    EXPECT_EQ(Ss(Rig.Controls().As<QLabel>("PlotDim")->text()), "(" + std::to_string(w) + " x " + std::to_string(h) + ")");
    // All eight points lie on the outermost ring of pixels: the four corners and one point on each
    // side.
    for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0),
                           QPoint(0, h / 2), QPoint(w - 1, h / 3), QPoint(w / 3, h - 1)})
        EXPECT_EQ(picture.pixelColor(p), colours::Black) << p.x() << "," << p.y();
    // White one pixel further in, here and at the opposite corner, shows that the frame is one
    // pixel wide.
    EXPECT_EQ(picture.pixelColor(1, 1), colours::White);
    EXPECT_EQ(picture.pixelColor(w - 2, h - 2), colours::White);
    // With h = 450 the middle is at 237 and one unit is 200 pixels, so the value 1.0 lies at row
    // 37 and -1.0 at row 437. With w = 450 an item takes 100 pixels, which puts items 1 and 2 at
    // 75 and 175 and the point between them at 125.
    const int yMid = (h - 25) / 2 + 25;
    const long double dx = (w - 50) / 4.0L;
    const long double dy = (h - 50) / 2.0L;
    const int between = PixelRound(25 + dx);  // halfway from item 1 to item 2
    EXPECT_EQ(picture.pixelColor(between, PixelRound(yMid - dy)), colours::Red);
    // Row of the value -1.0, close to the left margin: the curve is at 1.0 on this side, so only
    // the grid line can colour the pixel.
    EXPECT_EQ(picture.pixelColor(30, yMid + PixelRound(dy)), colours::GridGrey);

    // A colour that no other part of the plot is expected to use. It is set before the line is
    // selected, because the options are read when the plot is drawn.
    SetPanelColour(Control("ScatterColor"), QColor(10, 200, 30));
    Select(1);
    const int cx = (w - 50) / 2 + 25;
    const int cy = (h - 50) / 2 + 25;
    // Snapshot 1 belongs to the line [2010]; columns 1 and 2 of an item hold its values in the two
    // groups, drawn across and upwards.
    const TItemSlotTable& split = AnalysisData.LrtSnapshots[1].Tables[0];
    // Both groups of this record reach beyond -2 and 2: R = 6.
    const double sx = (w - 50) / 6.0;
    const double sy = (h - 50) / 6.0;
    // With w = 650 a unit is 100 pixels and the centre is at 325, so a value of 0.5 lands at 375.
    const int px = PixelRound(split[1][1] * sx);
    const int py = PixelRound(split[1][2] * sy);
    // The vertical offset is subtracted because pixel rows count downwards while the values grow
    // upwards.
    EXPECT_EQ(Form().PlotPicture().pixelColor(cx + px, cy - py), QColor(10, 200, 30));
}

TEST_F(PlotWindowTest, WithoutTheTitleBoxTheRedrawKeepsTheFrameAndLeavesTheTitleOut)
{
    ShowLines({"[2010] Split by Median"});
    Select(0);
    auto titleInk = [this] {
        // Counts the pixels that are not white in a band that begins at the title's position,
        // 25,5, and stays clear of the frame.
        int ink = 0;
        const QImage& picture = Form().PlotPicture();
        for (int y = 5; y < 20; ++y)
            for (int x = 25; x < 120; ++x) ink += picture.pixelColor(x, y) != colours::White ? 1 : 0;
        return ink;
    };
    // Proves that the band does catch a drawn title; without this the zero below would say
    // nothing.
    EXPECT_GT(titleInk(), 20);
    TakeRecorded();
    Rig.Controls().As<QCheckBox>("opt_plottitle")->setChecked(false);
    Form().SelectPlotBoxClick();
    EXPECT_EQ(titleInk(), 0);
    EXPECT_EQ(Form().PlotPicture().pixelColor(0, 0), colours::Black);
    // Index 2 is the title call of the first redraw, which unticking the box already ran. The call
    // is still made, only with an empty text between its quotes.
    EXPECT_EQ(TakeRecorded()[2].substr(0, 14), "text 25,5 '' p");
}

// Resize events restart a single-shot timer, so a burst of them ends in one redraw. Counting the
// fills that begin at 0,0 counts the drawings, since each clears the image once.
TEST_F(PlotWindowTest, AResizeRedrawsOnceAtTheNewSize)
{
    ShowLines({"[0000] Difficulty Estimates (Sigma)"});
    Select(0);
    const QSize before = Form().PlotPicture().size();
    TakeRecorded();
    ResizeAndSettle(QSize(1300, 900));
    const QSize after = Form().PlotPicture().size();
    EXPECT_EQ(after, Control("SigmaPlot")->size());
    EXPECT_GT(after.width(), before.width());
    EXPECT_EQ(Ss(Rig.Controls().As<QLabel>("PlotDim")->text()),
              "(" + std::to_string(after.width()) + " x " + std::to_string(after.height()) + ")");
    // One drawing: one black fill of the whole image.
    int clears = 0;
    for (const std::string& call : TakeRecorded()) clears += call.rfind("fill 0,0 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(clears, 1);
}

// Drawing a title directly gives the panel a picture although no line is selected. The resize
// empties that picture first, and the dispatcher then returns without drawing, so nothing takes
// its place.
TEST_F(PlotWindowTest, AResizeWithoutASelectedPlotLeavesThePanelsCaption)
{
    Form().ClearPlot("Select item from list...");
    EXPECT_EQ(TakeRecorded(), Expected("Select item from list...", [](IPlotCanvas&) {}));
    EXPECT_FALSE(Form().PlotPicture().isNull());
    ResizeAndSettle(QSize(1200, 800));
    EXPECT_TRUE(Form().PlotPicture().isNull());
    EXPECT_TRUE(TakeRecorded().empty());
}

TEST_F(PlotWindowTest, TheICCPageIsInFrontUntilTheFirstPlot)
{
    auto* pages = Rig.Controls().As<QTabWidget>("plotopts");
    EXPECT_EQ(pages->currentWidget(), Control("opt4"));
    // Being the current page is separate from being shown: opt4 is current here and yet reports as
    // hidden, like the other pages.
    for (const char* page : {"opt0", "opt2", "opt3", "opt4", "opt5", "opt7", "opt8"}) EXPECT_FALSE(IsShown(Control(page)));
    ShowLines({"[0000] Difficulty Estimates (Sigma)"});
    Select(0);
    EXPECT_EQ(pages->currentWidget(), Control("opt0"));
}

TEST_F(PlotWindowTest, ColourPanelsStartInTheirColours)
{
    // The option structs take their colours from these panels at each drawing, so this table fixes
    // the colours of the first plots; changing a panel's start colour changes them too.
    const std::pair<const char*, QColor> panels[] = {
        {"plot_sim_col", QColor(0, 0, 0)},       {"plot_cml_col", QColor(255, 0, 0)},
        {"plot_pair_col", QColor(0, 128, 0)},    {"plot_corr_col", QColor(0, 128, 128)},
        {"plot_uml1_col", QColor(0, 0, 128)},    {"plot_uml2_col", QColor(0, 0, 255)},
        {"plot_mchi_col", QColor(128, 0, 128)},  {"plot_prox_col", QColor(128, 128, 128)},
        {"plot_warm_col", QColor(128, 0, 0)},    {"Barcolor", QColor(192, 192, 192)},
        {"ScatterColor", QColor(255, 0, 0)},     {"histocolor", QColor(255, 0, 0)},
        {"ICCsigColor", QColor(192, 192, 192)},
    };
    for (const auto& [name, colour] : panels) EXPECT_EQ(PanelColour(Control(name)), colour) << name;
}

}  // namespace
}  // namespace kv::test
