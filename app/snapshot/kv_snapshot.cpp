// Renders every page of the main window into a PNG file, without a display:
//   QT_QPA_PLATFORM=offscreen kv_snapshot <folder> [edition]
// One file per page, named after the page, showing the whole window with that page in front.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <string>

#include "mainform.h"
#include "services.h"
#include "snapshot_support.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_snapshot <folder> [edition]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int edition = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;
    QDir().mkpath(folder);

    kv::snapshot::TSilentPrompts prompts;
    kv::TSystemClock clock;
    kv::snapshot::TFixedScreen screen;
    kv::snapshot::TQuietBeeper beeper;
    kv::TMainForm form(edition, kv::TServices{&prompts, &clock, &screen, &beeper}, kv::AnalysisData);
    form.resize(1100, 760);
    form.show();
    form.AboutTimerTimer();  // the about panel would cover every page
    int written = 0;
    for (const std::string& name : form.Controls().Names()) {
        const kv::TControlEntry& entry = form.Controls().Entry(name);
        if (entry.Kind != kv::TControlKind::Page || !kv::IsShown(entry.Widget)) continue;
        kv::snapshot::Reveal(entry.Widget);
        QApplication::processEvents();
        const QString file = folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png");
        if (!form.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
        ++written;
    }
    std::printf("%d pages written to %s\n", written, folder.toLocal8Bit().constData());
    return 0;
}
