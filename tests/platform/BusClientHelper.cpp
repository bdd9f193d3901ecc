// A process that uses the session bus as the program does, without widgets: the start-up check,
// a notifier that posts once, and the end of main. It prints "checked" after the check and waits
// for a line on its input before it makes the notifier, so a test can stop the bus in between.
#include "platform/Notifier.h"
#include "platform/SessionBusCheck.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    SessionBusCheck::prepareProcess(std::chrono::milliseconds(500));
    std::puts("checked");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);

    int exitCode = 0;
    {
        QCoreApplication app(argc, argv);
        DBusNotifier notifier;
        notifier.post(QStringLiteral("Scan Complete"), QStringLiteral("Found it."),
            QStringLiteral("scan-complete"));
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        exitCode = QCoreApplication::exec();
    }
    return SessionBusCheck::finishProcess(exitCode);
}
