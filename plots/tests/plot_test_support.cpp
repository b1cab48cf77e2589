/*
 * Prepares what the plot tests need and turns the calls kept by a recording canvas into strings,
 * so that a test can compare whole lists at once. The Qt application is registered while the
 * program's static objects are set up and starts before the first test. The string helpers pick
 * the calls of one kind and keep the order in which the canvas returns them. MovedInside writes
 * the same form as Texts, so its result can stand in a list of expected texts.
 */
#include "plot_test_support.h"

#include <QGuiApplication>
#include <algorithm>

namespace kv::test {

namespace {

// The QImage canvas writes text, which needs the application's fonts.
class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QGuiApplication::instance() == nullptr) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication keeps references to the argument count and array, so both are members that
    // outlive it. The name is a writable array because argv holds plain char pointers.
    int argc_ = 1;
    char name_[16] = "kv_plots_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// GoogleTest takes ownership of the environment and deletes it. The variable exists only so that
// its initializer runs before the tests do.
[[maybe_unused]] ::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

}  // namespace

std::unique_ptr<TRMData> PlotRecord(std::int32_t k)
{
    auto d = std::make_unique<TRMData>();
    ClearAnalysisResults(*d);
    d->RunItemCount = k;
    return d;
}

std::vector<std::string> Described(const std::vector<TCanvasCall>& calls)
{
    std::vector<std::string> lines;
    for (const TCanvasCall& call : calls) lines.push_back(Describe(call));
    return lines;
}

std::vector<std::string> Described(const TRecordingCanvas& canvas, TCanvasOp op) { return Described(canvas.Of(op)); }

std::vector<std::string> Texts(const TRecordingCanvas& canvas)
{
    std::vector<std::string> texts;
    for (const TCanvasCall& call : canvas.Of(TCanvasOp::Text))
        texts.push_back(std::to_string(call.Points[0].x()) + "," + std::to_string(call.Points[0].y()) + " " + call.Text);
    return texts;
}

std::string MovedInside(const IPlotCanvas& canvas, int x, int y, const std::string& text)
{
    const QSize box = canvas.TextSize(text);
    // The upper limit is applied first and the lower one last, so a text wider than the canvas
    // starts at 1. On a width of 650, a text 20 pixels wide asked for at 640 moves to 629.
    x = std::max(1, std::min(x, canvas.Width() - 1 - box.width()));
    y = std::max(1, std::min(y, canvas.Height() - 1 - box.height()));
    return std::to_string(x) + "," + std::to_string(y) + " " + text;
}

std::string PointsOf(const TCanvasCall& call)
{
    std::string s;
    for (const QPoint& p : call.Points) {
        if (!s.empty()) s += " ";
        s += std::to_string(p.x()) + "," + std::to_string(p.y());
    }
    return s;
}

std::vector<std::string> Lines(const TRecordingCanvas& canvas)
{
    std::vector<std::string> lines;
    for (const TCanvasCall& call : canvas.Of(TCanvasOp::Line)) lines.push_back(PointsOf(call));
    return lines;
}

}  // namespace kv::test
