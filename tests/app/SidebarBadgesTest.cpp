#include "app/SidebarBadges.h"

#include "app/Sidebar.h"
#include "app/SidebarBinding.h"

// This program's window tests have a RecordingAnalytics of their own (AppFixture.h); the view
// model's fakes name theirs differently here, so the two classes stay apart.
#define RecordingAnalytics ViewModelRecordingAnalytics
#include "viewmodel/ViewModelFakes.h"
#undef RecordingAnalytics

#include <gtest/gtest.h>

namespace {

using Kind = SidebarBadge::Kind;

SidebarBadge none()
{
    return {};
}
SidebarBadge spinner()
{
    return { Kind::Spinner, {} };
}
SidebarBadge size(const char *text)
{
    return { Kind::Size, QString::fromUtf8(text) };
}

// The same state for every tool section, so each row of the table checks all five.
SidebarFacts everyTool(SectionActivity activity)
{
    SidebarFacts facts;
    facts.caches = facts.nodeModules = facts.projectScanner = facts.largeFiles = facts.duplicates
        = activity;
    return facts;
}

struct ToolCase
{
    const char *name;
    SectionActivity activity;
    SidebarBadge badge;
};

class ToolSectionBadge : public ::testing::TestWithParam<ToolCase>
{
};

TEST_P(ToolSectionBadge, ShowsTheSpinnerFirstThenWhatWasFound)
{
    const SidebarFacts facts = everyTool(GetParam().activity);
    for (SidebarSection section :
        { SidebarSection::caches, SidebarSection::nodeModules, SidebarSection::projectScanner,
            SidebarSection::largeFiles, SidebarSection::duplicates })
        EXPECT_EQ(SidebarBadges::badge(section, facts), GetParam().badge)
            << SidebarSections::rawValue(section).toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, ToolSectionBadge,
    ::testing::Values(ToolCase { "NeverScanned", {}, none() },
        ToolCase { "ScanningFirstTime", { true, 0 }, spinner() },
        // A new scan shows the spinner over the results of the last one.
        ToolCase { "ScanningOverEarlierResults", { true, 1'500'000 }, spinner() },
        ToolCase { "Results", { false, 1'500'000 }, size("1.5 MB") },
        ToolCase { "OneByte", { false, 1 }, size("1 byte") },
        ToolCase { "OnlyZeroByteItems", { false, 0 }, none() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SidebarBadge, TheSectionsReadTheirOwnFacts)
{
    SidebarFacts facts;
    facts.nodeModules = { false, 2000 };
    facts.duplicates = { true, 0 };
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::caches, facts), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::nodeModules, facts), size("2 KB"));
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::projectScanner, facts), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::duplicates, facts), spinner());
}

struct DiskCase
{
    const char *name;
    bool isScanning;
    std::optional<std::int64_t> usedSpace;
    SidebarBadge badge;
};

class DiskAnalyzerBadge : public ::testing::TestWithParam<DiskCase>
{
};

TEST_P(DiskAnalyzerBadge, ShowsTheUsedSpaceOfAnyResult)
{
    SidebarFacts facts;
    facts.isDiskScanning = GetParam().isScanning;
    facts.diskUsedSpace = GetParam().usedSpace;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::diskAnalyzer, facts), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(States, DiskAnalyzerBadge,
    ::testing::Values(DiskCase { "BeforeAnyAnalysis", false, std::nullopt, none() },
        DiskCase { "Analysing", true, std::nullopt, spinner() },
        DiskCase { "Result", false, 1'234'567'890, size("1.23 GB") },
        // No size test: a result of nothing used still shows.
        DiskCase { "ResultOfZero", false, 0, size("Zero KB") }),
    [](const auto &info) { return std::string(info.param.name); });

struct FolderCase
{
    const char *name;
    std::int64_t granted;
    SidebarBadge badge;
};

class FolderAccessBadge : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(FolderAccessBadge, CountsEveryGrantedFolderAsAPlainNumber)
{
    SidebarFacts facts;
    facts.grantedFolderCount = GetParam().granted;
    // Scans elsewhere never make this row spin.
    facts.caches = facts.nodeModules = { true, 0 };
    facts.isDiskScanning = true;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::folderAccess, facts), GetParam().badge);
}

INSTANTIATE_TEST_SUITE_P(Counts, FolderAccessBadge,
    ::testing::Values(FolderCase { "None", 0, none() }, FolderCase { "One", 1, size("1") },
        FolderCase { "ThreeWithOneUnreachable", 3, size("3") },
        FolderCase { "ManyUngrouped", 1234, size("1234") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SidebarBadge, SettingsNeverHasOne)
{
    SidebarFacts busy = everyTool({ true, 5000 });
    busy.isDiskScanning = true;
    busy.diskUsedSpace = 100;
    busy.grantedFolderCount = 4;
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::settings, busy), none());
    EXPECT_EQ(SidebarBadges::badge(SidebarSection::settings, SidebarFacts {}), none());
}

constexpr std::int64_t MiB = 1'048'576;

