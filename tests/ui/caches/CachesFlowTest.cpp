#include "CachesHarness.h"

#include "platform/ByteCountFormatter.h"
#include "ui/caches/CachesFlowView.h"
#include "ui/caches/ResultsView.h"
#include "ui/caches/ScanningView.h"
#include "ui/common/AnimatedCountUp.h"
#include "ui/common/CleaningView.h"
#include "ui/common/CompletionView.h"
#include "ui/common/WelcomeView.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

constexpr std::int64_t MB = 1'000'000;

class CachesFlow : public ::testing::Test
{
protected:
    CachesHarness caches;
};

TEST_F(CachesFlow, ShowsOneFreshScreenPerStateThroughAWholeRun)
{
    CachesFlowView router(&caches.vm(), caches.home);
    router.resize(880, 600);
    router.show();
    QPointer<QWidget> welcome = router.currentScreen();
    ASSERT_NE(qobject_cast<WelcomeView *>(welcome), nullptr);

    caches.harness.scans->caches = [this](const ScanScope &,
                                       const ScannerService::ProgressCallback &,
                                       const CancellationToken &) {
        return std::vector { caches.category("Go", { { "build", 3 * MB }, { "mod", 2 * MB } }) };
    };
    clickCapsule(static_cast<WelcomeView *>(welcome.data())->scanButton());
    ASSERT_NE(qobject_cast<ScanningView *>(router.currentScreen()), nullptr);
    settle();
    EXPECT_TRUE(welcome.isNull()) << "the welcome screen is gone once the loop runs";

    caches.harness.executor.runAll();
    deliverPosted();
    auto *results = qobject_cast<ResultsView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->layout(), ResultsView::Layout::Results);

    results->selectAll();
    caches.vm().cleanSelectedCaches();
    auto *cleaning = qobject_cast<CleaningView *>(router.currentScreen());
    ASSERT_NE(cleaning, nullptr);
    EXPECT_EQ(cleaning->itemName(), "");

    // Each report reaches the same cleaning screen: half of the first item, then each item done.
    std::vector<std::pair<QString, double>> shown;
    QObject::connect(&caches.vm(), &ScannerViewModelState::cleaningProgressChanged, &router, [&] {
        if (router.currentScreen() == cleaning)
            shown.emplace_back(cleaning->itemName(), cleaning->progress());
    });
    caches.harness.executor.runAll();
    deliverPosted();
    const std::vector<std::pair<QString, double>> expected { { "build", 0.25 }, { "build", 0.5 },
        { "mod", 0.75 }, { "mod", 1.0 } };
    EXPECT_EQ(shown, expected);
    auto *completion = qobject_cast<CompletionView *>(router.currentScreen());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->amount()->targetBytes(), 5 * MB);

    clickCapsule(completion->backToResultsButton());
    auto *thinned = qobject_cast<ResultsView *>(router.currentScreen());
    ASSERT_NE(thinned, nullptr);
    EXPECT_NE(static_cast<QWidget *>(thinned), static_cast<QWidget *>(results));
    EXPECT_EQ(thinned->layout(), ResultsView::Layout::Clean) << "every item was cleaned";
    settle();
}

TEST_F(CachesFlow, CompletionScanAgainStartsANewScan)
{
    caches.scanTo({ caches.category("Go", { { "build", MB } }) });
    caches.vm().cleanSelectedCaches(); // nothing selected: completes with 0 bytes
    caches.harness.executor.runAll();
    deliverPosted();
    CachesFlowView router(&caches.vm(), caches.home);
    router.show();
    auto *completion = qobject_cast<CompletionView *>(router.currentScreen());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->amount()->targetBytes(), 0);
    ASSERT_NE(completion->backToResultsButton(), nullptr);
    clickCapsule(completion->scanAgainButton());
    EXPECT_EQ(router.shownState(), ScanFlowState::Case::Scanning);
    settle();
}

TEST_F(CachesFlow, ScanningScreenFollowsCategoriesAsTheyArriveAndFinish)
{
    CachesFlowView router(&caches.vm(), caches.home);
    router.resize(880, 600);
    router.show();
    ScanningView *screen = nullptr;
    std::vector<std::tuple<QString, QStringList, bool>> seen; // pending line, chips, size shown
    auto look = [&] {
        deliverPosted();
        seen.emplace_back(
            screen->pendingText(), screen->completedCategories(), screen->sizeOpacity() > 0);
    };
    caches.harness.scans->caches = [&](const ScanScope &,
                                       const ScannerService::ProgressCallback &progress,
                                       const CancellationToken &) {
        look();
        progress({ "Go", std::nullopt, std::nullopt, false });
        progress({ "Rust", std::nullopt, std::nullopt, false });
        progress({ "Python", std::nullopt, std::nullopt, false });
        look();
        progress({ "Go", caches.category("Go", { { "mod", 2 * MB } }), std::nullopt, true });
        look();
        progress({ "Python", std::nullopt, std::nullopt, true }); // found nothing
        progress(
            { "Rust", caches.category("Rust", { { "registry", 9 * MB } }), std::nullopt, true });
        look();
        return std::vector<CacheCategoryData> {};
    };
    caches.vm().startCacheScan();
    screen = qobject_cast<ScanningView *>(router.currentScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->stopButton(), nullptr);
    caches.harness.executor.runNext();

    const QString waiting = QStringLiteral("Scanning remaining categories…");
    using Seen = std::tuple<QString, QStringList, bool>;
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (Seen { waiting, {}, false }));
    EXPECT_EQ(seen[1], (Seen { "Go, Rust, Python", {}, false }));
    EXPECT_EQ(seen[2], (Seen { "Rust, Python", { "Go" }, true }));
    // The larger category found later stands first.
    EXPECT_EQ(seen[3], (Seen { waiting, { "Rust", "Go" }, true }));
    EXPECT_EQ(screen->sizeText(), formatByteCount(11 * MB));
    const ScanningView::Geometry geometry = screen->layoutFor(screen->size());
    ASSERT_EQ(geometry.chips.size(), 2);
    EXPECT_LT(geometry.chips[0].bounds.right(), geometry.chips[1].bounds.left());
    settle();
}

