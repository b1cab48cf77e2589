// Renders every page of the main window into a PNG file, without a display:
//   QT_QPA_PLATFORM=offscreen kv_snapshot <folder> [edition] [button ...]
// One file per page, named after the page, showing the whole window with that page in front. The
// buttons named after the edition are pressed first, in order (e.g. quicksimbut RunBut: the
// output pages of a run on simulated data).
#include <QAbstractButton>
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
        std::fprintf(stderr, "usage: kv_snapshot <folder> [edition] [button ...]\n");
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
    for (int a = 3; a < argc; ++a) {
        const kv::TControlEntry* entry = form.Controls().Find(argv[a]);
        auto* button = entry != nullptr ? qobject_cast<QAbstractButton*>(entry->Widget) : nullptr;
        if (button == nullptr) {
            std::fprintf(stderr, "no button %s\n", argv[a]);
            return 2;
        }
        button->click();
        QApplication::processEvents();
    }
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
