// The histogram, curve and class plots drawn through the window: the typed entries they refuse
// (message, focus on the box, nothing beyond the cleared image), the guards against what a run
// may leave behind, the controls a drawing sets, and the colours of the real picture.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

#include "../../snapshot/plot_fixture.h"
#include "../../snapshot/plot_fixture_lists.h"
#include "curve_plots.h"
#include "estimate_plots.h"
#include "histogram_plots.h"
#include "plot_window_support.h"
#include "rm_format.h"

namespace kv::test {
namespace {

class PlotDrawings : public PlotWindowTest {
protected:
    void SetUp() override
    {
        PlotWindowTest::SetUp();
        Form().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }
    // Draws the plot of that line (selected anew) and returns what was drawn.
    std::vector<std::string> Draw(const std::string& line)
    {
        ShowLines({"[0000] other", line});
        Select(1);
        return TakeRecorded();
    }
    std::vector<std::string> Cleared(const std::string& line) { return Expected(line.substr(6), [](IPlotCanvas&) {}); }
    // Draws that line's plot and checks that it leaves the cleared image with the title alone.
    void DrawsOnlyTheClearedImage(const std::string& line)
    {
        const std::vector<std::string> drawn = Draw(line);
        EXPECT_EQ(drawn, Cleared(line));
    }
    void SetText(const char* box, const std::string& text)
    {
        QWidget* w = Control(box);
        if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(Qs(text));
        else qobject_cast<QLineEdit*>(w)->setText(Qs(text));
    }
    QCheckBox* Box(const char* name) { return Rig.Controls().As<QCheckBox>(name); }
    // The focus is in that box (an editable list box holds it in its line).
    bool HasFocus(const char* box)
    {
        QWidget* f = QApplication::focusWidget();
        return f != nullptr && (f == Control(box) || f->parentWidget() == Control(box));
    }
    // The calls of one kind recorded by the last drawing.
    static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& kind)
    {
        std::vector<std::string> of;
        for (const std::string& c : calls)
            if (c.rfind(kind + " ", 0) == 0) of.push_back(c);
        return of;
    }
};

const char* const BootstrapPlot = "[3010] Split by Median: Bootstrap distribution (500 samples)";
const char* const PersonFit = "[6000] PFI";
const char* const Allocation = "[5012] LCA: Ex-post allocation probabilities";
const char* const Profile = "[5011] LCA: Profile plot (3 classes)";
const char* const Information = "[8000] Information Function";

TEST_F(PlotDrawings, EntriesThePlotsCannotUseAreRefusedWithFocusOnTheBox)
{
    const struct {
        const char* Line;
        const char* Box;
        const char* Text;
        std::string Message;
    } cases[] = {
        // 0 bins divided the bar width by zero, a negative count sized negative tables.
        {PersonFit, "opt_barcount", "0", "Invalid entry: 0"},
        {PersonFit, "opt_barcount", "-5", "Invalid entry: -5"},
        {BootstrapPlot, "opt_barcount", "5001", "Invalid entry: 5001"},
        {Allocation, "opt_barcount", "abc", "Invalid entry: abc"},
        {Allocation, "opt_barcount", "", "Invalid entry: "},
        {Information, "opt_infosteps", "x", "Invalid entry: x"},
        {Information, "opt_infosteps", "9", "At least 10 points required."},
        {Information, "opt_infomin", "a", "Invalid entry: a"},
        {Information, "opt_infomax", "", "Invalid entry: "},
        {Information, "opt_infomax", "-3", "Maximum must be larger than minimum"},
        {"[4020] Est. ICC", "ICCMaxBox", "", "Missing entry for minimum/maximum."},
        {"[4020] Est. ICC", "ICCMaxBox", "0", "Invalid entry for minimum/maximum"},
        {"[4020] Est. ICC", "ICCMaxBox", "-2", "Invalid entry for minimum/maximum"},
        {"[4030] Sim. ICC", "ICCMaxBox", "1001", "Invalid entry for minimum/maximum"},
        {"[4030] Sim. ICC", "ICCMaxBox", "1e", "Invalid entry for minimum/maximum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Line) + " " + c.Box + " '" + c.Text + "'");
        const std::string before = TextOf(Rig.Controls(), c.Box);
        Rig.Prompts.Messages.clear();
        Control("SelectPlotBox")->setFocus();
        SetText(c.Box, c.Text);
        DrawsOnlyTheClearedImage(c.Line);
        EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{c.Message});
        // Min = max is a fault of the minimum's box.
        EXPECT_TRUE(HasFocus(c.Message.rfind("Maximum", 0) == 0 ? "opt_infomin" : c.Box));
        SetText(c.Box, before);
    }
}

TEST_F(PlotDrawings, AFixedMaximumMustBeANumberAboveZeroAndAutoscaleWritesTheLargestStatistic)
{
    Box("automax")->setChecked(false);
    for (const char* text : {"", "0", "-1", "x"}) {
        Rig.Prompts.Messages.clear();
        SetText("maxchi", text);
        SCOPED_TRACE(text);
        DrawsOnlyTheClearedImage(BootstrapPlot);
        EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{"Invalid entry: " + std::string(text)});
        EXPECT_TRUE(HasFocus("maxchi"));
    }
    SetText("maxchi", "30");
    // The cleared image, ten lines of axes, five labels, twenty bars and the chi-square line.
    EXPECT_EQ(Draw(BootstrapPlot).size(), 39u);
    EXPECT_EQ(Ss(Rig.Controls().As<QLineEdit>("maxchi")->text()), "30");
    Box("automax")->setChecked(true);
    long double largest = 0;
    for (std::int32_t s = 1; s <= 500; ++s)
        largest = std::max({largest, AnalysisData.BootLrtH1[1][s], AnalysisData.BootLrtH0ByTest[1][s]});
    EXPECT_EQ(Ss(Rig.Controls().As<QLineEdit>("maxchi")->text()), FormatExt(largest, 6, 2));
    EXPECT_EQ(Rig.Controls().As<QLineEdit>("maxchi")->text().size(), 6);
}

