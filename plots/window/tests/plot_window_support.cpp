#include "plot_window_support.h"

#include "../../snapshot/plot_fixture.h"

namespace kv::test {

void PlotWindowTest::SetUp()
{
    snapshot::FillPlotFixture(AnalysisData, 4, 100);
    Form().resize(1100, 760);
    Form().show();
    Form().AboutTimerTimer();
    for (const char* page : {"RM_OUT_View", "OUT_PLT_Page"}) ShowPage(Control(page));
    QCoreApplication::processEvents();
    Form().SetPlotRecorder(&Recorder);
}

void PlotWindowTest::TearDown()
{
    Form().SetPlotRecorder(nullptr);
    ClearAnalysisResults(AnalysisData);
    AnalysisData.DataSource = 0;
    AnalysisData.ItemCount = AnalysisData.RunItemCount = 0;
    AnalysisData.ObservationCount = AnalysisData.RunObservationCount = 0;
    AnalysisData.PairCorrectionApplied = false;
}

void PlotWindowTest::ShowLines(const std::vector<std::string>& lines)
{
    List()->clear();
    for (const std::string& line : lines) List()->addItem(Qs(line));
    TakeRecorded();
}

void PlotWindowTest::Select(int row) { List()->setCurrentRow(row); }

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
