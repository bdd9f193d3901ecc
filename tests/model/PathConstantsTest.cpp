/*
 * Pins down the catalogue PathConstants builds on Linux and the guard that decides what may be
 * deleted. FixedTargets is the expected table of every row, with a Base naming the folder each
 * location hangs from. Folders turns a row into the path expected for a given home and XDG
 * setting, and the tests walk allCategories alongside the table's rows in order. Further tests
 * check the deletion allow list, the Android Studio cache folders found at run time, and
 * isPathSafeToDelete. That guard must accept each catalogue location exactly, refuse its parent,
 * anything below it and the base folders, and log each refusal.
 */
#include "model/PathConstants.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// Where a location hangs from on Linux.
enum class Base { Home, Cache, Config, Data, None };

// One expected catalogue row. Rows with Base::None have no Linux location and must be absent from
// allCategories.
struct ExpectedTarget
{
    const char *category;
    const char *name;
    Base base;
    const char *relativePath; // below `base`
    // Expected value of the target's parallelScan flag, compared row by row.
    bool parallelScan;
};

// The catalogue as users see it; a change here changes what the scan measures and what the cleaner
// may delete. Targets without a Linux location keep their row and never appear.
const ExpectedTarget FixedTargets[] = {
    { "Xcode", "DerivedData", Base::None, "", true },
    { "Xcode", "Archives", Base::None, "", false },
    { "Xcode", "iOS DeviceSupport", Base::None, "", true },
    { "Xcode", "Xcode Caches", Base::None, "", false },
    { "Xcode", "Simulator Devices", Base::None, "", true },
    { "Xcode", "Simulator Caches", Base::None, "", false },
    { "Xcode", "SPM cache", Base::Cache, "org.swift.swiftpm", true },
    { "Colima", "Colima data", Base::Home, ".colima", false },
    { "Colima", "Lima VMs", Base::Home, ".lima", false },
    { "Node.js", "npm cache", Base::Home, ".npm", true },
    { "Node.js", "pnpm store", Base::Data, "pnpm/store", false },
    { "Node.js", "Yarn cache", Base::Cache, "yarn", true },
    { "Android", "Gradle caches", Base::Home, ".gradle/caches", true },
    { "Android", "Gradle daemon", Base::Home, ".gradle/daemon", false },
    { "Android", "Gradle wrapper", Base::Home, ".gradle/wrapper", false },
    { "Android", "Android build-cache", Base::Home, ".android/build-cache", false },
    { "Android", "AVD emulators", Base::Home, ".android/avd", true },
    { "Flutter", "Pub cache", Base::Home, ".pub-cache", true },
    { "Go", "Go module cache", Base::Home, "go/pkg/mod", true },
    { "Go", "Go build cache", Base::Cache, "go-build", true },
    { "Ruby", "Gem cache", Base::Home, ".gem", false },
    { "Ruby", "rbenv versions", Base::Home, ".rbenv/versions", true },
    { "Ruby", "RVM rubies", Base::Home, ".rvm/rubies", true },
    { "Ruby", "RVM gems", Base::Home, ".rvm/gems", true },
    { "Ruby", "CocoaPods cache", Base::Home, "Library/Caches/CocoaPods", true },
    { "Maven", "Maven repository", Base::Home, ".m2/repository", true },
    { "Rust", "Cargo registry", Base::Home, ".cargo/registry", false },
    { "Rust", "Cargo git cache", Base::Home, ".cargo/git", false },
    { "Rust", "Rustup toolchains", Base::Home, ".rustup/toolchains", true },
    { "Python", "pip cache", Base::Cache, "pip", false },
    { "Python", "Poetry cache", Base::Cache, "pypoetry", false },
    { "Python", "Virtualenvs", Base::Home, ".virtualenvs", false },
    { "Python", "Conda pkgs", Base::Home, ".conda/pkgs", true },
    { "Python", "Conda envs", Base::Home, ".conda/envs", true },
    { "Python", "Miniconda envs", Base::Home, "miniconda3/envs", true },
    { "Python", "Anaconda envs", Base::Home, "anaconda3/envs", true },
    { "Python", "pyenv versions", Base::Home, ".pyenv/versions", true },
    { "Python", "pipx venvs", Base::Data, "pipx/venvs", false },
    { "Python", "Ruff cache", Base::Cache, "ruff", false },
    { "Python", "mypy cache", Base::Cache, "mypy", false },
    { "Python", "pre-commit cache", Base::Cache, "pre-commit", false },
    { "Homebrew", "Homebrew cache", Base::Cache, "Homebrew", false },
    { "IDE Caches", "VSCode extensions", Base::Home, ".vscode/extensions", true },
    { "IDE Caches", "VSCode cache", Base::Config, "Code/Cache", false },
    { "IDE Caches", "Cursor cache", Base::Config, "Cursor/Cache", false },
    { "IDE Caches", "Cursor cached data", Base::Config, "Cursor/CachedData", false },
    { "IDE Caches", "Cursor workspace storage", Base::Config, "Cursor/User/workspaceStorage",
        true },
    { "IDE Caches", "Cursor logs", Base::Config, "Cursor/logs", false },
    { "IDE Caches", "Cursor extensions", Base::Home, ".cursor/extensions", true },
    { "IDE Caches", "JetBrains caches", Base::Cache, "JetBrains", false },
    { "IDE Caches", "JetBrains logs", Base::None, "", false },
    { "General", "System logs", Base::Data, "xorg", false },
    { "General", "Crash reports", Base::None, "", false },
    { "General", "Spotlight index", Base::None, "", false },
};

