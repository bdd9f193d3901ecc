#include "model/MountGate.h"
#include "concurrency/LimitClock.h"
#include "support/HungFuse.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <string>
#include <vector>

// The mount table's paths are resolved; a walk spells paths through its root as given. A mount
// point is known, and looked at, however the root is written; a path that is no mount point is
// never looked at. The hung file system's "stuck" folder stands for a mount whose server stopped
// answering; the table is handed in, so that no mount is needed beside it.

using namespace std::chrono_literals;

struct SpellingCase
{
    const char *name;
    const char *root; // relative to the tree; "link" leads to "mnt"
    const char *asked; // below the root, as the walk spells it
};

void PrintTo(const SpellingCase &c, std::ostream *out)
{
    *out << c.name;
}

class MountGateSpelling : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(MountGateSpelling, LooksAtTheMountPointHoweverTheRootIsWritten)
{
    const SpellingCase &c = GetParam();
    TempTree tree;
    tree.dir("mnt");
    tree.dir("other");
    tree.symlink(tree.path("mnt"), "link");
    const std::string root = tree.path(c.root);
    const std::string asked = root + c.asked;
    std::future<bool> asking; // waited for once the mount is gone
    HungFuse mount(tree.path("mnt"));
    if (!mount.isMounted())
        GTEST_SKIP() << mount.error();
    const MountGate gate({ root }, { tree.path("mnt/stuck") });

    // Neither a mount point nor its name: answered without a look.
    EXPECT_TRUE(gate.answers(tree.path("other")));
    EXPECT_TRUE(gate.answers(root + (root.ends_with('/') ? "file.bin" : "/file.bin")));
    asking = std::async(std::launch::async, [&] { return gate.answers(asked); });
    ASSERT_TRUE(mount.waitForHungCall(60s)) << "the mount point was never looked at";
    LimitClock::advance(1h);

    ASSERT_EQ(asking.wait_for(60s), std::future_status::ready) << "still held by the look";
    EXPECT_FALSE(asking.get());
    // Known from now on: asked again, it answers at once, with no second look.
    EXPECT_FALSE(gate.answers(asked));
}

INSTANTIATE_TEST_SUITE_P(Roots, MountGateSpelling,
    ::testing::Values(SpellingCase { "AsResolved", "mnt", "/stuck" },
        SpellingCase { "WithATrailingSlash", "mnt/", "stuck" },
        SpellingCase { "ThroughALink", "link", "/stuck" },
        SpellingCase { "WithADotSegment", "other/../mnt", "/stuck" },
        SpellingCase { "TheRootIsTheMountPoint", "mnt/stuck", "" }),
    [](const auto &info) { return std::string(info.param.name); });
