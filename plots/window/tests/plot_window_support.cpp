#include "plot_window_support.h"

#include <QTest>
#include <QWindow>

#include "../../snapshot/plot_fixture.h"
#include "../../snapshot/plot_fixture_lists.h"

namespace kv::test {

void PlotWindowTest::SetUp()
{
    snapshot::FillPlotFixture(AnalysisData, 4, 100);
    snapshot::FillPlotFixtureLists(Rig.Controls(), 4, 3);
    Form().resize(1100, 760);
    Form().show();
    Form().AboutTimerTimer();
    for (const char* page : {"RM_OUT_View", "OUT_PLT_Page"}) ShowPage(Control(page));
    QCoreApplication::processEvents();
    // The redraw after showing the window is made now, not at a moment of some later test step.
    Form().FlushPlotResize();
    Form().SetPlotRecorder(&Recorder);
}

void PlotWindowTest::TearDown()
{
    Form().SetPlotRecorder(nullptr);
    snapshot::ClearPlotFixture(AnalysisData);
}

void PlotWindowTest::ShowLines(const std::vector<std::string>& lines)
{
    List()->clear();
    for (const std::string& line : lines) List()->addItem(Qs(line));
    TakeRecorded();
}

void PlotWindowTest::Select(int row) { List()->setCurrentRow(row); }

void PlotWindowTest::ClickLine(int row)
{
    // The window system delivers events to an exposed window only.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    QWindow* window = Form().windowHandle();
    // The middle of the part of the line that shows: a long line reaches beyond the list.
    const QRect line = List()->visualItemRect(List()->item(row)).intersected(List()->viewport()->rect());
    ASSERT_FALSE(line.isEmpty());
    const QPoint at = window->mapFromGlobal(List()->viewport()->mapToGlobal(line.center()));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

std::vector<std::string> PlotWindowTest::TakeRecorded()
{
    std::vector<std::string> calls;
    for (const TCanvasCall& call : Recorder.Calls) calls.push_back(Describe(call));
    Recorder.Calls.clear();
    return calls;
}

TEstimatePlotOptions PlotWindowTest::StartingEstimateOptions(std::int32_t dataSource)
{
    TEstimatePlotOptions o;
    for (const TEstimateCurveControls& c : EstimateCurveTable)
        o.Curve(c.Curve) = {c.Curve != TEstimateCurve::Sim || dataSource > 30, false, c.Colour};
    return o;
}

}  // namespace kv::test
