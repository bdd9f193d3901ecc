/*
 * Table tests for ProjectScanner's static rules: which folder names are garbage, when a folder
 * counts as a Python virtual environment, and which entries mark a folder as a project. Each case
 * builds a small tree under app, calls the rule on its path and compares the booleans. The two
 * name sets are compared whole, so adding or dropping a name fails
 * GarbageNamesAreTheFourteenBuildAndCacheFolders.
 */
#include "engines/ProjectScanner.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// isVenv and isGarbage are checked separately, so a folder can be a virtual environment yet not
// garbage, as ".env" with pyvenv.cfg shows.
struct FolderCase
{
    const char *name;
    const char *folder; // the folder's own name
    // Fills app/<folder> after the test creates it; nothing leaves it empty.
    void (*populate)(TempTree &, const std::string &folder);
    bool isVenv;
    bool isGarbage;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.name;
}

void nothing(TempTree &, const std::string &) { }
void pyvenvCfg(TempTree &t, const std::string &f)
{
    t.file(f + "/pyvenv.cfg", "home = /usr");
}
void binPython(TempTree &t, const std::string &f)
{
    t.file(f + "/bin/python");
}
void binPython3Folder(TempTree &t, const std::string &f)
{
    t.dir(f + "/bin/python3");
}
void linkedPython3(TempTree &t, const std::string &f)
{
    // The link sits in app/<folder>/bin, so three levels up reach the tree root where interpreter
    // lives; a python3 that resolves to a real file counts as a marker.
    t.file("interpreter");
    t.symlink("../../../interpreter", f + "/bin/python3");
}
void danglingPython3(TempTree &t, const std::string &f)
{
    // The target does not exist, and the table expects such a link not to count.
    t.symlink("../missing", f + "/bin/python3");
}
void otherFiles(TempTree &t, const std::string &f)
{
    // A python3 at the folder's top level does not count; the marker is looked for under bin.
    t.file(f + "/lib/python3.11/site.py");
    t.file(f + "/python3");
}

class ProjectFolderRule : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(ProjectFolderRule, RecognisesGarbageFoldersAndVirtualEnvironments)
{
    const FolderCase &c = GetParam();
    TempTree tree;
    const std::string folder = std::string("app/") + c.folder;
    tree.dir(folder);
    c.populate(tree, folder);
    EXPECT_EQ(ProjectScanner::isPythonVenv(tree.path(folder)), c.isVenv);
    // The name alone decides for fixed names such as node_modules; env is garbage only when the
    // path holds a venv marker.
    EXPECT_EQ(ProjectScanner::isGarbageFolder(c.folder, tree.path(folder)), c.isGarbage);
}

// Build differs from build only in case and is not garbage; venv needs no marker while env does;
// .env with a marker is a venv but not garbage, since env is the only candidate name.
INSTANTIATE_TEST_SUITE_P(Folders, ProjectFolderRule,
    ::testing::Values(FolderCase { "NodeModules", "node_modules", nothing, false, true },
        FolderCase { "Target", "target", nothing, false, true },
        FolderCase { "DotNext", ".next", nothing, false, true },
        FolderCase { "RuffCache", ".ruff_cache", nothing, false, true },
        FolderCase { "CapitalisedBuild", "Build", nothing, false, false },
        FolderCase { "Source", "src", nothing, false, false },
        FolderCase { "EnvEmpty", "env", nothing, false, false },
        FolderCase { "EnvWithPyvenvCfg", "env", pyvenvCfg, true, true },
        FolderCase { "EnvWithBinPython", "env", binPython, true, true },
        FolderCase { "EnvWithPython3Folder", "env", binPython3Folder, true, true },
        FolderCase { "EnvWithLinkedPython3", "env", linkedPython3, true, true },
        FolderCase { "EnvWithDanglingPython3", "env", danglingPython3, false, false },
        FolderCase { "EnvWithOtherFiles", "env", otherFiles, false, false },
        FolderCase { "VenvNameWithoutMarker", "venv", nothing, false, true },
        FolderCase { "DotEnvWithMarker", ".env", pyvenvCfg, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProjectScannerRules, GarbageNamesAreTheFourteenBuildAndCacheFolders)
{
    const std::set<std::string> expected
        = { "node_modules", "target", "build", "dist", ".next", ".cache", "venv", ".venv",
              "__pycache__", ".tox", ".mypy_cache", ".pytest_cache", ".ruff_cache", ".eggs" };
    EXPECT_EQ(ProjectScanner::garbageFolderNames(), expected);
    // env needs a venv marker and so is kept out of the fixed list.
    EXPECT_EQ(ProjectScanner::venvCandidateNames(), std::set<std::string> { "env" });
}

struct MarkerCase
{
    const char *name;
    const char *entry; // created as a file inside the folder; empty: nothing
    // When true, the entry is made as a folder, which must mark a project just as a file of that
    // name does.
    bool asFolder;
    bool isProject;
};

void PrintTo(const MarkerCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProjectMarker : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P(ProjectMarker, MarksAProjectFolderWhateverTheEntryKind)
{
    const MarkerCase &c = GetParam();
    TempTree tree;
    // README.md keeps app present and non-empty without being a marker.
    tree.file("app/README.md");
    if (c.asFolder)
        tree.dir(std::string("app/") + c.entry);
    else if (*c.entry)
        tree.file(std::string("app/") + c.entry);
    EXPECT_EQ(ProjectScanner::isProjectDirectory(tree.path("app")), c.isProject);
}

INSTANTIATE_TEST_SUITE_P(Markers, ProjectMarker,
    ::testing::Values(MarkerCase { "PackageJson", "package.json", false, true },
        MarkerCase { "CargoToml", "Cargo.toml", false, true },
        MarkerCase { "GradleKts", "build.gradle.kts", false, true },
        MarkerCase { "Makefile", "Makefile", false, true },
        MarkerCase { "GoMod", "go.mod", false, true },
        MarkerCase { "Gemfile", "Gemfile", false, true },
        MarkerCase { "XcodeProjectFolder", "App.xcodeproj", true, true },
        MarkerCase { "XcodeWorkspace", "App.xcworkspace", true, true },
        MarkerCase { "MarkerNamedFolder", "pom.xml", true, true },
        MarkerCase { "LowercaseMakefile", "makefile", false, false },
        MarkerCase { "NoMarker", "", false, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProjectScannerRules, MissingFolderIsNotAProject)
{
    TempTree tree;
    // The path was never created; the check must answer false rather than fail.
    EXPECT_FALSE(ProjectScanner::isProjectDirectory(tree.path("missing")));
}

} // namespace
