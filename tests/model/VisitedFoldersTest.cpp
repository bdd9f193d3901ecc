#include "model/VisitedFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Many walking threads claiming overlapping folders: each folder is granted to exactly one of
// them, across table growth, and the same inode on another device is another folder.
TEST(VisitedFolders, GrantsEachFolderOnceAcrossThreads)
{
    VisitedFolders visited;
    std::atomic<int> granted { 0 };
    std::vector<std::thread> walkers;
    for (int walker = 0; walker < 8; ++walker) {
        walkers.emplace_back([&, walker] {
            for (ino_t inode = 0; inode < 20000; ++inode) {
                const ino_t mine = (inode + static_cast<ino_t>(walker) * 997) % 20000;
                granted += visited.claim(1, mine) ? 1 : 0;
                granted += visited.claim(2, mine) ? 1 : 0;
            }
        });
    }
    for (std::thread &walker : walkers)
        walker.join();
    EXPECT_EQ(granted.load(), 40000);
    EXPECT_FALSE(visited.claim(1, 0));
    EXPECT_FALSE(visited.contains(3, 0));
    EXPECT_TRUE(visited.claim(3, 0));
    EXPECT_TRUE(visited.contains(3, 0));
    EXPECT_TRUE(visited.contains(2, 19999));
    EXPECT_FALSE(visited.contains(2, 20000));
}