// The folders a catalogue is built on: the defaults under the home, or XDG folders elsewhere.
struct Folders
{
    std::string home;
    // An empty xdg lets each XDG folder fall back to its default under home, as the guard rows
    // using "/home/ann/.cache" show.
    XdgEnvironment xdg;

    // Resolves a Base through the same XdgEnvironment calls the catalogue is built with.
    // Base::None yields an empty string, which only unlocated rows would reach, and those are
    // filtered out first.
    std::string base(Base base) const
    {
        switch (base) {
        case Base::Home:
            return home;
        case Base::Cache:
            return xdg.cacheFolder(home);
        case Base::Config:
            return xdg.configFolder(home);
        case Base::Data:
            return xdg.dataFolder(home);
        case Base::None:
            break;
        }
        return {};
    }
    // Joins with one slash. With home "" and default folders, the npm row gives "/.npm" and the
    // SPM row "/.cache/org.swift.swiftpm"; the allow-list test strips that leading slash.
    std::string locate(const ExpectedTarget &target) const
    {
        return base(target.base) + "/" + target.relativePath;
    }
};

// The fourteen categories in catalogue order, each with its icon name. No FixedTargets row is a
// Docker row, so Docker's target list must be empty for the row walk to pass.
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

// Android's targets on the default XDG folders for the given home, or none if the category is
// missing.
std::vector<ScanTarget> androidTargets(const std::string &home)
{
    for (const auto &category : PathConstants::allCategories(home)) {
        if (category.name == "Android")
            return category.targets;
    }
    return {};
}

} // namespace

// The catalogue on the default folders, and again with every XDG variable pointing elsewhere
// (one inside the home under another name, the others outside it).
class PathConstantsCatalogueOn : public ::testing::TestWithParam<bool>
{
};