TEST_F(CachesFlow, ScanAgainOnTheResultsLeavesThemForANewScan)
{
    caches.scanTo({ caches.category("Go", { { "mod", MB } }) });
    CachesFlowView router(&caches.vm(), caches.home);
    router.resize(880, 600);
    router.show();
    QPointer<QWidget> results = router.currentScreen();
    ASSERT_NE(qobject_cast<ResultsView *>(results), nullptr);
    clickCapsule(results->findChild<SecondaryActionButton *>(QStringLiteral("scanAgainButton")));
    EXPECT_NE(qobject_cast<ScanningView *>(router.currentScreen()), nullptr);
    EXPECT_EQ(static_cast<ResultsView *>(results.data())->layout(), ResultsView::Layout::Results)
        << "the screen on its way out is left as it was";
    settle();
    EXPECT_TRUE(results.isNull());
}

TEST_F(CachesFlow, ScanAgainStartsItsScanningScreenFromNothing)
{
    // A scan that reports its categories as they finish, as the real one does.
    const std::vector found { caches.category("Go", { { "mod", 2 * MB } }),
        caches.category("Rust", { { "registry", 9 * MB } }) };
    caches.harness.scans->caches
        = [&found](const ScanScope &, const ScannerService::ProgressCallback &progress,
              const CancellationToken &) {
              for (const CacheCategoryData &category : found)
                  progress({ category.name, category, std::nullopt, true });
              return found;
          };
    caches.vm().startCacheScan();
    caches.harness.executor.runAll();
    deliverPosted();
    ASSERT_EQ(caches.vm().scannedSizeSoFar(), 11 * MB);
    CachesFlowView router(&caches.vm(), caches.home);
    router.resize(880, 600);
    router.show();
    QWidget *results = router.currentScreen();
    ASSERT_NE(qobject_cast<ResultsView *>(results), nullptr);
    // With motion on, as a user sees it: the view model announces the scan before it clears the
    // last one's figures, and nothing of those may show on the new screen, not even fading out.
    Motion::setEnabled(true);
    clickCapsule(results->findChild<SecondaryActionButton *>(QStringLiteral("scanAgainButton")));
    auto *screen = qobject_cast<ScanningView *>(router.currentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->scannedSize(), 0);
    EXPECT_EQ(screen->sizeOpacity(), 0.0);
    EXPECT_TRUE(screen->completedCategories().isEmpty());
    EXPECT_TRUE(screen->layoutFor(screen->size()).chips.isEmpty());
    Motion::setEnabled(false);
    settle();
}

TEST_F(CachesFlow, StopScanLeadsToTheStoppedLayoutWhenNothingWasFound)
{
    CachesFlowView router(&caches.vm(), caches.home);
    router.resize(880, 600);
    router.show();
    caches.vm().startCacheScan();
    auto *screen = qobject_cast<ScanningView *>(router.currentScreen());
    ASSERT_NE(screen, nullptr);
    clickCapsule(screen->stopButton());
    auto *results = qobject_cast<ResultsView *>(router.currentScreen());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->layout(), ResultsView::Layout::Stopped);
    // The cancelled scan still returns; it changes nothing.
    caches.harness.executor.runAll();
    deliverPosted();
    EXPECT_EQ(router.currentScreen(), results);
    settle();
}

TEST_F(CachesFlow, ChipsThatDoNotFitGiveWayToACountOfTheRest)
{
    QStringList names;
    for (int i = 0; i < 14; ++i)
        names.append(QStringLiteral("Category %1").arg(i));
    ScanningView screen(names, MB, {}, {}, {});
    const ScanningView::Geometry geometry = screen.layoutFor(QSize(800, 540));
    ASSERT_GE(geometry.chips.size(), 2);
    EXPECT_GE(geometry.chips.front().bounds.left(), 24);
    EXPECT_LE(geometry.chips.back().bounds.right(), 800 - 24);
    const qsizetype shown = geometry.chips.size() - 1;
    EXPECT_EQ(geometry.chips.back().text, QStringLiteral("+%1").arg(14 - shown));
    EXPECT_EQ(geometry.chips.front().name, "Category 0") << "the largest stay";
    EXPECT_EQ(screen.layoutFor(QSize(4000, 540)).chips.size(), 14) << "all fit when there is room";
}

} // namespace
