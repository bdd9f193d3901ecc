#include "app/QuillbayMain.h"
#include "platform/SessionBusCheck.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Before QApplication: building it already asks for the session bus on this thread.
    SessionBusCheck::prepareProcess();
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        exitCode = runQuillbay(app);
    }
    return SessionBusCheck::finishProcess(exitCode);
}
