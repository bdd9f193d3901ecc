/*
 * Runs the duplicate cleaning through the view model on real files, real identities and the real
 * cleaner, with only the duplicate scan scripted. The fixture builds two groups in the granted
 * "work" folder, the scripted scan reports them with identities read by lstat, and each case ticks
 * some names, optionally edits or removes a1, cleans, and checks what is left on disk, what was
 * freed, and which groups remain listed after the completion is dismissed.
 */
#include "ViewModelFakes.h"

#include "viewmodel/EngineAdapters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Every copy is 64 KiB, so a group's files match in size and in fill byte ('a' or 'b').
constexpr off_t CopySize = 64 * 1024;

enum class Since { Nothing, FirstEdited, FirstRemoved };

struct KeepCase
{
    const char *name;
    std::vector<std::string> selected;
    // Applied after the scan and before the cleaning, so a1 no longer matches the identity the
    // scan recorded.
    Since since; // what happened to a1 between the scan and the cleaning
    std::set<std::string> onDisk; // the copies left
    // A group left with a single file is not listed: in ExtrasOnly both groups keep one copy each
    // and the list is empty.
    std::vector<std::vector<std::string>> listed; // the groups after the dismissal
    friend void PrintTo(const KeepCase &c, std::ostream *out) { *out << c.name; }
};

// The keep-one-copy rule through the view model: real files, real identities, the real cleaner;
// only the scan is scripted. Groups: a1 a2 a3 and b1 b2 in the granted "work".
class KeepOneCopy : public ::testing::TestWithParam<KeepCase>
{
protected:
    KeepOneCopy()
    {
        harness.grant("work");
        for (const char *name : { "a1", "a2", "a3" })
            harness.tree.fileOfSize(std::string("work/") + name, CopySize, 'a');
        for (const char *name : { "b1", "b2" })
            harness.tree.fileOfSize(std::string("work/") + name, CopySize, 'b');
        CleanerEnvironment environment = CleanerEnvironment::system();
        environment.home = harness.tree.path("home");
        // The cleaner's home is the fixture's "home", so it works inside the temporary tree.
        harness.realCleaner = std::make_shared<EngineCleaner>(environment);
        harness.scans->duplicates
            = [this](const ScanScope &, const DuplicateScanner::ProgressCallback &,
                  const CancellationToken &) {
                  // The lambda runs when the executor drains the scan, so groupOf reads each
                  // file's identity then, before any case edits or removes a1.
                  return std::vector<DuplicateScanner::Group> { groupOf("a", { "a1", "a2", "a3" }),
                      groupOf("b", { "b1", "b2" }) };
              };
    }

    DuplicateScanner::Group groupOf(const std::string &hash, const std::vector<std::string> &names)
    {
        DuplicateScanner::Group group { hash, CopySize, {} };
        for (const std::string &name : names) {
            struct stat info
            {
            };
            // A file missing at scan time fails here; its zeroed stat would still be recorded.
            EXPECT_EQ(::lstat(path(name).c_str(), &info), 0);
            const FileIdentity identity = FileIdentity::fromStat(info);
            group.files.push_back({ path(name), name, identity.size, identity.inode,
                identity.device, identity.mtimeSeconds, identity.mtimeNanoseconds,
                identity.ctimeSeconds, identity.ctimeNanoseconds, FileFootprint::fromStat(info) });
        }
        return group;
    }
    std::string path(const std::string &name) const { return harness.tree.path("work/" + name); }
    std::set<std::string> onDisk() const
    {
        std::set<std::string> names;
        for (const char *name : { "a1", "a2", "a3", "b1", "b2" }) {
            struct stat info
            {
            };
            if (::lstat(path(name).c_str(), &info) == 0)
                names.insert(name);
        }
        return names;
    }

    ViewModelHarness harness;
};