TEST_F(PlotDrawings, TheBootstrapHistogramReadsItsOwnTestAndKeepsNoneAboveTen)
{
    // The latest bootstrap's H0 store belongs to another test.
    AnalysisData.BootLrtH0[0] = 3;
    AnalysisData.BootLrtH0[1] = AnalysisData.BootLrtH0[2] = AnalysisData.BootLrtH0[3] = 1e6L;
    TBootstrapHistogramOptions o;
    o.AutoMax = true;
    const std::vector<std::string> drawn = Draw(BootstrapPlot);
    EXPECT_EQ(drawn, Expected(std::string(BootstrapPlot).substr(6), [&](IPlotCanvas& c) {
                  DrawBootstrapHistogram(c, AnalysisData, o, 1);
              }));
    EXPECT_GT(Only(drawn, "rectangle").size(), 0u);
    // Random splits and criteria number their tests up to 20.
    for (const char* line : {"[3110] Random split 11: Bootstrap distribution (500 samples)",
                             "[3200] Random split 20: Bootstrap distribution (500 samples)"}) {
        DrawsOnlyTheClearedImage(line);
        EXPECT_TRUE(Rig.Prompts.Messages.empty());
    }
}

TEST_F(PlotDrawings, WithNeitherBarNorLineTheHistogramsCheckBarsOnceOrSaySo)
{
    Box("opt_histoline")->setChecked(false);
    for (const char* line : {PersonFit, Allocation}) {
        SCOPED_TRACE(line);
        ShowLines({});
        Box("opt_histobar")->setChecked(false);
        const std::vector<std::string> drawn = Draw(line);
        // One drawing, with bars, and the box checked without a second one.
        EXPECT_EQ(Only(drawn, "fill").size(), 2u);
        EXPECT_EQ(Only(drawn, "rectangle").size(), 10u);
        EXPECT_TRUE(Box("opt_histobar")->isChecked());
        EXPECT_TRUE(TakeRecorded().empty());
        EXPECT_TRUE(Rig.Prompts.Messages.empty());
    }
    ShowLines({});
    Box("opt_histobar")->setChecked(false);
    const std::vector<std::string> drawn = Draw(BootstrapPlot);
    EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{"Neither bar nor line is checked. Choose one!"});
    EXPECT_TRUE(Only(drawn, "rectangle").empty());
    EXPECT_TRUE(Only(drawn, "polyline").empty());
    EXPECT_FALSE(Box("opt_histobar")->isChecked());
}

