#include "concurrency/LimitClock.h"
#include "model/FileSizeCalculator.h"
#include "support/HungFuse.h"
#include "support/PoolWalkGate.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;

namespace {

enum class Ending { LimitPasses, CallerStops };

struct HungCase
{
    const char *name;
    HungFuse::Listing listing;
    Ending ending;
};

void PrintTo(const HungCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class HungFolderSizing : public ::testing::TestWithParam<HungCase>
{
};

// A folder whose reads never return, on a mount whose listing may give no entry types: the
// parallel size walks it only as a pool job under the child's limit, never on the caller's
// thread, so the caller returns when the limit passes or when it is stopped.
TEST_P(HungFolderSizing, ReturnsAtTheLimitOrTheStopWhateverTheListingSays)
{
    const HungCase &c = GetParam();
    TempTree tree;
    tree.dir("mount");
    CancellationToken token;
    PoolWalkGate gate(tree.path("mount/stuck"), token);
    bool timedOut = false;
    std::future<std::int64_t> sizing; // waited for once the mount is gone, which ends any hang
    HungFuse mount(tree.path("mount"), c.listing);
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();

    sizing = std::async(std::launch::async, [&] {
        return FileSizeCalculator::parallelDirectorySize(tree.path("mount"), 1h, token, &timedOut);
    });
    // The measurement of "stuck" waits at the gate: nothing else may read the folder meanwhile.
    EXPECT_FALSE(mount.waitForHungCall(2s)) << "the caller walked the hung folder itself";
    gate.open();
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the folder was never measured";
    if (c.ending == Ending::LimitPasses)
        LimitClock::advance(1h + 1s);
    else
        token.cancel();

    ASSERT_EQ(sizing.wait_for(60s), std::future_status::ready)
        << "the caller is still held by the hung folder";
    // "file.bin" has no blocks, and the stuck folder listed nothing before its limit.
    EXPECT_EQ(sizing.get(), 0);
    EXPECT_EQ(timedOut, c.ending == Ending::LimitPasses);
}

INSTANTIATE_TEST_SUITE_P(Cases, HungFolderSizing,
    ::testing::Values(HungCase { "TypedLimit", HungFuse::Listing::Typed, Ending::LimitPasses },
        HungCase { "TypedStop", HungFuse::Listing::Typed, Ending::CallerStops },
        HungCase { "UntypedLimit", HungFuse::Listing::Untyped, Ending::LimitPasses },
        HungCase { "UntypedStop", HungFuse::Listing::Untyped, Ending::CallerStops }),
    [](const auto &info) { return std::string(info.param.name); });
