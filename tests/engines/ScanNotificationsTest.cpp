/*
 * Checks the scan-complete notification texts for four scan kinds: each builder turns a count and
 * a byte total into a title, body and identifier, and the matching notify function must post that
 * same message once through a Notifier. A recording notifier stands in for the platform one and
 * keeps every post in order, so the test can compare its single entry with the built message. A
 * table of rows covers none, one and several found items, plus a negative node_modules count that
 * reads like none. A separate test pins that counts are printed without digit grouping.
 */
#include "engines/ScanNotifications.h"
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Keeps each post instead of showing it, so a test can count the posts and read back their fields.
class RecordingNotifier : public Notifier
{
public:
    void post(const QString &title, const QString &body, const QString &identifier) override
    {
        posted.push_back({ title, body, identifier });
    }
    // Posts in arrival order; the table test expects exactly one entry per notify call.
    std::vector<ScanNotifications::Message> posted;
};

using Builder = ScanNotifications::Message (*)(std::int64_t, std::int64_t);
using Poster = void (*)(Notifier &, std::int64_t, std::int64_t);

// One row of the table: which builder and which poster to call, the count passed to both, and the
// exact texts expected back.
struct BodyCase
{
    const char *name;
    Builder build;
    Poster notify;
    std::int64_t count;
    const char *body;
    const char *title;
    const char *identifier;

    // Lets gtest print a failing parameter as its label instead of a raw dump of the struct.
    friend void PrintTo(const BodyCase &c, std::ostream *out) { *out << c.name; }
};

class ScanCompleteNotice : public ::testing::TestWithParam<BodyCase>
{
};

using namespace ScanNotifications;

// One title per scan kind, shared by every row of that kind, since the title does not change with
// the count.
constexpr const char *NodeModules = "node_modules Scan Complete";
constexpr const char *Projects = "Project Scan Complete";
constexpr const char *LargeFiles = "Large Files Scan Complete";
constexpr const char *Duplicates = "Duplicates Scan Complete";

} // namespace

TEST_P(ScanCompleteNotice, PostsTheTextUnderItsIdentifier)
{
    const BodyCase &c = GetParam();
    // 1,500,000 bytes is the total every row expects to read as 1.5 MB in the body.
    const Message message = c.build(c.count, 1'500'000);
    EXPECT_EQ(message.body.toStdString(), c.body);
    EXPECT_EQ(message.title.toStdString(), c.title);
    EXPECT_EQ(message.identifier.toStdString(), c.identifier);

    // The notify form posts exactly that, also when nothing was found.
    RecordingNotifier notifier;
    c.notify(notifier, c.count, 1'500'000);
    // ASSERT rather than EXPECT, so posted[0] below is only read when a post exists.
    ASSERT_EQ(notifier.posted.size(), 1u);
    EXPECT_EQ(notifier.posted[0].title, message.title);
    EXPECT_EQ(notifier.posted[0].body, message.body);
    EXPECT_EQ(notifier.posted[0].identifier, message.identifier);
}

// The last argument names each instance after its row label, so a failure reads as, for example,
// Bodies/ScanCompleteNotice.PostsTheTextUnderItsIdentifier/LargeFilesOne.
INSTANTIATE_TEST_SUITE_P(Bodies, ScanCompleteNotice,
    ::testing::Values(
        BodyCase { "NodeModulesNone", nodeModulesScanComplete, notifyNodeModulesScanComplete, 0,
            "No node_modules directories found.", NodeModules, "nm-scan-complete" },
        BodyCase { "NodeModulesNegative", nodeModulesScanComplete, notifyNodeModulesScanComplete,
            -1, "No node_modules directories found.", NodeModules, "nm-scan-complete" },
        BodyCase { "NodeModulesOne", nodeModulesScanComplete, notifyNodeModulesScanComplete, 1,
            "Found 1 node_modules directory totaling 1.5 MB.", NodeModules, "nm-scan-complete" },
        BodyCase { "NodeModulesTwo", nodeModulesScanComplete, notifyNodeModulesScanComplete, 2,
            "Found 2 node_modules directories totaling 1.5 MB.", NodeModules, "nm-scan-complete" },
        BodyCase { "ProjectsNone", projectScanComplete, notifyProjectScanComplete, 0,
            "No build artifacts found.", Projects, "proj-scan-complete" },
        BodyCase { "ProjectsOne", projectScanComplete, notifyProjectScanComplete, 1,
            "Found 1 build artifact totaling 1.5 MB.", Projects, "proj-scan-complete" },
        BodyCase { "ProjectsTwo", projectScanComplete, notifyProjectScanComplete, 2,
            "Found 2 build artifacts totaling 1.5 MB.", Projects, "proj-scan-complete" },
        BodyCase { "LargeFilesNone", largeFilesScanComplete, notifyLargeFilesScanComplete, 0,
            "No large files found.", LargeFiles, "lf-scan-complete" },
        BodyCase { "LargeFilesOne", largeFilesScanComplete, notifyLargeFilesScanComplete, 1,
            "Found 1 large file totaling 1.5 MB.", LargeFiles, "lf-scan-complete" },
        BodyCase { "LargeFilesTwo", largeFilesScanComplete, notifyLargeFilesScanComplete, 2,
            "Found 2 large files totaling 1.5 MB.", LargeFiles, "lf-scan-complete" },
        BodyCase { "DuplicatesNone", duplicatesScanComplete, notifyDuplicatesScanComplete, 0,
            "No duplicate files found.", Duplicates, "dup-scan-complete" },
        BodyCase { "DuplicatesOne", duplicatesScanComplete, notifyDuplicatesScanComplete, 1,
            "Found 1 duplicate group wasting 1.5 MB.", Duplicates, "dup-scan-complete" },
        BodyCase { "DuplicatesTwo", duplicatesScanComplete, notifyDuplicatesScanComplete, 2,
            "Found 2 duplicate groups wasting 1.5 MB.", Duplicates, "dup-scan-complete" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanNotifications, CountIsWrittenWithoutGrouping)
{
    // 12345 appears as written, not as 12,345, and a zero byte total reads as Zero KB.
    EXPECT_EQ(largeFilesScanComplete(12345, 0).body.toStdString(),
        "Found 12345 large files totaling Zero KB.");
}
