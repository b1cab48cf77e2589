// Draws every plot family from a fixture record through the window's plot list and saves the
// pictures, so that a reviewer can look at them:
//   QT_QPA_PLATFORM=offscreen kv_plot_snapshot <folder>
//       one PNG of the plot image per list line: <code>.png with the options as they start,
//       <code>_all.png with every option on
//   xvfb-run -a kv_plot_snapshot <folder> --screen
//       a screenshot of the whole screen with the window showing each plot, screen_<code>.png,
//       and one with the widened list, screen_wide_list.png
//   QT_QPA_PLATFORM=offscreen kv_plot_snapshot <folder> --window WxH [edition]
//       the whole window of that size showing each plot with its options, window_<code>.png
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <string>

#include "estimate_plots.h"
#include "mainform.h"
#include "plot_fixture.h"
#include "plot_fixture_lists.h"
#include "snapshot_support.h"

namespace {

void Settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (clock.elapsed() < milliseconds);
}

// Every option of the plot pages that adds something to the picture.
void SetEveryOption(const kv::TControlRegistry& controls, bool on)
{
    std::vector<std::string> names = {"plot_freq",   "rfreqline",    "opt_showgrid", "opt_xlabels", "opt_scatval",
                                      "opt_scat_fsz", "opt_xgrid",   "opt_ygrid",    "opt_histoline", "opt3_xgrid",
                                      "opt3_ygrid",  "opt3_xlabel",  "opt3_ylabel",  "do_esticc",   "opt_cl_fill"};
    for (const kv::TEstimateCurveControls& curve : kv::EstimateCurveTable) names.push_back(curve.ValueBox);
    for (const std::string& name : names) controls.As<QCheckBox>(name)->setChecked(on);
    // The information plot shows the test and every item.
    controls.As<QRadioButton>(on ? "opt_infoboth" : "opt_infotest")->setChecked(true);
}

bool Save(const QPixmap& pixmap, const QString& file)
{
    if (pixmap.save(file)) return true;
    std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_plot_snapshot <folder> [--screen | --window WxH [edition]]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool screen = argc > 2 && std::strcmp(argv[2], "--screen") == 0;
    const bool window = argc > 3 && std::strcmp(argv[2], "--window") == 0;
    QSize size(1100, 760);
    if (window) {
        const QStringList wh = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
        if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) {
            std::fprintf(stderr, "window size as WxH, e.g. 1024x740\n");
            return 2;
        }
        size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    const int edition = window && argc > 4 ? QString::fromLatin1(argv[4]).toInt() : 0;
    QDir().mkpath(folder);

    kv::snapshot::TSilentPrompts prompts;
    kv::TSystemClock clock;
    kv::snapshot::TFixedScreen screenInfo;
    kv::snapshot::TQuietBeeper beeper;
    kv::TMainForm form(edition, kv::TServices{&prompts, &clock, &screenInfo, &beeper}, kv::AnalysisData);
    kv::snapshot::FillPlotFixture(kv::AnalysisData, 10, 500);
    kv::snapshot::FillPlotFixtureLists(form.Controls(), 10, 3);
    form.resize(size);
    form.move(0, 0);
    form.show();
    form.AboutTimerTimer();
    kv::snapshot::Reveal(form.Controls().Widget("OUT_PLT_Page"));
    auto* list = form.Controls().As<QListWidget>("SelectPlotBox");
    list->clear();
    for (const std::string& line : kv::snapshot::PlotFixtureLines()) list->addItem(QString::fromStdString(line));
    Settle(screen ? 500 : 50);

    int written = 0;
    for (int row = 0; row < list->count(); ++row) {
        const QString code = list->item(row)->text().mid(1, 4);
        for (const bool all : {false, true}) {
            if ((screen || window) && all) continue;
            SetEveryOption(form.Controls(), all);
            list->setCurrentRow(row);
            form.SelectPlotBoxClick();
            Settle(screen ? 300 : 10);
            const QString name = screen   ? QStringLiteral("screen_") + code
                                 : window ? QStringLiteral("window_") + code
                                          : code + (all ? QStringLiteral("_all") : QString());
            const QPixmap picture = screen   ? QGuiApplication::primaryScreen()->grabWindow(0)
                                    : window ? form.grab()
                                             : QPixmap::fromImage(form.PlotPicture());
            if (!Save(picture, folder + QLatin1Char('/') + name + QStringLiteral(".png"))) return 1;
            ++written;
        }
    }
    if (screen) {
        // The widened list over the plot.
        form.ExpandbutClick();
        Settle(300);
        if (!Save(QGuiApplication::primaryScreen()->grabWindow(0), folder + QStringLiteral("/screen_wide_list.png"))) return 1;
        ++written;
    }
    std::printf("%d pictures written to %s\n", written, folder.toLocal8Bit().constData());
    return 0;
}
