#include "analysis/DiskSpaceService.h"
#include "concurrency/LimitClock.h"
#include "support/HungFuse.h"
#include "support/PoolWalkGate.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

struct HungLocationCase
{
    const char *name;
    const char *mountAt; // below the fixture's root
    const char *category; // whose location holds the mount
};

void PrintTo(const HungLocationCase &value, std::ostream *out)
{
    *out << value.name;
}

bool hasCategory(const DiskSpaceInfo &info, const std::string &name)
{
    for (const DiskSpaceCategory &category : info.categories) {
        if (category.name == name)
            return true;
    }
    return false;
}

} // namespace

class HungLocation : public ::testing::TestWithParam<HungLocationCase>
{
};

// A location holds a mount whose listing gives no entry types and a folder whose reads never
// return. Whether the location is measured child by child (~/Android, in Developer) or as one
// walk (Documents), the analysis ends once the limit passes, with every other category measured.
TEST_P(HungLocation, AnalysisEndsAtTheLimitWithTheOtherCategories)
{
    const HungLocationCase &c = GetParam();
    TempTree tree;
    tree.dir(c.mountAt);
    tree.fileOfSize("home/Downloads/installer.iso", 64 * 1024);
    DiskSpaceService::Options options;
    options.home = tree.path("home");
    options.workerCount = 2;
    options.locationLimit = 1h;
    options.childLimit = 1h;
    CancellationToken token;
    PoolWalkGate gate(tree.path(std::string(c.mountAt) + "/stuck"), token);
    std::future<DiskSpaceInfo> analysis; // waited for once the mount is gone
    HungFuse mount(tree.path(c.mountAt), HungFuse::Listing::Untyped);
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    analysis = std::async(std::launch::async, [&] {
        return DiskSpaceService::analyze({ tree.path("home") }, {}, token, nullptr, options);
    });
    EXPECT_FALSE(mount.waitForHungCall(2s))
        << "the analysis walked the hung folder out of its limit";
    gate.open();
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the location was never measured";
    LimitClock::advance(1h + 1s);

    ASSERT_EQ(analysis.wait_for(60s), std::future_status::ready)
        << "the analysis is still held by the hung folder";
    const DiskSpaceInfo info = analysis.get();
    EXPECT_TRUE(hasCategory(info, "Downloads"));
    EXPECT_FALSE(hasCategory(info, c.category)); // nothing measured before the limit
}

INSTANTIATE_TEST_SUITE_P(Locations, HungLocation,
    ::testing::Values(HungLocationCase { "ChildByChild", "home/Android", "Developer" },
        HungLocationCase { "OneWalk", "home/Documents/remote", "Documents" }),
    [](const auto &info) { return std::string(info.param.name); });
