// The program entry: the application object, the main window and the two dialogs, in this order,
// then the message loop.
#include <QApplication>
#include <clocale>

#include "appglobals.h"
#include "dialogs.h"
#include "mainform.h"
#include "rm_record.h"
#include "services.h"

#ifndef KV_DEFAULT_EDITION
#define KV_DEFAULT_EDITION 100
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // QApplication takes LC_NUMERIC from the environment; the program converts no number through
    // the C library, but a library that does must see the point as decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Kastelvorn"));

    kv::TDesktopPrompts prompts;
    kv::TSystemClock clock;
    kv::TPrimaryScreen screen;
    kv::TSystemBeeper beeper;
    kv::TServices services{&prompts, &clock, &screen, &beeper};

    kv::TMainForm form(KV_DEFAULT_EDITION, services, kv::AnalysisData);
    kv::MainForm = &form;
    prompts.SetOwner(&form);
    kv::HistForm = &form.HistoryForm();
    kv::openform = &form.OpenForm();
    // Exit, or the close of the window, ends the program once it has asked what it must.
    QObject::connect(&form, &kv::TMainForm::QuitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    return QApplication::exec();
}