// Walks the categories and the located rows with one shared counter, so both the order inside each
// category and the split between categories must match the table.
TEST_P(PathConstantsCatalogueOn, FourteenCategoriesWithTheLinuxLocationsInTableOrder)
{
    TempTree tree;
    // Default XDG folders first; the XdgElsewhere run replaces all four.
    Folders folders { tree.path("home"), {} };
    if (GetParam())
        folders.xdg = { tree.path("home/my-cache"), tree.path("etc-user/ann"),
            tree.path("data/ann/"), tree.path("state") };
    const auto categories = PathConstants::allCategories(folders.home, folders.xdg);
    ASSERT_EQ(categories.size(), std::size(ExpectedCategories));

    // Only rows with a Linux location are expected in the catalogue, in table order.
    std::vector<const ExpectedTarget *> located;
    for (const ExpectedTarget &target : FixedTargets) {
        if (target.base != Base::None)
            located.push_back(&target);
    }
    // Counts targets across all categories, indexing the located rows.
    size_t row = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(categories[i].name, ExpectedCategories[i].first);
        EXPECT_EQ(categories[i].icon, ExpectedCategories[i].second);
        for (const ScanTarget &target : categories[i].targets) {
            // Stops before the dereference below if the catalogue lists more targets than the
            // table locates.
            ASSERT_LT(row, located.size()) << target.path;
            const ExpectedTarget &expected = *located[row++];
            EXPECT_EQ(categories[i].name, expected.category) << expected.name;
            EXPECT_EQ(target.name, expected.name);
            EXPECT_EQ(target.path, folders.locate(expected));
            EXPECT_EQ(target.parallelScan, expected.parallelScan) << expected.name;
        }
    }
    // 54 rows, less 9 without a Linux location (six Xcode rows, JetBrains logs, Crash reports,
    // Spotlight index), leave 45. The temporary home has no Google folder, so Android adds no
    // studio rows.
    EXPECT_EQ(row, 45u);
    EXPECT_EQ(std::size(FixedTargets), 54u);
    if (GetParam()) {
        // Category 3 is Node.js, whose third target is Yarn. Category 10 is Python, whose ninth
        // target is pipx venvs, under the data folder that was given with its trailing slash.
        EXPECT_EQ(categories[3].targets[2].path, tree.path("home/my-cache/yarn"));
        EXPECT_EQ(categories[10].targets[8].path, tree.path("data/ann/pipx/venvs"));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, PathConstantsCatalogueOn, ::testing::Bool(),
    [](const auto &info) { return std::string(info.param ? "XdgElsewhere" : "Defaults"); });

TEST(PathConstantsCatalogue, AllowListIsTheLocatedTargetsUnderTheDefaultFolders)
{
    std::vector<std::string> expected;
    for (const ExpectedTarget &target : FixedTargets) {
        // Home "" turns each located row into a path under "/". Dropping the leading slash leaves
        // it relative to the home, in table order.
        if (target.base != Base::None)
            expected.push_back(Folders { "", {} }.locate(target).substr(1));
    }
    // The allow list must hold exactly those relative paths, in the same order and nothing more.
    const auto &list = PathConstants::deletionAllowList();
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
    // A literal first entry ties the expectation to a real path and not only to locate.
    EXPECT_EQ(expected[0], ".cache/org.swift.swiftpm");
}

TEST(PathConstantsCatalogue, AndroidStudioTargetsFollowTheFixedFive)
{
    // Under .cache/Google, only entries whose names begin with "AndroidStudio", in that case,
    // become targets, and a plain file counts too. The lower-case folder, IntelliJIdea and the
    // folder under .config do not.
    TempTree home;
    home.dir(".cache/Google/AndroidStudio2024.1/log");
    home.dir(".cache/Google/androidstudio-lower");
    home.dir(".cache/Google/IntelliJIdea");
    home.file(".cache/Google/AndroidStudioNotes");
    home.dir(".config/Google/AndroidStudio2024.1"); // settings, never a cache

    const auto targets = androidTargets(home.root());
    // The fixed five Android rows come first, then one per matching entry: 5 + 2 here.
    ASSERT_EQ(targets.size(), 7u);
    // The last fixed row stays in place ahead of the studio rows.
    EXPECT_EQ(targets[4].name, "AVD emulators");

    // Listing order is the file system's: compare the pair as a set.
    std::vector<std::string> names { targets[5].name, targets[6].name };
    // Sorting removes the listing order before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::string> { "Android Studio caches (AndroidStudio2024.1)",
            "Android Studio caches (AndroidStudioNotes)" }));
    // Studio cache targets are marked for the parallel scan.
    EXPECT_TRUE(targets[5].parallelScan);
    EXPECT_TRUE(targets[6].parallelScan);
}

