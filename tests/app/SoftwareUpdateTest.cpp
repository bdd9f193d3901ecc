#include "AppFixture.h"

#include "app/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

AppcastRelease release(const QString &page)
{
    return AppcastRelease { QStringLiteral("2.0"), QStringLiteral("20"), QStringLiteral("2.0"),
        QUrl(page) };
}

TEST(UpdateWiring, EveryWindowChecksQuietlyAndTheMenuAlwaysAnswers)
{
    AppFixture fixture;
    SoftwareUpdate &update = fixture.app->softwareUpdate();
    EXPECT_FALSE(update.hasController()) << "created on first use";

    fixture.app->launch();
    ASSERT_TRUE(update.hasController());
    UpdateController *controller = update.sharedUpdaterController();
    EXPECT_TRUE(controller->isChecking()) << "the first window's background check";
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller->isChecking());
    fixture.app->openWindow();
    EXPECT_TRUE(controller->isChecking()) << "a second window checks again";
    QCoreApplication::processEvents();
    EXPECT_EQ(update.sharedUpdaterController(), controller) << "one controller per process";
    EXPECT_TRUE(fixture.prompter.failures.empty()) << "a background check stays silent";

    QSignalSpy failed(controller, &UpdateController::checkFailed);
    fixture.app->windows().front()->checkForUpdatesAction()->trigger();
    ASSERT_TRUE(failed.wait(5000));
    ASSERT_EQ(fixture.prompter.failures.size(), 1u);
    EXPECT_EQ(fixture.prompter.failures[0].reason, UpdateCheckFailure::Reason::NotHttps);

    emit controller->updateAvailable(release(QStringLiteral("https://example.org/2.0")));
    ASSERT_EQ(fixture.prompter.available.size(), 1u);
    EXPECT_EQ(fixture.prompter.available[0].version, QStringLiteral("2.0"));
}

TEST(UpdateMessages, NameTheVersionsInPlainText)
{
    const UpdateMessage available
        = UpdateMessages::updateAvailable(release(QStringLiteral("https://e.org")), "1.0");
    EXPECT_EQ(available.text, QStringLiteral("A new version of Quillbay is available!"));
    EXPECT_EQ(available.informativeText,
        QStringLiteral("Quillbay 2.0 is now available (you have 1.0). Open its release page to "
                       "download it."));
    EXPECT_EQ(UpdateMessages::upToDate("1.0").informativeText,
        QStringLiteral("Quillbay 1.0 is currently the newest version available."));
    UpdateCheckFailure failure { UpdateCheckFailure::Reason::TimedOut, QStringLiteral("<b>x</b>") };
    EXPECT_EQ(UpdateMessages::checkFailed(failure).informativeText, QStringLiteral("<b>x</b>"));
}

struct PageCase
{
    const char *name;
    const char *page;
    bool opened;
};

class ReleasePage : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(ReleasePage, OpensInTheBrowserOnlyOverHttps)
{
    std::vector<QUrl> opened;
    MessageBoxUpdatePrompter prompter(QStringLiteral("1.0"), [&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    prompter.showUpdateAvailable(release(QString::fromUtf8(GetParam().page)));
    QMessageBox *box = prompter.currentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    auto *view = box->findChild<QPushButton *>(QStringLiteral("viewReleasePageButton"));
    ASSERT_NE(view, nullptr);
    view->click();
    if (GetParam().opened) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(GetParam().page)));
    } else {
        EXPECT_TRUE(opened.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ReleasePage,
    ::testing::Values(PageCase { "Https", "https://quillbay.app/releases/2.0", true },
        PageCase { "PlainHttp", "http://quillbay.app/releases/2.0", false },
        PageCase { "LocalFile", "file:///etc/passwd", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpdatePrompts, ANewAnswerReplacesTheBoxStillShowing)
{
    MessageBoxUpdatePrompter prompter(QStringLiteral("1.0"), [](const QUrl &) { return true; });
    prompter.showUpToDate();
    QPointer<QMessageBox> first = prompter.currentBox();
    ASSERT_TRUE(first);
    prompter.showCheckFailed({ UpdateCheckFailure::Reason::Unreachable, QStringLiteral("down") });
    EXPECT_FALSE(first) << "the old box is gone";
    ASSERT_NE(prompter.currentBox(), nullptr);
    EXPECT_EQ(prompter.currentBox()->informativeText(), QStringLiteral("down"));
}

// The second line may hold a server's words: the label shows them as they are and opens nothing.
TEST(UpdatePrompts, AFailureShowsTheServersWordsAsPlainTextWithoutLinks)
{
    MessageBoxUpdatePrompter prompter(QStringLiteral("1.0"), [](const QUrl &) { return true; });
    const QString words = QStringLiteral("<a href=\"https://evil.example\">Update here</a>");
    prompter.showCheckFailed({ UpdateCheckFailure::Reason::Unreachable, words });
    ASSERT_NE(prompter.currentBox(), nullptr);
    auto *message
        = prompter.currentBox()->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), words);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_FALSE(message->openExternalLinks());
    EXPECT_FALSE(message->textInteractionFlags() & Qt::LinksAccessibleByMouse);
}

} // namespace
