#include "app/QuillbayMain.h"

#include "app/AppAppearance.h"
#include "app/AppServices.h"
#include "app/QuillbayApp.h"
#include "platform/BuildInfo.h"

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
    return QApplication::exec();
}