TEST_P(KeepOneCopy, DeletesOnlyWhatLeavesAnIntactCopy)
{
    const KeepCase &c = GetParam();
    ScannerViewModel &vm = harness.viewModel();
    vm.startDuplicateScan();
    harness.executor.runAll();
    // The queued scan runs only inside runAll, and deliverPosted must follow before the two groups
    // show up in duplicateGroups.
    deliverPosted();
    ASSERT_EQ(vm.duplicateGroups().size(), 2);
    for (const auto &group : vm.duplicateGroups()) {
        for (const auto &item : group->items())
            item->setSelected(std::count(c.selected.begin(), c.selected.end(), item->name()) > 0);
    }
    if (c.since == Since::FirstEdited)
        harness.tree.append("work/a1", "changed");
    if (c.since == Since::FirstRemoved)
        harness.tree.remove("work/a1");

    vm.cleanSelectedDuplicates();
    harness.executor.runAll();
    deliverPosted();

    EXPECT_EQ(onDisk(), c.onDisk);
    ASSERT_TRUE(vm.dupState().isComplete());
    // The test's own removal of a1 is not a deletion by the cleaner, so it is added back.
    // KeptCopyRemovedSinceTheScan keeps 4 files, and 4 + 1 = 5 is not below 5, so nothing should
    // be freed; ExtrasOnly keeps 2, which is below 5, so something was freed.
    const bool anyDeleted = c.onDisk.size() + (c.since == Since::FirstRemoved ? 1 : 0) < 5;
    EXPECT_EQ(vm.dupState().freed() > 0, anyDeleted);
    for (const std::string &cleaned : vm.lastCleanedDupPaths())
        EXPECT_FALSE(c.onDisk.count(cleaned.substr(cleaned.rfind('/') + 1))) << cleaned;

    // The remaining groups are only checked after dismissal, when the cleaned items have left the
    // list.
    vm.dismissDuplicatesCompletion();
    std::vector<std::vector<std::string>> listed;
    for (const auto &group : vm.duplicateGroups()) {
        listed.emplace_back();
        for (const auto &item : group->items())
            listed.back().push_back(item->name());
    }
    EXPECT_EQ(listed, c.listed);
}

using Names = std::vector<std::vector<std::string>>;

INSTANTIATE_TEST_SUITE_P(Selections, KeepOneCopy,
    ::testing::Values(
        KeepCase { "NoneSelected", {}, Since::Nothing, { "a1", "a2", "a3", "b1", "b2" },
            Names { { "a1", "a2", "a3" }, { "b1", "b2" } } },
        KeepCase { "ExtrasOnly", { "a2", "a3", "b2" }, Since::Nothing, { "a1", "b1" }, Names {} },
        KeepCase { "AllCopiesOfOneGroup", { "a1", "a2", "a3" }, Since::Nothing,
            { "a1", "b1", "b2" }, Names { { "b1", "b2" } } },
        KeepCase { "AllCopiesOfTwoGroups", { "a1", "a2", "a3", "b1", "b2" }, Since::Nothing,
            { "a1", "b1" }, Names {} },
        KeepCase { "KeptCopyEditedSinceTheScan", { "a2", "a3", "b2" }, Since::FirstEdited,
            { "a1", "a2", "a3", "b1" }, Names { { "a1", "a2", "a3" } } },
        KeepCase { "KeptCopyRemovedSinceTheScan", { "a2", "a3" }, Since::FirstRemoved,
            { "a2", "a3", "b1", "b2" }, Names { { "a1", "a2", "a3" }, { "b1", "b2" } } },
        KeepCase { "EveryCopySelectedAndTheFirstEdited", { "a1", "a2", "a3" }, Since::FirstEdited,
            { "a1", "a2", "a3", "b1", "b2" }, Names { { "a1", "a2", "a3" }, { "b1", "b2" } } },
        KeepCase { "AnotherKeptCopyStillIntact", { "a2" }, Since::FirstEdited,
            { "a1", "a3", "b1", "b2" }, Names { { "a1", "a3" }, { "b1", "b2" } } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