TEST(PathConstantsCatalogue, AndroidStudioCachesFollowTheXdgCacheFolder)
{
    // The home's .cache and the XDG cache folder each hold a studio folder; only the one under the
    // XDG cache is taken.
    TempTree tree;
    tree.dir("home/.cache/Google/AndroidStudio1");
    tree.dir("cache/Google/AndroidStudio2");
    const auto targets = PathConstants::androidStudioTargets(
        tree.path("home"), XdgEnvironment { tree.path("cache"), {}, {}, {} });
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].name, "Android Studio caches (AndroidStudio2)");
    // The path is built under the XDG cache folder, not the home's .cache.
    EXPECT_EQ(targets[0].path, tree.path("cache/Google/AndroidStudio2"));
}

TEST(PathConstantsCatalogue, WithoutGoogleFoldersAndroidHasItsFiveTargets)
{
    TempTree home;
    // With no .cache/Google folder, only the fixed five remain.
    EXPECT_EQ(androidTargets(home.root()).size(), 5u);
}

TEST_P(PathConstantsCatalogueOn, GuardAcceptsEveryCatalogueTargetAndNothingAboveIt)
{
    TempTree tree;
    Folders folders { tree.path("home"), {} };
    if (GetParam())
        folders.xdg = { tree.path("cache"), tree.path("config"), tree.path("data"), {} };
    // TempTree takes paths relative to its root, so the root and its slash are cut from the
    // resolved cache folder. This gives the catalogue one studio target under whichever cache
    // folder is in use.
    tree.dir(folders.xdg.cacheFolder(folders.home).substr(tree.root().size() + 1)
        + "/Google/AndroidStudio2024.1");
    // Captures the guard's log category while the many refusals below are made.
    LogCapture log("com.wrenfold.Pebblemark.PathConstants");
    std::size_t accepted = 0;
    for (const auto &category : PathConstants::allCategories(folders.home, folders.xdg)) {
        for (const auto &target : category.targets) {
            EXPECT_TRUE(PathConstants::isPathSafeToDelete(target.path, folders.home, folders.xdg))
                << target.path;
            ++accepted;
            // Each location's parent is never an item, nor is a location under the other folders.
            const std::string parent = target.path.substr(0, target.path.rfind('/'));
            // The parent is the path up to its last slash, such as ".gradle" above "Gradle
            // caches".
            EXPECT_FALSE(PathConstants::isPathSafeToDelete(parent, folders.home, folders.xdg))
                << parent;
            // One level below a location is refused as well.
            EXPECT_FALSE(
                PathConstants::isPathSafeToDelete(target.path + "/x", folders.home, folders.xdg));
        }
    }
    // 45 fixed locations plus the one studio folder made above.
    EXPECT_EQ(accepted, 46u);
    // The base folders, the tree root and "/" are never items, with either setting.
    for (const std::string &folder : { folders.home, folders.xdg.cacheFolder(folders.home),
             folders.xdg.configFolder(folders.home), folders.xdg.dataFolder(folders.home),
             tree.root(), std::string("/") })
        EXPECT_FALSE(PathConstants::isPathSafeToDelete(folder, folders.home, folders.xdg))
            << folder;
}

namespace {

// One guard row; home defaults to "/home/ann", and the XDG folders to their defaults.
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
    // Captured so that each call's refusals can be counted.
    LogCapture log("com.wrenfold.Pebblemark.PathConstants");
    const GuardCase &c = GetParam();
    EXPECT_EQ(PathConstants::isPathSafeToDelete(c.path, c.home), c.accepted) << c.path;
    // A refusal logs exactly one line naming the path as given; an acceptance logs none.
    const auto refusals = log.startingWith("Path rejected by safety check: ");
    if (c.accepted)
        EXPECT_TRUE(refusals.empty());
    else
        EXPECT_EQ(
            refusals, std::vector<std::string> { "Path rejected by safety check: " + c.path });
}

