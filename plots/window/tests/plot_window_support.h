// The window with a record that every plot family can draw, shown offscreen on its PLOTS page,
// and a recorder that sees every drawing on the plot image.
#pragma once

#include <QCoreApplication>
#include <QListWidget>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "estimate_plots.h"
#include "plot_canvas.h"
#include "plot_frame.h"

namespace kv::test {

class PlotWindowTest : public ::testing::Test {
protected:
    // k = 4 items of simulated Rasch data (source 31) with results of every method and one split
    // test, number 1.
    void SetUp() override;
    void TearDown() override;

    TMainForm& Form() { return *Rig.Form; }
    QListWidget* List() { return Rig.Controls().As<QListWidget>("SelectPlotBox"); }
    QWidget* Control(const char* name) { return Rig.Controls().Widget(name); }
    // The plot list holds these lines and none is selected.
    void ShowLines(const std::vector<std::string>& lines);
    // Selects a line as a click does: the list's signal runs the dispatcher.
    void Select(int row);
    // A click on the line as the window system delivers it: a press and a release of the left
    // button on the line's rectangle (the application knows the button is down during the press).
    void ClickLine(int row);
    // Resizes the window and lets every resize it causes arrive, then draws as the delayed redraw
    // would: that redraw's timer never fires by itself here, so the outcome does not depend on how
    // fast the machine delivers the resizes.
    void ResizeAndSettle(const QSize& size)
    {
        Form().resize(size);
        QCoreApplication::sendPostedEvents();
        Form().FlushPlotResize();
    }
    // What was drawn since the last call, one call a line.
    std::vector<std::string> TakeRecorded();
    // What ClearPlot and then draw put on a canvas of the picture's size.
    template <class Draw>
    std::vector<std::string> Expected(const std::string& title, Draw draw)
    {
        TRecordingCanvas canvas(Form().PlotPicture().width(), Form().PlotPicture().height(), Control("SigmaPlot")->font());
        ClearPlotCanvas(canvas, title);
        draw(canvas);
        std::vector<std::string> calls;
        for (const TCanvasCall& call : canvas.Calls) calls.push_back(Describe(call));
        return calls;
    }
    // The options of the estimate plots as the window starts: every method's box checked and
    // enabled, in its colour (SIM's shown only for simulated data).
    static TEstimatePlotOptions StartingEstimateOptions(std::int32_t dataSource);

    TWindowRig Rig{100};
    TRecordingCanvas Recorder{1, 1};
};

}  // namespace kv::test