TEST_F(PlotDrawings, ThirtyPersonFitBinsAndAConfirmedLargeBarCount)
{
    SetText("opt_barcount", "30");
    EXPECT_EQ(Only(Draw(PersonFit), "rectangle").size(), 30u);
    SetText("opt_barcount", "150");
    Rig.Prompts.YesNoAnswers = {false, true};
    DrawsOnlyTheClearedImage(Allocation);
    EXPECT_EQ(Rig.Prompts.Questions, std::vector<std::string>{"Are you sure you want 150 bars?"});
    EXPECT_EQ(Only(Draw(Allocation), "rectangle").size(), 150u);
}

TEST_F(PlotDrawings, TheInformationPlotCutsThePointsAtTenThousand)
{
    SetText("opt_infosteps", "10001");
    Rig.Controls().As<QRadioButton>("opt_infoboth")->setChecked(true);
    TakeRecorded();
    const std::vector<std::string> drawn = Draw(Information);
    EXPECT_EQ(Ss(Rig.Controls().As<QLineEdit>("opt_infosteps")->text()), "10000");
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
    TInformationPlotOptions o;
    o.Curves = TInformationCurves::TestAndItems;
    o.Points = 10000;
    EXPECT_EQ(drawn, Expected(std::string(Information).substr(6), [&](IPlotCanvas& c) { DrawInformationPlot(c, AnalysisData, o); }));
    // The test curve and four items.
    EXPECT_EQ(Only(drawn, "pixels").size(), 5u);
    // The single item is the one chosen in the list.
    Rig.Controls().As<QRadioButton>("opt_infosingle")->setChecked(true);
    SelectItem(Rig.Controls().As<QComboBox>("opt_infoitem"), 2);
    o.Curves = TInformationCurves::SingleItem;
    o.Item = 3;
    EXPECT_EQ(Draw(Information), Expected(std::string(Information).substr(6), [&](IPlotCanvas& c) {
                  DrawInformationPlot(c, AnalysisData, o);
              }));
}

TEST_F(PlotDrawings, TheSimulatedCurvesNeedNoItemListAndOnlyRaschSimulations)
{
    Rig.Controls().As<QListWidget>("opt_drawitem")->clear();
    const std::vector<std::string> drawn = Draw("[4030] Simulated ICCs");
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
    EXPECT_EQ(Only(drawn, "pixels").size(), 4u);
    AnalysisData.DataSource = 32;
    DrawsOnlyTheClearedImage("[4030] Simulated ICCs");
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
}

