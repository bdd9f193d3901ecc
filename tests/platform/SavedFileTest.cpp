#include "platform/SavedFile.h"
#include "support/TempTree.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pid of a process that has ended: what a save killed with kill -9 leaves in its
// temporaries' names.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string contentOf(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string &path)
{
    struct stat seen
    {
    };
    return ::lstat(path.c_str(), &seen) == 0;
}

struct Leftover
{
    std::string name;
    std::function<void(TempTree &, const std::string &name)> make;
    bool removed;
};

} // namespace

// Temporaries of saves killed half-way pile up beside the target (hundreds of megabytes of hash
// cache in a few hundred kills). The next save removes exactly those: nothing another live
// instance may be writing, nothing that is not ours.
TEST(SavedFileReplace, RemovesOnlyOurOwnStaleTemporariesBesideTheTarget)
{
    TempTree tree;
    tree.file("settings.json", "{}");
    tree.file("elsewhere.txt", "keep");
    const std::string dead = std::to_string(endedProcess());
    const std::string live = "1"; // init runs as long as the machine does
    const std::string mine = std::to_string(::getpid());
    const std::time_t hourAgo = std::time(nullptr) - 3600;

    const auto oldFile = [hourAgo](TempTree &t, const std::string &name) {
        t.file(name, "half a save");
        t.setMtime(name, hourAgo);
    };
    const std::vector<Leftover> leftovers = {
        { "settings.json.tmp-" + dead + "-1-424242", oldFile, true },
        { "settings.json.tmp-" + dead + "-17-9", oldFile, true },
        // A process that still runs may be writing it right now.
        { "settings.json.tmp-" + live + "-1-424242", oldFile, false },
        { "settings.json.tmp-" + mine + "-1-424242", oldFile, false },
        // Too young: its writer may run where this process cannot see it.
        { "settings.json.tmp-" + dead + "-2-424242",
            [](TempTree &t, const std::string &name) { t.file(name, "half a save"); }, false },
        // Not ours, or not of this target.
        { "settings.json.tmp-" + dead + "-1", oldFile, false },
        { "settings.json.tmp-" + dead + "-1-424242.bak", oldFile, false },
        { "settings.json.tmp-x" + dead + "-1-424242", oldFile, false },
        { "other.json.tmp-" + dead + "-1-424242", oldFile, false },
        { "settings.json.tmp-" + dead + "-3-424242",
            [hourAgo](TempTree &t, const std::string &name) {
                t.symlink("elsewhere.txt", name);
                t.setMtime(name, hourAgo);
            },
            false },
        { "settings.json.tmp-" + dead + "-4-424242",
            [hourAgo](TempTree &t, const std::string &name) {
                t.dir(name);
                t.setMtime(name, hourAgo);
            },
            false },
    };
    for (const Leftover &leftover : leftovers)
        leftover.make(tree, leftover.name);

    ASSERT_FALSE(SavedFile::replace(tree.path("settings.json"), "{\"a\": 1}"));

    EXPECT_EQ(contentOf(tree.path("settings.json")), "{\"a\": 1}");
    EXPECT_EQ(contentOf(tree.path("elsewhere.txt")), "keep");
    for (const Leftover &leftover : leftovers)
        EXPECT_EQ(!exists(tree.path(leftover.name)), leftover.removed) << leftover.name;
}

TEST(SavedFileReplace, LeavesAnotherUsersTemporaryAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TempTree tree;
    const std::string name = "settings.json.tmp-" + std::to_string(endedProcess()) + "-1-424242";
    tree.file(name, "half a save");
    ASSERT_EQ(::chown(tree.path(name).c_str(), 65534, 65534), 0);
    tree.setMtime(name, std::time(nullptr) - 3600);

    ASSERT_FALSE(SavedFile::replace(tree.path("settings.json"), "{}"));

    EXPECT_TRUE(exists(tree.path(name)));
}
