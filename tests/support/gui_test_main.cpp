#include <QApplication>

#include <gtest/gtest.h>

// Test executables of widgets run inside a QApplication on the offscreen platform, so they need
// no display and render the same everywhere.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
