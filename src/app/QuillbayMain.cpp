#include "app/QuillbayMain.h"

#include "app/AppAppearance.h"
#include "app/AppServices.h"
#include "app/QuillbayApp.h"
#include "platform/BuildInfo.h"
#include "platform/ProcessRunner.h"

#include <QApplication>

int runQuillbay(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quillbay"));
    QApplication::setApplicationVersion(BuildInfo::current().version);
    // Ties the windows to the installed desktop entry (its icon and name in the task list).
    QGuiApplication::setDesktopFileName(QStringLiteral("quillbay"));
    AppAppearance::apply(app);

    AppServices services;
    QuillbayApp quillbay(services);
    quillbay.launch();
    const int exitCode = QApplication::exec();
    // A tool still running (a measurement, a prune) ends now, with whatever it started, before
    // the windows and workers go: none outlives the program, and nothing waits for one.
    SystemProcessRunner::endAll();
    return exitCode;
}