// Checks are on exact strings. One trailing slash is allowed but two are not, case matters, and an
// empty home puts entries at the root. A relative path or home is refused. A studio folder counts
// only as a direct child of the default cache's Google folder whose name starts with
// "AndroidStudio", the bare name included.
INSTANTIATE_TEST_SUITE_P(Paths, PathConstantsGuardCase,
    ::testing::Values(GuardCase { "NpmCache", "/home/ann/.npm", true },
        GuardCase { "OneTrailingSlash", "/home/ann/.npm/", true },
        GuardCase { "TwoTrailingSlashes", "/home/ann/.npm//", false },
        GuardCase { "NestedEntry", "/home/ann/.config/Code/Cache", true },
        GuardCase {
            "MacLocationIsGone", "/home/ann/Library/Application Support/Code/Cache", false },
        GuardCase { "NoLinuxLocation", "/home/ann/Library/Developer/Xcode/DerivedData", false },
        GuardCase { "JetBrainsCaches", "/home/ann/.cache/JetBrains", true },
        GuardCase { "YarnCache", "/home/ann/.cache/yarn", true },
        GuardCase { "PnpmStore", "/home/ann/.local/share/pnpm/store", true },
        GuardCase { "PnpmHome", "/home/ann/.local/share/pnpm", false },
        GuardCase { "CacheFolderItself", "/home/ann/.cache", false },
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
        GuardCase { "StudioCaches", "/home/ann/.cache/Google/AndroidStudio2024.1", true },
        GuardCase { "StudioCachesWithSlash", "/home/ann/.cache/Google/AndroidStudio2024.1/", true },
        GuardCase { "StudioExactName", "/home/ann/.cache/Google/AndroidStudio", true },
        GuardCase { "StudioLogsInside", "/home/ann/.cache/Google/AndroidStudio1/log", false },
        GuardCase { "StudioSettings", "/home/ann/.config/Google/AndroidStudio1", false },
        GuardCase { "OtherGoogleChild", "/home/ann/.cache/Google/IntelliJ", false },
        GuardCase { "StudioLowerCase", "/home/ann/.cache/Google/androidstudio1", false },
        GuardCase { "GoogleFolderItself", "/home/ann/.cache/Google", false },
        GuardCase { "StudioOutsideHome", "/srv/.cache/Google/AndroidStudio1", false },
        GuardCase { "StudioUnderOtherFolder", "/home/ann/x/.cache/Google/AndroidStudio1", false }),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

namespace {

// One guard row with XDG variables. The fields of xdg are cache, config, data and state, in that
// order, as the catalogue test fills them.
struct XdgGuardCase
{
    const char *name;
    XdgEnvironment xdg;
    std::string path;
    bool accepted;
};

void PrintTo(const XdgGuardCase &value, std::ostream *out)
{
    *out << value.name;
}

} // namespace

class PathConstantsXdgGuardCase : public ::testing::TestWithParam<XdgGuardCase>
{
};

// A folder an XDG variable names is admitted only as the exact resolved entry, inside the home or
// not; the default folder it replaces is then no catalogue location any more.
TEST_P(PathConstantsXdgGuardCase, AcceptsOnlyTheResolvedEntries)
{
    const XdgGuardCase &c = GetParam();
    // The home is fixed; only the variables and the path change between rows.
    EXPECT_EQ(PathConstants::isPathSafeToDelete(c.path, "/home/ann", c.xdg), c.accepted) << c.path;
}

// An XDG folder is used only when it is absolute, free of "..", not "/", and not the home or a
// folder above it; otherwise the default under the home applies. An entry that would be the home
// itself, or another XDG folder itself, is refused.
INSTANTIATE_TEST_SUITE_P(Variables, PathConstantsXdgGuardCase,
    ::testing::Values(XdgGuardCase { "CacheOutsideHome", { "/scratch/ann/cache", {}, {}, {} },
                          "/scratch/ann/cache/JetBrains", true },
        XdgGuardCase { "CacheWithTrailingSlash", { "/scratch/ann/cache/", {}, {}, {} },
            "/scratch/ann/cache/pip", true },
        XdgGuardCase { "DefaultCacheReplaced", { "/scratch/ann/cache", {}, {}, {} },
            "/home/ann/.cache/JetBrains", false },
        XdgGuardCase { "BelowTheEntry", { "/scratch/ann/cache", {}, {}, {} },
            "/scratch/ann/cache/JetBrains/IdeaIC2024.1", false },
        XdgGuardCase { "TheXdgFolderItself", { "/scratch/ann/cache", {}, {}, {} },
            "/scratch/ann/cache", false },
        XdgGuardCase {
            "AboveTheXdgFolder", { "/scratch/ann/cache", {}, {}, {} }, "/scratch/ann", false },
        XdgGuardCase { "HomeEntryStillAccepted", { "/scratch/ann/cache", {}, {}, {} },
            "/home/ann/.npm", true },
        XdgGuardCase {
            "ConfigOutsideHome", { {}, "/etc-ann", {}, {} }, "/etc-ann/Code/Cache", true },
        XdgGuardCase {
            "DataInsideHome", { {}, {}, "/home/ann/data", {} }, "/home/ann/data/pnpm/store", true },
        XdgGuardCase { "StudioUnderXdgCache", { "/scratch/c", {}, {}, {} },
            "/scratch/c/Google/AndroidStudio1", true },
        XdgGuardCase {
            "RelativeVariableIgnored", { "cache", {}, {}, {} }, "/home/ann/.cache/pip", true },
        XdgGuardCase { "RelativeVariableNeverUsed", { "cache", {}, {}, {} }, "cache/pip", false },
        XdgGuardCase { "DotDotVariableIgnored", { "/scratch/../etc", {}, {}, {} },
            "/scratch/../etc/pip", false },
        XdgGuardCase { "RootVariableIgnored", { "/", {}, {}, {} }, "/pip", false },
        // A variable that makes an entry name the home itself: the home is never an item.
        XdgGuardCase { "EntryThatIsTheHome", { "/home", {}, {}, {} }, "/home/ann", false },
        XdgGuardCase { "EntryThatIsAnotherXdgFolder",
            { "/home/ann/.config/Code/Cache", "/home/ann/.config", {}, {} },
            "/home/ann/.config/Code/Cache", false },
        // A variable naming the home or a folder above it counts as unset: the user's own "pip"
        // and "go-build" folders are no caches.
        XdgGuardCase { "CacheThatIsTheHome", { "/home/ann", {}, {}, {} }, "/home/ann/pip", false },
        XdgGuardCase { "CacheThatIsTheHomeGoBuild", { "/home/ann/", {}, {}, {} },
            "/home/ann/go-build", false },
        XdgGuardCase { "CacheThatIsTheHomeUsesItsDefault", { "/home/ann", {}, {}, {} },
            "/home/ann/.cache/pip", true },
        XdgGuardCase { "CacheAboveTheHome", { "/home", {}, {}, {} }, "/home/pip", false },
        XdgGuardCase {
            "ConfigThatIsTheHome", { {}, "/home/ann", {}, {} }, "/home/ann/Code/Cache", false },
        XdgGuardCase { "DataThatIsTheHome", { {}, {}, "/home/ann", {} }, "/home/ann/xorg", false }),
    [](const auto &info) { return std::string(info.param.name); });

// On a real home holding a project called "pip" and a "go-build" folder: with the cache variable
// set to the home, the catalogue lists neither and the guard refuses both.
TEST(PathConstantsCatalogue, CacheVariableAtTheHomeListsNoneOfTheUsersFolders)
{
    // A home holding a user's project "pip" and a "go-build" folder, with the cache variable set
    // to the home itself.
    TempTree tree;
    tree.file("ann/pip/setup.py", "setup()");
    tree.file("ann/go-build/main.go", "package main");
    const std::string home = tree.path("ann");
    const XdgEnvironment xdg { home, {}, {}, {} };
    // No catalogue location may point at either of the user's folders.
    for (const CategoryDefinition &category : PathConstants::allCategories(home, xdg)) {
        for (const ScanTarget &target : category.targets) {
            EXPECT_NE(target.path, tree.path("ann/pip")) << target.name;
            EXPECT_NE(target.path, tree.path("ann/go-build")) << target.name;
        }
    }
    EXPECT_FALSE(PathConstants::isPathSafeToDelete(tree.path("ann/pip"), home, xdg));
    EXPECT_FALSE(PathConstants::isPathSafeToDelete(tree.path("ann/go-build"), home, xdg));
    // The variable counts as unset, so the default cache under the home still holds a location.
    EXPECT_TRUE(PathConstants::isPathSafeToDelete(tree.path("ann/.cache/pip"), home, xdg));
}
