#include "ScreenFixture.h"

#include "app/FullDiskAccessView.h"
#include "app/MainView.h"
#include "support/TempTree.h"
#include "ui/common/ActionButtons.h"

#include <QLabel>

#include <memory>

namespace {

class Onboarding : public ScreenTest
{
protected:
    std::unique_ptr<FullDiskAccessView> build()
    {
        return std::make_unique<FullDiskAccessView>(
            *disk, *folders, analytics,
            [this] {
                ++granted;
                stepsWhenGranted = steps();
            },
            [this] {
                ++skipped;
                stepsWhenSkipped = steps();
            });
    }

    // The steps sent so far, in order; every event must be "onboarding_step" from "direct".
    QStringList steps() const
    {
        QStringList result;
        for (const auto &[name, params] : analytics.events) {
            EXPECT_EQ(name, QStringLiteral("onboarding_step"));
            EXPECT_EQ(
                params.value(QStringLiteral("distribution")).toString(), QStringLiteral("direct"));
            EXPECT_EQ(params.size(), 2);
            result << params.value(QStringLiteral("step")).toString();
        }
        return result;
    }

    TempTree tree;
    int granted = 0;
    int skipped = 0;
    QStringList stepsWhenGranted;
    QStringList stepsWhenSkipped;
};

TEST_F(Onboarding, EachAppearanceSendsPromptAndFadesInFromNothing)
{
    auto first = build();
    EXPECT_FALSE(first->appeared());
    EXPECT_EQ(first->screenOpacity(), 0.0);
    EXPECT_TRUE(steps().isEmpty()) << "building is not appearing";
    first->show();
    EXPECT_TRUE(first->appeared());
    EXPECT_EQ(first->screenOpacity(), 1.0);
    EXPECT_EQ(steps(), QStringList { "prompt" });
    first.reset();

    // The gate builds the screen anew when it shows it again.
    auto second = build();
    EXPECT_EQ(second->screenOpacity(), 0.0);
    second->show();
    EXPECT_EQ(steps(), (QStringList { "prompt", "prompt" }));
    EXPECT_EQ(granted + skipped, 0);
}

TEST_F(Onboarding, ACancelledGrantChangesNothingAndSendsNothing)
{
    auto view = build();
    view->show();
    picker.answers.push_back(std::nullopt);
    view->grantButton()->click();
    EXPECT_FALSE(disk->hasAccess());
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(steps(), QStringList { "prompt" });
    EXPECT_EQ(picker.requests.size(), 1u) << "the disk dialog was asked";

    // The button works again at once.
    picker.answers.push_back(std::vector<std::string> { tree.root() });
    view->grantButton()->click();
    EXPECT_TRUE(disk->hasAccess());
    EXPECT_EQ(granted, 1);
}

TEST_F(Onboarding, AGrantSendsAccessGrantedBeforeTheGateMoves)
{
    auto view = build();
    view->show();
    picker.answers.push_back(std::vector<std::string> { tree.root() });
    view->grantButton()->click();
    EXPECT_TRUE(disk->hasAccess());
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(stepsWhenGranted, (QStringList { "prompt", "access_granted" }));
    EXPECT_EQ(steps(), (QStringList { "prompt", "access_granted" }));
    EXPECT_EQ(skipped, 0);
}

TEST_F(Onboarding, SkippingSendsExactlyOneSkippedBeforeTheSkipRuns)
{
    auto view = build();
    view->show();
    view->skipButton()->click();
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(stepsWhenSkipped, (QStringList { "prompt", "skipped" }));
    EXPECT_EQ(steps(), (QStringList { "prompt", "skipped" }));
    EXPECT_TRUE(picker.requests.empty()) << "skipping opens no dialog";
    EXPECT_FALSE(disk->hasAccess());
}

TEST_F(Onboarding, TheTextsSayWhatIsTrueHere)
{
    auto view = build();
    view->show();
    QStringList texts;
    for (const QLabel *label : view->findChildren<QLabel *>())
        texts << label->text();
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Careful with your files")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Asks before every deletion and never follows links")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("You will be asked to select the system disk (/) in a system dialog.")));
    EXPECT_FALSE(all.contains(QStringLiteral("Sandbox"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Macintosh"))) << all.toStdString();

    // The feature card: four rows, a line under each but the last.
    QList<QWidget *> rows;
    for (QWidget *child : view->findChildren<QWidget *>()) {
        if (child->objectName() == QStringLiteral("featureRow"))
            rows << child;
    }
    ASSERT_EQ(rows.size(), 4);
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    for (int i = 0; i < 4; ++i) {
        const QImage picture = rows[i]->grab().toImage();
        const QColor bottom = picture.pixelColor(picture.width() / 2, picture.height() - 1);
        const QColor above = picture.pixelColor(picture.width() / 2, picture.height() - 3);
        EXPECT_EQ(bottom != above, i < 3) << "row " << i;
    }
}

TEST_F(Onboarding, TheGateShowsItAndItsSkipLeadsToTheMainLayout)
{
    AppFixture app;
    MainView view(*app.services);
    view.resize(880, 600);
    view.show();
    settle(); // a page joins a shown window on the next turn of the event loop
    auto *onboarding = qobject_cast<FullDiskAccessView *>(view.currentPageWidget());
    ASSERT_NE(onboarding, nullptr);
    ASSERT_EQ(app.analytics->events.size(), 1u);
    EXPECT_EQ(app.analytics->events[0].second.value(QStringLiteral("step")).toString(),
        QStringLiteral("prompt"));
    onboarding->skipButton()->click();
    settle();
    EXPECT_EQ(view.currentPage(), GatePage::MainLayout);
    EXPECT_EQ(app.analytics->events.back().second.value(QStringLiteral("step")).toString(),
        QStringLiteral("skipped"));
}

} // namespace
