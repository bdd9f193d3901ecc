#include "engines/ToolDetection.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// A fake machine: "home" is the home folder, "root" plays "/".
struct FakeMachine
{
    TempTree tree;
    ToolLocations locations { tree.path("home"), tree.path("root") };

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
                m.tree.dir("root/Applications/Xcode.app");
                m.tree.dir("root/opt/homebrew");
            },
            { "Xcode", "Docker", "Colima", "Node.js", "Android", "Flutter", "Go", "Ruby", "Python",
                "Homebrew", "IDE Caches", "General" } },
        DetectionCase { "XcodeBetaCounts",
            [](FakeMachine &m) { m.tree.dir("root/Applications/Xcode-beta.app"); },
            { "Xcode", "General" } },
        DetectionCase { "XcodesManagerAloneDoesNot",
            [](FakeMachine &m) { m.tree.dir("root/Applications/Xcodes.app"); }, { "General" } },
        DetectionCase { "ExecutablesInTheThreeFolders",
            [](FakeMachine &m) {
                m.executable("usr/local/bin/docker");
                m.executable("usr/bin/node");
                m.executable("usr/bin/python3");
            },
            { "Docker", "Node.js", "Python", "General" } },
        DetectionCase { "NonExecutableFileIsNoTool",
            [](FakeMachine &m) { m.executable("usr/local/bin/go", 0644); }, { "General" } },
        DetectionCase { "DanglingLinkIsNoEvidence",
            [](FakeMachine &m) { m.tree.symlink("nowhere", "home/.m2"); }, { "General" } },
        DetectionCase { "LaterCondaFolder", [](FakeMachine &m) { m.tree.dir("home/anaconda3"); },
            { "Python", "General" } },
        DetectionCase { "OlderHomebrewPrefix",
            [](FakeMachine &m) { m.tree.dir("root/usr/local/Homebrew"); },
            { "Homebrew", "General" } },
        DetectionCase { "JetBrainsAlone",
            [](FakeMachine &m) { m.tree.dir("home/Library/Caches/JetBrains"); },
            { "IDE Caches", "General" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToolDetection, LogsEvidenceAndStopsAtTheFirstEditorFound)
{
    FakeMachine machine;
    machine.tree.dir("root/Applications/Visual Studio Code.app");
    machine.tree.dir("home/Library/Caches/JetBrains");
    machine.tree.dir("root/Applications/Xcode-beta.app");
    machine.tree.dir("home/.nvm");
    LogCapture log("ToolDetection");
    ToolDetection::detectTools(machine.locations);

    const std::vector<std::string> lines = log.texts();
    auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(
        has("Found Xcode app(s): " + machine.tree.path("root/Applications/Xcode-beta.app")));
    EXPECT_TRUE(has("Xcode installed: true"));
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

TEST_P(FindExecutable, SearchesOnlyTheThreeFoldersInOrder)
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
                m.executable("opt/homebrew/bin/docker");
            },
            "docker", "opt/homebrew/bin/docker" },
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