// A view model whose sections found, through scripted scans of "work": two caches; four
// node_modules folders (one under 1 MiB, one a yarn global install); four project folders, two
// of them node_modules folders the other section lists too, one under 1 MiB.
class BadgeFacts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.grant("work");
        root = harness.tree.path("work");
        GlobalPackageFolders::Inputs inputs;
        inputs.home = root;
        harness.globalPackages = std::make_shared<const GlobalPackageFolders>(inputs);
        harness.scans->caches = [this](const ScanScope &, const ScannerService::ProgressCallback &,
                                    const CancellationToken &) {
            return std::vector<CacheCategoryData> { { "npm", "folder",
                { { "npm cache", root + "/.npm", 3 * MiB, false, {} },
                    { "yarn cache", root + "/.yarn", 2 * MiB, false, {} } } } };
        };
        harness.scans->nodeModules = [this](const ScanScope &, const CancellationToken &,
                                         const NodeModulesScanner::FindCallback &onItem,
                                         const NodeModulesScanner::ProgressCallback &) {
            for (const auto &[project, size] :
                std::vector<std::pair<std::string, std::int64_t>> { { "web", 5 * MiB },
                    { "api", 3 * MiB }, { "tiny", MiB - 1 }, { ".config/yarn/global", 7 * MiB } })
                onItem({ project, root + "/" + project, root + "/" + project + "/node_modules",
                    size, std::nullopt });
        };
        harness.scans->projects = [this](const ScanScope &, const CancellationToken &,
                                      const ProjectScanner::FindCallback &onItem,
                                      const ProjectScanner::ProgressCallback &) {
            onItem({ "web", root + "/web", "node_modules", root + "/web/node_modules", 5 * MiB,
                std::nullopt });
            onItem({ "web", root + "/web", "dist", root + "/web/dist", 2 * MiB, std::nullopt });
            onItem({ "api", root + "/api", "node_modules", root + "/api/node_modules", 3 * MiB,
                std::nullopt });
            onItem({ "tiny", root + "/tiny", "dist", root + "/tiny/dist", MiB - 1, std::nullopt });
        };
        harness.scans->largeFiles = [this](std::int64_t, const ScanScope &,
                                        const CancellationToken &,
                                        const LargeFileScanner::FindCallback &onItem,
                                        const LargeFileScanner::ProgressCallback &) {
            for (const auto &[name, size] : std::vector<std::pair<std::string, std::int64_t>> {
                     { "disk.iso", 400 * MiB }, { "video.mkv", 300 * MiB } })
                onItem({ name, root + "/" + name, size, 0, {}, { size } });
        };
        harness.scans->duplicates
            = [this](const ScanScope &, const DuplicateScanner::ProgressCallback &,
                  const CancellationToken &) {
                  DuplicateScanner::Group group { "hash", 4 * MiB, {} };
                  for (int i = 1; i <= 3; ++i) {
                      FileRecord file;
                      file.name = "report" + std::to_string(i) + ".pdf";
                      file.path = root + "/" + file.name;
                      file.size = 4 * MiB;
                      file.inode = static_cast<std::uint64_t>(i);
                      file.footprint = { 4 * MiB, 1 };
                      group.files.push_back(file);
                  }
                  return std::vector<DuplicateScanner::Group> { group };
              };
        ScannerViewModel &vm = harness.viewModel();
        vm.startLargeFilesScan();
        vm.startDuplicateScan();
        vm.startCacheScan();
        vm.startNodeModulesScan();
        vm.startProjectScan();
        run();
    }

    void run()
    {
        harness.executor.runAll();
        deliverPosted();
    }

    ViewModelHarness harness;
    std::string root;
};

// A badge counts what its section counts: not what the list's switches hide.
TEST_F(BadgeFacts, CountOnlyWhatTheSectionsShow)
{
    ScannerViewModel &vm = harness.viewModel();
    ASSERT_TRUE(vm.nmHideSmall() && vm.nmHideTooling() && vm.projHideSmall());
    SidebarFacts facts = SidebarBadges::factsOf(vm);
    EXPECT_EQ(facts.caches.foundBytes, 5 * MiB);
    EXPECT_EQ(facts.nodeModules.foundBytes, 8 * MiB);
    EXPECT_EQ(facts.projectScanner.foundBytes, 10 * MiB);
    EXPECT_EQ(facts.largeFiles.foundBytes, 700 * MiB);
    EXPECT_EQ(facts.duplicates.foundBytes, 8 * MiB);

    vm.setNmHideSmall(false);
    vm.setNmHideTooling(false);
    vm.setProjHideSmall(false);
    facts = SidebarBadges::factsOf(vm);
    EXPECT_EQ(facts.nodeModules.foundBytes, 16 * MiB - 1);
    EXPECT_EQ(facts.projectScanner.foundBytes, 11 * MiB - 1);
}

