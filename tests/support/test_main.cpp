#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test executable runs inside a QCoreApplication, so queued calls, timers and QSignalSpy
// work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
