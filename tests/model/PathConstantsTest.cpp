#include "model/PathConstants.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

struct ExpectedTarget
{
    const char *category;
    const char *name;
    const char *relativePath;
    bool parallelScan;
};

// The catalogue as users see it; a change here changes what the scan measures and what the cleaner
// may delete.
const ExpectedTarget FixedTargets[] = {
    { "Xcode", "DerivedData", "Library/Developer/Xcode/DerivedData", true },
    { "Xcode", "Archives", "Library/Developer/Xcode/Archives", false },
    { "Xcode", "iOS DeviceSupport", "Library/Developer/Xcode/iOS DeviceSupport", true },
    { "Xcode", "Xcode Caches", "Library/Caches/com.apple.dt.Xcode", false },
    { "Xcode", "Simulator Devices", "Library/Developer/CoreSimulator/Devices", true },
    { "Xcode", "Simulator Caches", "Library/Developer/CoreSimulator/Caches", false },
    { "Xcode", "SPM cache", "Library/Caches/org.swift.swiftpm", true },
    { "Colima", "Colima data", ".colima", false },
    { "Colima", "Lima VMs", ".lima", false },
    { "Node.js", "npm cache", ".npm", true },
    { "Node.js", "pnpm store", ".pnpm-store", false },
    { "Node.js", "Yarn cache", "Library/Caches/Yarn", true },
    { "Android", "Gradle caches", ".gradle/caches", true },
    { "Android", "Gradle daemon", ".gradle/daemon", false },
    { "Android", "Gradle wrapper", ".gradle/wrapper", false },
    { "Android", "Android build-cache", "Library/Android/build-cache", false },
    { "Android", "AVD emulators", ".android/avd", true },
    { "Flutter", "Pub cache", ".pub-cache", true },
    { "Go", "Go module cache", "go/pkg/mod", true },
    { "Go", "Go build cache", ".cache/go-build", true },
    { "Ruby", "Gem cache", ".gem", false },
    { "Ruby", "rbenv versions", ".rbenv/versions", true },
    { "Ruby", "RVM rubies", ".rvm/rubies", true },
    { "Ruby", "RVM gems", ".rvm/gems", true },
    { "Ruby", "CocoaPods cache", "Library/Caches/CocoaPods", true },
    { "Maven", "Maven repository", ".m2/repository", true },
    { "Rust", "Cargo registry", ".cargo/registry", false },
    { "Rust", "Cargo git cache", ".cargo/git", false },
    { "Rust", "Rustup toolchains", ".rustup/toolchains", true },
    { "Python", "pip cache", ".cache/pip", false },
    { "Python", "Poetry cache", "Library/Caches/pypoetry", false },
    { "Python", "Virtualenvs", ".virtualenvs", false },
    { "Python", "Conda pkgs", ".conda/pkgs", true },
    { "Python", "Conda envs", ".conda/envs", true },
    { "Python", "Miniconda envs", "miniconda3/envs", true },
    { "Python", "Anaconda envs", "anaconda3/envs", true },
    { "Python", "pyenv versions", ".pyenv/versions", true },
    { "Python", "pipx venvs", ".local/pipx/venvs", false },
    { "Python", "Ruff cache", ".cache/ruff", false },
    { "Python", "mypy cache", ".cache/mypy", false },
    { "Python", "pre-commit cache", ".cache/pre-commit", false },
    { "Homebrew", "Homebrew cache", "Library/Caches/Homebrew", false },
    { "IDE Caches", "VSCode extensions", ".vscode/extensions", true },
    { "IDE Caches", "VSCode cache", "Library/Application Support/Code/Cache", false },
    { "IDE Caches", "Cursor cache", "Library/Application Support/Cursor/Cache", false },
    { "IDE Caches", "Cursor cached data", "Library/Application Support/Cursor/CachedData", false },
    { "IDE Caches", "Cursor workspace storage",
        "Library/Application Support/Cursor/User/workspaceStorage", true },
    { "IDE Caches", "Cursor logs", "Library/Application Support/Cursor/logs", false },
    { "IDE Caches", "Cursor extensions", ".cursor/extensions", true },
    { "IDE Caches", "JetBrains caches", "Library/Caches/JetBrains", false },
    { "IDE Caches", "JetBrains logs", "Library/Logs/JetBrains", false },
    { "General", "System logs", "Library/Logs/DiagnosticReports", false },
    { "General", "Crash reports", "Library/Logs/CrashReporter", false },
    { "General", "Spotlight index", "Library/Caches/com.apple.Spotlight", false },
};