TEST_F(PlotDrawings, TheProfilePlotOffersTheClassesOfItsSolution)
{
    auto* classes = Rig.Controls().As<QListWidget>("opt_drawclasses");
    // A run that ended early left two entries for a solution of three classes.
    classes->clear();
    AddCheckItem(classes, "Class 1", true);
    AddCheckItem(classes, "Class 2", false);
    Draw(Profile);
    ASSERT_EQ(classes->count(), 3);
    EXPECT_EQ(Ss(classes->item(2)->text()), "Class 3");
    for (int e = 0; e < 3; ++e) EXPECT_TRUE(IsItemEnabled(classes->item(e))) << e;
    EXPECT_TRUE(IsItemChecked(classes->item(2)));
    for (int c = 1; c <= 12; ++c) {
        const std::string panel = "col_cl" + FormatIntZeroPad(c, 2);
        EXPECT_EQ(IsShown(Control(panel.c_str())), c <= 3) << panel;
    }
    // Class 2 unchecked: classes 1 and 3 drawn.
    const std::vector<std::string> lines = Only(Draw(Profile), "polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("pen " + Ss(PanelColour(Control("col_cl01")).name())), std::string::npos);
    EXPECT_NE(lines[1].find("pen " + Ss(PanelColour(Control("col_cl03")).name())), std::string::npos);

    // The two-class solution of the split disables the third entry; ALL leaves it unchecked.
    classes->item(2)->setCheckState(Qt::Unchecked);
    Draw("[5001] LCA: Item profiles within classes");
    EXPECT_FALSE(IsItemEnabled(classes->item(2)));
    EXPECT_FALSE(IsShown(Control("col_cl03")));
    Rig.Controls().As<QPushButton>("cl_all")->click();
    EXPECT_FALSE(IsItemChecked(classes->item(2)));
    EXPECT_TRUE(IsItemChecked(classes->item(1)));
}

TEST_F(PlotDrawings, AtTheWindowsSizeEveryTextOfEveryPlotIsPrintedWholeInsideTheFrame)
{
    // Ten items, as a run on the quick simulation gives, in the window as it opens.
    snapshot::FillPlotFixture(AnalysisData, 10, 100);
    snapshot::FillPlotFixtureLists(Rig.Controls(), 10, 3);
    Form().resize(1024, 740);
    QCoreApplication::processEvents();
    // Every option that adds a text or a line.
    std::vector<std::string> adding = {"plot_freq",  "rfreqline", "opt_showgrid", "opt_xlabels", "opt_scatval",
                                       "opt_scat_fsz", "opt_xgrid", "opt_ygrid",  "opt_histoline", "opt3_xgrid",
                                       "opt3_ygrid", "opt3_xlabel", "opt3_ylabel", "do_esticc", "opt_cl_fill"};
    for (const TEstimateCurveControls& curve : EstimateCurveTable) adding.push_back(curve.ValueBox);
    for (const bool every : {false, true}) {
        for (const std::string& name : adding) Box(name.c_str())->setChecked(every);
        for (const std::string& line : snapshot::PlotFixtureLines()) {
            SCOPED_TRACE(line + (every ? " with every option" : ""));
            ShowLines({"[0000] other", line});
            Select(1);
            const QImage& picture = Form().PlotPicture();
            ASSERT_GT(picture.width(), 300);
            ASSERT_GT(picture.height(), 500);
            // Measured in the font of the picture, as the image canvas measures.
            const TRecordingCanvas measure(picture.width(), picture.height(), Control("SigmaPlot")->font());
            const QRect frame(1, 1, picture.width() - 2, picture.height() - 2);
            int texts = 0;
            for (const TCanvasCall& text : Recorder.Of(TCanvasOp::Text)) {
                ++texts;
                const QRect box(text.Points[0], measure.TextSize(text.Text));
                // With the grids on, the labels of lines beyond the axes may lie wholly outside.
                const bool outside = every && !picture.rect().intersects(box);
                EXPECT_TRUE(frame.contains(box) || outside) << Describe(text);
            }
            EXPECT_GT(texts, 1);
        }
    }
}

TEST_F(PlotDrawings, ThePictureShowsBarsPointsReferenceLineAndFilledCirclesInTheirColours)
{
    const auto corners = [](const std::string& call) {
        // "rectangle x1,y1 x2,y2 ..." or "ellipse ..."
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const std::size_t at = call.find(' ');
        std::sscanf(call.c_str() + at + 1, "%d,%d %d,%d", &x1, &y1, &x2, &y2);
        return QRect(QPoint(x1, y1), QPoint(x2, y2));
    };
    const QColor bars(10, 200, 30);
    SetPanelColour(Control("histocolor"), bars);
    std::vector<std::string> rects = Only(Draw(PersonFit), "rectangle");
    QRect tallest;
    for (const std::string& r : rects)
        if (corners(r).height() > tallest.height()) tallest = corners(r);
    EXPECT_EQ(Form().PlotPicture().pixelColor(tallest.center()), bars);

    const QColor points(200, 10, 150);
    SetPanelColour(Control("opt_infocol"), points);
    const std::vector<std::string> pixels = Only(Draw(Information), "pixels");
    ASSERT_EQ(pixels.size(), 1u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(pixels[0].c_str(), "pixels %d,%d", &x, &y), 2);
    EXPECT_EQ(Form().PlotPicture().pixelColor(x, y), points);

    // The p = 0.5 line of the estimated curves, left of every curve.
    Draw("[4020] Est. ICC");
    const int h = Form().PlotPicture().height();
    EXPECT_EQ(Form().PlotPicture().pixelColor(27, PixelRound((h - 25) - (h - 50) * 0.5L)), QColor(204, 204, 204));

    Box("opt_cl_fill")->setChecked(true);
    const QColor first_class(30, 60, 220);
    SetPanelColour(Control("col_cl01"), first_class);
    const std::vector<std::string> circles = Only(Draw(Profile), "ellipse");
    ASSERT_FALSE(circles.empty());
    const QRect circle = corners(circles[0]);
    EXPECT_EQ(Form().PlotPicture().pixelColor(circle.center() + QPoint(-5, 3)), first_class);
}

}  // namespace
}  // namespace kv::test
