#include "AppFixture.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

int openMainWindows()
{
    int count = 0;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<MainWindow *>(widget))
            ++count;
    }
    return count;
}

struct LaunchCase
{
    const char *name;
    std::optional<bool> savedBefore; // the setting as the last run left it
};

class LaunchOrder : public ::testing::TestWithParam<LaunchCase>
{
};

TEST_P(LaunchOrder, WritesTheCrashSettingThenStartsAnalyticsThenOpensTheWindow)
{
    AppFixture fixture;
    if (GetParam().savedBefore) {
        fixture.services->settings().setBoolean(
            AppDelegate::CrashOnExceptionsKey, *GetParam().savedBefore);
        fixture.reset();
    }

    std::vector<std::string> steps;
    QObject::connect(&fixture.services->settings(), &SettingsStore::valueChanged,
        [&](const QString &key) { steps.push_back("setting " + key.toStdString()); });
    fixture.analytics->onStart = [&] {
        const auto crash = fixture.services->settings().boolean(AppDelegate::CrashOnExceptionsKey);
        steps.push_back(std::string("analytics started, setting ")
            + (crash && *crash ? "true" : "not true") + ", windows "
            + std::to_string(openMainWindows()));
    };

    fixture.app->launch();
    steps.push_back("windows " + std::to_string(openMainWindows()));

    std::vector<std::string> expected;
    if (GetParam().savedBefore != true) // an unchanged value is not written again
        expected.push_back("setting NSApplicationCrashOnExceptions");
    expected.push_back("analytics started, setting true, windows 0");
    expected.push_back("windows 1");
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(fixture.analytics->starts, 1);

    // The setting reached the file: the next process reads it.
    SettingsStore reread(fixture.files().settingsFile);
    EXPECT_EQ(reread.boolean(AppDelegate::CrashOnExceptionsKey), std::optional<bool>(true));
}

INSTANTIATE_TEST_SUITE_P(SavedBefore, LaunchOrder,
    ::testing::Values(LaunchCase { "Absent", std::nullopt }, LaunchCase { "False", false },
        LaunchCase { "True", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Launch, OpensOneShownWindowAtTheDefaultSize)
{
    AppFixture fixture;
    fixture.app->launch();
    ASSERT_EQ(fixture.app->windows().size(), 1);
    MainWindow *window = fixture.app->windows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(880, 600));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quillbay"));
    // The desktop's own frame: moving and resizing stay the window manager's.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
}

} // namespace