const std::pair<const char *, const char *> ExpectedCategories[] = {
    { "Xcode", "hammer.fill" },
    { "Docker", "cube.fill" },
    { "Colima", "cube.fill" },
    { "Node.js", "shippingbox.fill" },
    { "Android", "cpu.fill" },
    { "Flutter", "bird.fill" },
    { "Go", "arrow.right.arrow.left" },
    { "Ruby", "diamond.fill" },
    { "Maven", "cup.and.saucer.fill" },
    { "Rust", "gearshape.2.fill" },
    { "Python", "ladybug.fill" },
    { "Homebrew", "mug.fill" },
    { "IDE Caches", "laptopcomputer" },
    { "General", "tray.full.fill" },
};

std::vector<ScanTarget> androidTargets(const std::string &home)
{
    for (const auto &category : PathConstants::allCategories(home)) {
        if (category.name == "Android")
            return category.targets;
    }
    return {};
}

} // namespace

TEST(PathConstantsCatalogue, FourteenCategoriesWithFixedTargetsInTableOrder)
{
    TempTree home;
    const auto categories = PathConstants::allCategories(home.root());
    ASSERT_EQ(categories.size(), std::size(ExpectedCategories));

    size_t row = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(categories[i].name, ExpectedCategories[i].first);
        EXPECT_EQ(categories[i].icon, ExpectedCategories[i].second);
        for (const ScanTarget &target : categories[i].targets) {
            ASSERT_LT(row, std::size(FixedTargets)) << target.path;
            const ExpectedTarget &expected = FixedTargets[row++];
            EXPECT_EQ(categories[i].name, expected.category) << expected.name;
            EXPECT_EQ(target.name, expected.name);
            EXPECT_EQ(target.path, home.root() + "/" + expected.relativePath);
            EXPECT_EQ(target.parallelScan, expected.parallelScan) << expected.name;
        }
    }
    EXPECT_EQ(row, 54u);
}

TEST(PathConstantsCatalogue, AndroidStudioTargetsFollowTheFixedFive)
{
    TempTree home;
    home.dir("Library/Caches/Google/AndroidStudio2024.1");
    home.dir("Library/Caches/Google/androidstudio-lower");
    home.dir("Library/Caches/Google/IntelliJIdea");
    home.file("Library/Caches/Google/AndroidStudioNotes");
    home.dir("Library/Logs/Google/AndroidStudio2024.1");

    const auto targets = androidTargets(home.root());
    ASSERT_EQ(targets.size(), 8u);
    EXPECT_EQ(targets[4].name, "AVD emulators");

    // Listing order is the file system's: compare the caches pair as a set.
    std::vector<std::string> cacheNames { targets[5].name, targets[6].name };
    std::sort(cacheNames.begin(), cacheNames.end());
    EXPECT_EQ(cacheNames,
        (std::vector<std::string> { "Android Studio caches (AndroidStudio2024.1)",
            "Android Studio caches (AndroidStudioNotes)" }));
    EXPECT_TRUE(targets[5].parallelScan);
    EXPECT_TRUE(targets[6].parallelScan);

    EXPECT_EQ(targets[7].name, "Android Studio logs (AndroidStudio2024.1)");
    EXPECT_EQ(targets[7].path, home.path("Library/Logs/Google/AndroidStudio2024.1"));
    EXPECT_FALSE(targets[7].parallelScan);
}

TEST(PathConstantsCatalogue, LogsStayLogsWhenTheHomePathMentionsCaches)
{
    TempTree tree;
    tree.dir("Caches/ann/Library/Logs/Google/AndroidStudio1");
    const auto targets = PathConstants::androidStudioTargets(tree.path("Caches/ann"));
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].name, "Android Studio logs (AndroidStudio1)");
    EXPECT_FALSE(targets[0].parallelScan);
}

