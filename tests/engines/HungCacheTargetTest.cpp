#include "concurrency/LimitClock.h"
#include "engines/ScannerService.h"
#include "support/HungFuse.h"
#include "support/PoolWalkGate.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

// The npm cache, measured child by child under a limit each, is a mount whose listing gives no
// entry types and which holds a folder whose reads never return. The scan ends when that child's
// limit passes, with the other caches found: no thread of the scan walks the hung folder where
// the limit does not reach.
TEST(HungCacheTarget, ScanEndsAtTheChildsLimitAndKeepsTheOtherCaches)
{
    TempTree tree;
    tree.dir("home/.npm");
    tree.dir("root");
    tree.fileOfSize("home/.cache/yarn/v6/package.tgz", 64 * 1024);
    CacheScanEnvironment environment;
    environment.tools = { tree.path("home"), tree.path("root"), {} };
    environment.threadCount = 2;
    environment.childLimit = 1h;
    CancellationToken token;
    PoolWalkGate gate(tree.path("home/.npm/stuck"), token);
    std::future<std::vector<CacheCategoryData>> scan; // waited for once the mount is gone
    HungFuse mount(tree.path("home/.npm"), HungFuse::Listing::Untyped);
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    scan = std::async(std::launch::async, [&] {
        return ScannerService::scanCaches({ tree.path("home") }, {}, nullptr, token, environment);
    });
    EXPECT_FALSE(mount.waitForHungCall(2s)) << "the scan walked the hung folder out of its limit";
    gate.open();
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the npm cache was never measured";
    LimitClock::advance(1h + 1s);

    ASSERT_EQ(scan.wait_for(60s), std::future_status::ready)
        << "the scan is still held by the hung folder";
    const std::vector<CacheCategoryData> categories = scan.get();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].name, "Node.js");
    ASSERT_EQ(categories[0].items.size(), 1u);
    EXPECT_EQ(categories[0].items[0].name, "Yarn cache");
}