// On a completion screen the cleaned rows are still listed, but the badges show what is left;
// a folder both sections list leaves the other section's list as soon as it is gone.
TEST_F(BadgeFacts, ShowWhatIsLeftOnceACleaningEnds)
{
    ScannerViewModel &vm = harness.viewModel();
    for (const auto &item : vm.categories().front()->items())
        item->setSelected(item->path() == root + "/.npm");
    vm.cleanSelectedCaches();
    run();
    ASSERT_TRUE(vm.cacheState().isComplete());
    EXPECT_EQ(SidebarBadges::factsOf(vm).caches.foundBytes, 2 * MiB);

    for (const auto &item : vm.largeFileItems())
        item->setSelected(item->name() == "disk.iso");
    vm.cleanSelectedLargeFiles();
    run();
    ASSERT_TRUE(vm.largeFilesState().isComplete());
    EXPECT_EQ(SidebarBadges::factsOf(vm).largeFiles.foundBytes, 300 * MiB);

    const DuplicateFileItemList copies = vm.duplicateGroups().front()->items();
    for (const auto &copy : copies)
        copy->setSelected(copy->name() == "report3.pdf");
    vm.cleanSelectedDuplicates();
    run();
    ASSERT_TRUE(vm.dupState().isComplete());
    EXPECT_EQ(SidebarBadges::factsOf(vm).duplicates.foundBytes, 4 * MiB);

    for (const auto &item : vm.projectGarbageItems())
        item->setSelected(item->folderPath() == root + "/web/node_modules");
    vm.cleanSelectedProjectGarbage();
    run();
    ASSERT_TRUE(vm.projState().isComplete());
    SidebarFacts facts = SidebarBadges::factsOf(vm);
    EXPECT_EQ(facts.projectScanner.foundBytes, 5 * MiB);
    EXPECT_EQ(facts.nodeModules.foundBytes, 3 * MiB);
    EXPECT_EQ(vm.nodeModulesItems().size(), 3);
    EXPECT_EQ(vm.projectGarbageItems().size(), 4) << "listed until the completion is dismissed";
    vm.dismissProjectCompletion();
    EXPECT_EQ(SidebarBadges::factsOf(vm).projectScanner.foundBytes, 5 * MiB);

    for (const auto &item : vm.nodeModulesItems())
        item->setSelected(item->nodeModulesPath() == root + "/api/node_modules");
    vm.cleanSelectedNodeModules();
    run();
    ASSERT_TRUE(vm.nmState().isComplete());
    facts = SidebarBadges::factsOf(vm);
    EXPECT_EQ(facts.nodeModules.foundBytes, 0);
    EXPECT_EQ(facts.projectScanner.foundBytes, 2 * MiB);
    EXPECT_EQ(vm.projectGarbageItems().size(), 2);
    EXPECT_EQ(harness.cleaner->deleted,
        (std::vector<std::string> { root + "/.npm", root + "/disk.iso", root + "/report3.pdf",
            root + "/web/node_modules", root + "/api/node_modules" }));
}

// The sidebar follows a cleaning as each copy goes, not only once the cleaning ends.
TEST_F(BadgeFacts, TheBindingFollowsEachCopyThatGoes)
{
    harness.scans->duplicates
        = [this](const ScanScope &, const DuplicateScanner::ProgressCallback &,
              const CancellationToken &) {
              std::vector<DuplicateScanner::Group> groups;
              for (const std::string hash : { "a", "b" }) {
                  DuplicateScanner::Group group { hash, 4 * MiB, {} };
                  for (int i = 1; i <= 2; ++i) {
                      FileRecord file;
                      file.name = hash + std::to_string(i) + ".pdf";
                      file.path = root + "/" + file.name;
                      file.size = 4 * MiB;
                      file.inode = static_cast<std::uint64_t>(hash == "a" ? i : 10 + i);
                      file.footprint = { 4 * MiB, 1 };
                      group.files.push_back(file);
                  }
                  groups.push_back(group);
              }
              return groups;
          };
    ScannerViewModel &vm = harness.viewModel();
    vm.startDuplicateScan();
    run();
    ASSERT_EQ(vm.duplicateGroups().size(), 2);
    for (const auto &group : vm.duplicateGroups()) {
        for (const auto &copy : group->items())
            copy->setSelected(copy->name().ends_with("2.pdf"));
    }

    Sidebar sidebar;
    SidebarBinding binding(&vm, &sidebar);
    SidebarRow *row = sidebar.row(SidebarSection::duplicates);
    EXPECT_EQ(row->badge().text.toStdString(), "8.4 MB");
    vm.cleanSelectedDuplicates();
    QCoreApplication::processEvents();
    // While the second group is cleaned, the first group's copy is gone.
    std::string between;
    harness.cleaner->whileRemoving = [&](const std::string &) {
        if (harness.cleaner->deleted.size() != 2)
            return;
        deliverPosted();
        QCoreApplication::processEvents();
        between = row->badge().text.toStdString();
    };
    run();
    ASSERT_TRUE(vm.dupState().isComplete());
    EXPECT_EQ(between, "4.2 MB");
}

} // namespace