TEST(PathConstantsCatalogue, WithoutGoogleFoldersAndroidHasItsFiveTargets)
{
    TempTree home;
    EXPECT_EQ(androidTargets(home.root()).size(), 5u);
}

TEST(PathConstantsGuard, AcceptsEveryCatalogueTarget)
{
    TempTree home;
    home.dir("Library/Caches/Google/AndroidStudio2024.1");
    home.dir("Library/Logs/Google/AndroidStudio2024.1");
    for (const auto &category : PathConstants::allCategories(home.root())) {
        for (const auto &target : category.targets)
            EXPECT_TRUE(PathConstants::isPathSafeToDelete(target.path, home.root())) << target.path;
    }
}

namespace {

struct GuardCase
{
    const char *name;
    std::string path;
    bool accepted;
    std::string home = "/home/ann";
};

void PrintTo(const GuardCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class PathConstantsGuardCase : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(PathConstantsGuardCase, AcceptsOnlyExactLocationsUnderHome)
{
    LogCapture log("com.wrenfold.Pebblemark.PathConstants");
    const GuardCase &c = GetParam();
    EXPECT_EQ(PathConstants::isPathSafeToDelete(c.path, c.home), c.accepted) << c.path;
    const auto refusals = log.startingWith("Path rejected by safety check: ");
    if (c.accepted)
        EXPECT_TRUE(refusals.empty());
    else
        EXPECT_EQ(
            refusals, std::vector<std::string> { "Path rejected by safety check: " + c.path });
}

INSTANTIATE_TEST_SUITE_P(Paths, PathConstantsGuardCase,
    ::testing::Values(GuardCase { "NpmCache", "/home/ann/.npm", true },
        GuardCase { "OneTrailingSlash", "/home/ann/.npm/", true },
        GuardCase { "TwoTrailingSlashes", "/home/ann/.npm//", false },
        GuardCase { "NestedEntry", "/home/ann/Library/Application Support/Code/Cache", true },
        GuardCase { "HomeGivenWithSlash", "/home/ann/.cache/pip", true, "/home/ann/" },
        GuardCase { "RootAsHome", "/.npm", true, "" },
        GuardCase { "EntryOutsideHome", "/anywhere/.npm", false },
        GuardCase { "NameEndingLikeEntry", "/x/foo.npm", false },
        GuardCase { "NameEndingLikeEntryInHome", "/home/ann/foo.npm", false },
        GuardCase { "EntryDeeperInHome", "/home/ann/work/.npm", false },
        GuardCase { "HomeSharingPrefix", "/home/anna/.npm", false },
        GuardCase { "BelowEntry", "/home/ann/.npm/_cacache", false },
        GuardCase { "ParentOfEntry", "/home/ann/.gradle", false },
        GuardCase { "EntryInOtherCase", "/home/ann/.NPM", false },
        GuardCase { "HomeItself", "/home/ann", false },
        GuardCase { "HomeWithSlash", "/home/ann/", false }, GuardCase { "Empty", "", false },
        GuardCase { "RelativeEntry", ".npm", false },
        GuardCase { "RelativeHome", "home/ann/.npm", false, "home/ann" },
        GuardCase { "StudioCaches", "/home/ann/Library/Caches/Google/AndroidStudio2024.1", true },
        GuardCase {
            "StudioLogsWithSlash", "/home/ann/Library/Logs/Google/AndroidStudio2024.1/", true },
        GuardCase { "StudioExactName", "/home/ann/Library/Caches/Google/AndroidStudio", true },
        GuardCase { "BelowStudioChild", "/home/ann/Library/Caches/Google/AndroidStudio1/x", false },
        GuardCase { "OtherGoogleChild", "/home/ann/Library/Caches/Google/IntelliJ", false },
        GuardCase { "StudioLowerCase", "/home/ann/Library/Caches/Google/androidstudio1", false },
        GuardCase { "GoogleFolderItself", "/home/ann/Library/Caches/Google", false },
        GuardCase { "StudioOutsideHome", "/srv/Library/Caches/Google/AndroidStudio1", false },
        GuardCase {
            "StudioUnderOtherFolder", "/home/ann/x/Library/Logs/Google/AndroidStudio1", false }),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });
