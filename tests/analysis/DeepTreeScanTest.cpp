#include "analysis/DuplicateScanner.h"
#include "concurrency/CancellationToken.h"
#include "engines/LargeFileScanner.h"
#include "engines/NodeModulesScanner.h"
#include "model/FileSizeCalculator.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <set>

// Every scan on a tree deeper than PATH_MAX: Linux allows such folders, and whole-path calls
// fail on them, so each scan must reach them through open folders. Each finding below PATH_MAX
// has a twin near the root, so a scan that loses the deep one still finds half.
namespace {

constexpr std::int64_t BigSize = 2 * 1024 * 1024;
constexpr std::int64_t ModuleSize = 64 * 1024;

class DeepTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folders of 200-byte names, each with a side folder and a file, so parallel walks
        // hand folders over at every depth.
        std::string deep = "r/top";
        int level = 0;
        while (m_tree.path(deep).size() <= PATH_MAX + 400) {
            deep += "/" + std::string(200, static_cast<char>('a' + level % 26));
            m_tree.fileOfSize(deep + "/side/s" + std::to_string(level), 4096);
            ++level;
        }
        m_deep = deep;
        for (const std::string &base : { std::string("r/near"), deep }) {
            // The contents differ between the two places: each holds one pair of its own.
            const char fill = base == deep ? 'd' : 'n';
            m_tree.fileOfSize(base + "/big.bin", BigSize, static_cast<char>(fill + 1));
            m_tree.fileOfSize(base + "/proj/node_modules/lib/index.js", ModuleSize);
            m_tree.file(base + "/proj/package.json", "{}");
            m_tree.fileOfSize(base + "/copies/one.dat", BigSize + 1, fill);
            m_tree.fileOfSize(base + "/copies/two.dat", BigSize + 1, fill);
        }
    }

    std::string root() const { return m_tree.path("r"); }
    std::string deepPath(const std::string &relative) const
    {
        return m_tree.path(m_deep + "/" + relative);
    }
    std::string nearPath(const std::string &relative) const
    {
        return m_tree.path("r/near/" + relative);
    }

    TempTree m_tree;
    std::string m_deep;
};

TEST_F(DeepTree, ParallelSizingCountsWhatOneWalkCounts)
{
    ASSERT_GT(deepPath("big.bin").size(), static_cast<std::size_t>(PATH_MAX));
    CancellationToken token;
    const std::int64_t oneWalk = FileSizeCalculator::walkSize(root(), nullptr, token);
    // The deep half alone outweighs every folder near the root.
    EXPECT_GT(oneWalk, 4 * BigSize);
    EXPECT_EQ(FileSizeCalculator::walkSize(root(), nullptr, token, nullptr, 4), oneWalk);
    EXPECT_EQ(
        FileSizeCalculator::parallelDirectorySize(root(), std::chrono::minutes(5), token), oneWalk);
}

TEST_F(DeepTree, NodeModulesScanFindsAndSizesBoth)
{
    std::mutex lock;
    std::map<std::string, std::int64_t> sizes;
    CancellationToken token;
    NodeModulesScanner::scanNodeModules(
        { root() }, {}, DeletionRules(root() + "/../home", XdgEnvironment {}, { root() }), token,
        [&](const NodeModulesFind &find) {
            std::lock_guard guard(lock);
            sizes[find.nodeModulesPath] = find.size;
        },
        {}, 4);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_GE(sizes[deepPath("proj/node_modules")], ModuleSize);
    EXPECT_EQ(sizes[deepPath("proj/node_modules")], sizes[nearPath("proj/node_modules")]);
}

TEST_F(DeepTree, LargeFileScanFindsBoth)
{
    std::mutex lock;
    std::set<std::string> found;
    CancellationToken token;
    const LogCapture log;
    const std::vector<WalkIssue> issues = LargeFileScanner::scanLargeFiles(
        BigSize, { root() }, {}, token,
        [&](const LargeFileFind &find) {
            std::lock_guard guard(lock);
            found.insert(find.path);
        },
        {}, 4);
    EXPECT_EQ(found,
        (std::set<std::string> { nearPath("big.bin"), nearPath("copies/one.dat"),
            nearPath("copies/two.dat"), deepPath("big.bin"), deepPath("copies/one.dat"),
            deepPath("copies/two.dat") }));
    EXPECT_TRUE(issues.empty());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DeepTree, DuplicateScanFindsBothPairs)
{
    CancellationToken token;
    const std::vector<DuplicateScanner::Group> groups
        = DuplicateScanner::scan({ root() }, {}, {}, token, nullptr);
    std::set<std::set<std::string>> pairs;
    for (const DuplicateScanner::Group &group : groups) {
        std::set<std::string> paths;
        for (const FileRecord &file : group.files)
            paths.insert(file.path);
        pairs.insert(paths);
    }
    EXPECT_EQ(pairs,
        (std::set<std::set<std::string>> {
            { nearPath("copies/one.dat"), nearPath("copies/two.dat") },
            { deepPath("copies/one.dat"), deepPath("copies/two.dat") } }));
}

} // namespace
