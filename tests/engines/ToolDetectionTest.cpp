#include "engines/ToolDetection.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// A fake machine: "home" is the home folder, "root" plays "/".
struct FakeMachine
{
    TempTree tree;
    ToolLocations locations { tree.path("home"), tree.path("root"), {} };

    FakeMachine() { tree.dir("home"); }

    void executable(const std::string &relative, mode_t mode = 0755)
    {
        tree.file("root/" + relative, "#!/bin/sh\n");
        tree.chmod("root/" + relative, mode);
    }
};

} // namespace

struct DetectionCase
{
    const char *name;
    void (*setup)(FakeMachine &);
    std::vector<std::string> detected;
};

class ToolDetectionCase : public ::testing::TestWithParam<DetectionCase>
{
};

TEST_P(ToolDetectionCase, FindsTheInstalledTools)
{
    FakeMachine machine;
    GetParam().setup(machine);
    LogCapture log("ToolDetection");
    const std::vector<std::string> detected = ToolDetection::detectTools(machine.locations);
    EXPECT_EQ(detected, GetParam().detected);

    std::string joined;
    for (const std::string &name : detected)
        joined += (joined.empty() ? "" : ", ") + name;
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), "Detected categories: " + joined);
}

INSTANTIATE_TEST_SUITE_P(Machines, ToolDetectionCase,
    ::testing::Values(DetectionCase { "NoTools", [](FakeMachine &) {}, { "General" } },
        DetectionCase { "EmptyMavenAndCargoFolders",
            [](FakeMachine &m) {
                m.tree.dir("home/.m2");
                m.tree.dir("home/.cargo");
            },
            { "Maven", "Rust", "General" } },
        DetectionCase { "OrderFollowsTheProbesNotTheEvidence",
            [](FakeMachine &m) {
                m.tree.dir("home/.vscode/extensions");
                m.tree.dir("home/.cache/pip");
                m.tree.dir("home/.gem");
                m.tree.dir("home/go/pkg");
                m.tree.dir("home/.pub-cache");
                m.tree.dir("home/.gradle");
                m.tree.dir("home/.nvm");
                m.tree.dir("home/.colima");
                m.tree.dir("home/.docker");
                m.tree.dir("root/home/linuxbrew/.linuxbrew");
            },
            { "Docker", "Colima", "Node.js", "Android", "Flutter", "Go", "Ruby", "Python",
                "Homebrew", "IDE Caches", "General" } },
        // Xcode's own folders mean nothing here: it exists only on macOS.
        DetectionCase { "XcodeNeverOnLinux",
            [](FakeMachine &m) {
                m.tree.dir("root/Applications/Xcode.app");
                m.tree.dir("home/Library/Developer/Xcode/DerivedData");
            },
            { "General" } },
        DetectionCase { "MacPlacesAreNoEvidence",
            [](FakeMachine &m) {
                m.tree.dir("root/opt/homebrew");
                m.tree.dir("root/Applications/Visual Studio Code.app");
                m.tree.dir("home/Library/Caches/JetBrains");
                m.tree.dir("home/Library/Caches/pypoetry");
                m.tree.dir("home/Library/Android/sdk");
            },
            { "General" } },
        DetectionCase { "ExecutablesInEveryFolder",
            [](FakeMachine &m) {
                m.executable("usr/local/bin/docker");
                m.executable("usr/bin/node");
                m.executable("home/linuxbrew/.linuxbrew/bin/colima");
                m.tree.file("home/.local/bin/python3", "#!/bin/sh\n");
                m.tree.chmod("home/.local/bin/python3", 0755);
                m.tree.file("home/.linuxbrew/bin/dart", "#!/bin/sh\n");
                m.tree.chmod("home/.linuxbrew/bin/dart", 0755);
                m.executable("usr/local/go/bin/go");
            },
            // The Linuxbrew folders used here are its prefixes too.
            { "Docker", "Colima", "Node.js", "Flutter", "Go", "Python", "Homebrew", "General" } },
        DetectionCase { "LinuxPlacesOfEachTool",
            [](FakeMachine &m) {
                m.tree.dir("home/Android/Sdk");
                m.tree.dir("home/.local/share/fnm");
                m.tree.dir("home/.local/share/pipx");
                m.tree.dir("home/Library/Caches/CocoaPods"); // CocoaPods' cache on every system
                m.tree.dir("home/.cache/JetBrains");
            },
            { "Node.js", "Android", "Ruby", "Python", "IDE Caches", "General" } },
        DetectionCase { "XdgFoldersElsewhere",
            [](FakeMachine &m) {
                m.locations.xdg
                    = { m.tree.path("cache"), m.tree.path("config"), m.tree.path("data"), {} };
                m.tree.dir("cache/go-build");
                m.tree.dir("cache/Google");
                m.tree.dir("cache/pypoetry");
                m.tree.dir("config/Cursor");
                m.tree.dir("home/.cache/pip"); // the default folder no longer counts
            },
            { "Android", "Go", "Python", "IDE Caches", "General" } },
        DetectionCase { "NonExecutableFileIsNoTool",
            [](FakeMachine &m) { m.executable("usr/local/bin/go", 0644); }, { "General" } },
        DetectionCase { "DanglingLinkIsNoEvidence",
            [](FakeMachine &m) { m.tree.symlink("nowhere", "home/.m2"); }, { "General" } },
        DetectionCase { "LaterCondaFolder", [](FakeMachine &m) { m.tree.dir("home/anaconda3"); },
            { "Python", "General" } },
        DetectionCase { "LinuxbrewInTheHome", [](FakeMachine &m) { m.tree.dir("home/.linuxbrew"); },
            { "Homebrew", "General" } },
        DetectionCase { "JetBrainsAlone",
            [](FakeMachine &m) { m.tree.dir("home/.cache/JetBrains"); },
            { "IDE Caches", "General" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToolDetection, LogsEvidenceAndStopsAtTheFirstEditorFound)
{
    FakeMachine machine;
    machine.tree.dir("root/usr/share/code");
    machine.tree.dir("home/.cache/JetBrains");
    machine.tree.dir("home/.nvm");
    LogCapture log("ToolDetection");
    ToolDetection::detectTools(machine.locations);

    const std::vector<std::string> lines = log.texts();
    auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Xcode installed: false"));
    EXPECT_TRUE(has("Node.js installed: true (npm=false, nvm=true, fnm=false, node=false)"));
    EXPECT_TRUE(has("VSCode installed: true (extensions=false, app=true)"));
    for (const std::string &line : lines) {
        EXPECT_NE(line.rfind("Cursor installed", 0), 0u) << line;
        EXPECT_NE(line.rfind("JetBrains installed", 0), 0u) << line;
    }
}

struct FinderCase
{
    const char *name;
    void (*setup)(FakeMachine &);
    const char *tool;
    const char *found; // relative to the fake root, or nullptr
};

class FindExecutable : public ::testing::TestWithParam<FinderCase>
{
};

TEST_P(FindExecutable, SearchesOnlyTheKnownFoldersInOrder)
{
    FakeMachine machine;
    GetParam().setup(machine);
    const auto found
        = ToolDetection::findExecutable(GetParam().tool, machine.locations.executableFolders());
    if (GetParam().found)
        EXPECT_EQ(found, machine.tree.path(std::string("root/") + GetParam().found));
    else
        EXPECT_EQ(found, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Folders, FindExecutable,
    ::testing::Values(FinderCase { "FirstFolderWins",
                          [](FakeMachine &m) {
                              m.executable("usr/bin/docker");
                              m.executable("usr/local/bin/docker");
                          },
                          "docker", "usr/local/bin/docker" },
        FinderCase { "NonExecutablePassedOver",
            [](FakeMachine &m) {
                m.executable("usr/local/bin/docker", 0644);
                m.executable("home/linuxbrew/.linuxbrew/bin/docker");
            },
            "docker", "home/linuxbrew/.linuxbrew/bin/docker" },
        FinderCase { "SystemBeforeTheUsersOwn",
            [](FakeMachine &m) {
                m.executable("usr/bin/docker");
                m.tree.file("home/.local/bin/docker", "#!/bin/sh\n");
                m.tree.chmod("home/.local/bin/docker", 0755);
            },
            "docker", "usr/bin/docker" },
        FinderCase { "LinkToAnExecutable",
            [](FakeMachine &m) {
                m.executable("opt/tools/docker");
                m.tree.symlink("../../opt/tools/docker", "root/usr/bin/docker");
            },
            "docker", "usr/bin/docker" },
        FinderCase { "FolderIsNoExecutable",
            [](FakeMachine &m) { m.tree.dir("root/usr/local/bin/docker"); }, "docker", nullptr },
        FinderCase { "NameCannotLeaveTheFolder",
            [](FakeMachine &m) { m.executable("usr/local/tools/docker"); }, "../tools/docker",
            nullptr },
        FinderCase { "Missing", [](FakeMachine &) {}, "docker", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToolDetection, SearchFoldersAreTheSystemsThenLinuxbrewsThenTheUsers)
{
    const ToolLocations at { "/home/ann", "/fake", {} };
    EXPECT_EQ(at.executableFolders(),
        (std::vector<std::string> { "/fake/usr/local/bin/", "/fake/home/linuxbrew/.linuxbrew/bin/",
            "/fake/usr/bin/", "/home/ann/.local/bin/", "/home/ann/.linuxbrew/bin/" }));
}
