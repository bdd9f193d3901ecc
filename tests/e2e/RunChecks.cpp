#include "RunChecks.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// The unremovable file and every folder from it up to `item`.
std::set<std::string> stuckChain(const FixtureHome &home, const std::string &item)
{
    std::set<std::string> chain;
    if (!home.hasStuckFile())
        return chain;
    std::string path = home.stuckFile();
    while (path.size() >= item.size() && path.starts_with(item)) {
        chain.insert(path);
        path = path.substr(0, path.rfind('/'));
    }
    return chain;
}

std::string joined(const std::set<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths)
        text += "\n  " + path;
    return text;
}

} // namespace

std::int64_t checkCleaning(
    const FixtureHome &home, const DiskState &before, const CleanRequest &request)
{
    DiskState after = takeDiskState(home.root());
    // The program's own files (settings, usage events, hash cache) change as it runs.
    DiskState was = before;
    for (DiskState *state : { &was, &after }) {
        std::erase_if(*state, [&](const auto &entry) {
            return entry.first.starts_with(home.xdg().configHome + "/Pebblemark")
                || entry.first.starts_with(home.xdg().dataHome + "/Pebblemark");
        });
    }
    const DiskChange change = compareDiskStates(was, after);

    const std::set<std::string> gone = entriesAtOrBelow(before, request.gone);
    std::set<std::string> expected = gone;
    for (const std::string &item : request.partly) {
        const std::set<std::string> kept = stuckChain(home, item);
        for (const std::string &path : entriesAtOrBelow(before, { item })) {
            if (!kept.count(path))
                expected.insert(path);
        }
    }
    EXPECT_EQ(change.removed, expected)
        << "removed:" << joined(change.removed) << "\nexpected:" << joined(expected);
    EXPECT_TRUE(change.added.empty()) << "added:" << joined(change.added);

    // A file that lost a hard link elsewhere shows a lower link count; nothing else may change.
    std::set<std::string> changed;
    for (const std::string &path : change.changed) {
        DiskEntry was = before.at(path);
        DiskEntry now = after.at(path);
        was.links = now.links = 0;
        if (!(was == now))
            changed.insert(path);
    }
    EXPECT_TRUE(changed.empty()) << "changed:" << joined(changed);

    // The traps' targets, once more on their own: not one byte of them may differ.
    DiskState outsideBefore;
    for (const auto &[path, entry] : before) {
        if (path.starts_with(home.outside()))
            outsideBefore.emplace(path, entry);
    }
    EXPECT_EQ(takeDiskState(home.outside()), outsideBefore);

    // What went of a partly removed item is released too, and counts as freed.
    return releasedBytes(was, after, expected);
}

bool waitUntil(const std::function<bool()> &done, int seconds)
{
    return QTest::qWaitFor(done, seconds * 1000);
}
