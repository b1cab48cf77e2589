// The window's long-running panel commands on the real widgets (offscreen): decimal commas over a
// listing of 100,000 lines (target: below 2 s), PATT with 16 items, 65,536 lines (below 1 s), and
// "r in k" with 25 items, 2^25 patterns (below 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "mainform.h"
#include "rm_export.h"
#include "services.h"
#include "textpane_qt.h"

namespace {

// Answers each prompt at once with no or cancelled and leaves the caller's settings as they were,
// so no dialog can stop a timed click to wait for a user.
class TQuietPrompts : public kv::IPromptService {
public:
    void ShowMessage(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    bool ChooseFile(kv::TFileDialogKind, kv::TFileDialogSettings&) override { return false; }
    bool ChooseColour(QColor&) override { return false; }
    bool ChooseFont(QFont&) override { return false; }
};

// A fixed size, so what the window derives from the screen does not vary with the machine.
class TScreen : public kv::IScreenInfo {
public:
    QSize ScreenSize() const override { return {1280, 1024}; }
};

class TBeeper : public kv::IBeeper {
public:
    void Beep() override {}
};

// One developer-mode window for all benchmarks.
kv::TMainForm& Window()
{
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // rather than locals of the first call.
    static int argc = 1;
    static char name[] = "app_utilities_bench";
    static char* argv[] = {name, nullptr};
    // Statics go in reverse order: the form, declared last, is destroyed before the services it
    // points at and before the application its widgets need.
    static std::unique_ptr<QApplication> app;
    static TQuietPrompts prompts;
    static kv::TSystemClock clock;
    static TScreen screen;
    static TBeeper beeper;
    static std::unique_ptr<kv::TMainForm> form;
    if (!form) {
        // Must precede QApplication, which picks its platform when constructed; the 0 keeps a
        // value already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
        form = std::make_unique<kv::TMainForm>(0, kv::TServices{&prompts, &clock, &screen, &beeper}, kv::AnalysisData);
    }
    return *form;
}

void BM_DecimalCommasOfAListing(benchmark::State& state)
{
    kv::TMainForm& form = Window();
    kv::TTextPaneQt pane(form.Controls().As<QPlainTextEdit>("log"));
    std::string text;
    // Four decimal points a line, so 400,000 replacements per pass.
    for (int i = 0; i < 100000; ++i) text += "   " + std::to_string(i) + "   0.125  -1.500   12.25  p = 0.0500\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        // The replacement uses up the dots, so each pass gets the text afresh, untimed; otherwise
        // the second would find nothing to change.
        pane.SetText(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(kv::ReplaceDotsWithCommas(pane));
    }
}
BENCHMARK(BM_DecimalCommasOfAListing)->Unit(benchmark::kMillisecond)->Iterations(2);

// Enters the value once, then times click(), which runs directly connected handlers before it
// returns. The memo is emptied off the clock so output does not pile up between passes.
void RunUtility(benchmark::State& state, const char* box, const char* value, const char* button)
{
    kv::TMainForm& form = Window();
    form.Controls().As<QLineEdit>(box)->setText(QString::fromLatin1(value));
    auto* memo = form.Controls().As<QPlainTextEdit>("divmemo");
    for (auto _ : state) {
        state.PauseTiming();
        memo->clear();
        state.ResumeTiming();
        form.Controls().As<QPushButton>(button)->click();
    }
}

void BM_PatternsOf16Items(benchmark::State& state) { RunUtility(state, "kbox", "16", "pattbut"); }
BENCHMARK(BM_PatternsOf16Items)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScoresOf25Items(benchmark::State& state)
{
    // RunUtility fills only one box, so the second input is set before it clicks.
    Window().Controls().As<QLineEdit>("rrrbox")->setText(QStringLiteral("12"));
    RunUtility(state, "kkkbox", "25", "rinkbut");
}
BENCHMARK(BM_ScoresOf25Items)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
