#include "platform/UsageAnalytics.h"
#include "support/LogCapture.h"
#include "support/MountNamespace.h"
#include "support/TempTree.h"
#include "support/TinyFileSystem.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

QList<QByteArray> lines(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> result = file.readAll().split('\n');
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

FileUsageAnalytics::Clock now()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

void logEvents(FileUsageAnalytics &analytics, int count)
{
    for (int i = 0; i < count; ++i)
        analytics.logEvent(QStringLiteral("scan_started"), { { "scan_type", "caches" } });
}

mode_t typeAt(const std::string &path)
{
    struct stat seen
    {
    };
    return ::lstat(path.c_str(), &seen) == 0 ? (seen.st_mode & S_IFMT) : 0;
}

} // namespace

TEST(FileUsageAnalytics, AppendsOneJsonLinePerEvent)
{
    TempTree tree;
    const std::string path = tree.path("data/Pebblemark/usage-events.jsonl");
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30, 5, 250), Qt::UTC);
    {
        FileUsageAnalytics analytics(QString::fromStdString(path), [when] { return when; });
        analytics.start();
        analytics.logEvent(QStringLiteral("scan_started"), { { "scan_type", "caches" } });
    }
    // A later run appends; nothing earlier is lost.
    FileUsageAnalytics analytics(QString::fromStdString(path), [when] { return when; });
    analytics.logEvent(QStringLiteral("scan_completed"),
        { { "scan_type", "caches" }, { "duration_seconds", qint64(86400) } });
    ASSERT_TRUE(analytics.waitUntilWritten(30s));

    const auto written = lines(path);
    ASSERT_EQ(written.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(written[0]).object();
    EXPECT_EQ(first[u"event"].toString(), "scan_started");
    EXPECT_EQ(first[u"time"].toString(), "2024-03-01T12:30:05.250Z");
    EXPECT_EQ(first[u"params"].toObject(), (QJsonObject { { "scan_type", "caches" } }));
    const QJsonObject second = QJsonDocument::fromJson(written[1]).object();
    EXPECT_EQ(second[u"params"][u"duration_seconds"].toInteger(), 86400);
}

// Opening a FIFO for writing waits for a reader; the event must not.
TEST(FileUsageAnalytics, AFifoAtThePathIsNeverOpened)
{
    TempTree tree;
    const std::string path = tree.path("usage-events.jsonl");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    LogCapture log("Platform");

    // Plays the missing reader if the calls below wait for one, so a blocking call fails the
    // test instead of hanging it.
    std::atomic<bool> returned { false };
    std::atomic<bool> rescued { false };
    std::thread guard([&] {
        for (int i = 0; i < 200 && !returned; ++i)
            std::this_thread::sleep_for(50ms);
        while (!returned) {
            rescued = true;
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(50ms);
            if (reader >= 0)
                ::close(reader);
        }
    });
    logEvents(analytics, 3);
    returned = true;
    const bool written = analytics.waitUntilWritten(30s);
    guard.join();

    EXPECT_FALSE(rescued) << "an event waited for a reader of the FIFO";
    EXPECT_TRUE(written);
    EXPECT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_EQ(typeAt(path), S_IFIFO);
}

namespace {

struct NodeCase
{
    const char *name;
    // Puts the node at `path`; false when this machine cannot make it.
    std::function<bool(TempTree &, const std::string &path)> make;
    mode_t type;
};

const NodeCase NodeCases[] = {
    { "Folder",
        [](TempTree &t, const std::string &) {
            t.dir("usage-events.jsonl");
            return true;
        },
        S_IFDIR },
    { "Socket",
        [](TempTree &, const std::string &path) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            const bool bound
                = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
            return bound;
        },
        S_IFSOCK },
    // The null device: the old append "succeeded" into it.
    { "Device",
        [](TempTree &, const std::string &path) {
            return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        },
        S_IFCHR },
};

class UsageEventsAtANode : public ::testing::TestWithParam<NodeCase>
{
};

} // namespace

TEST_P(UsageEventsAtANode, IsNeverOpenedAndLoggedOnce)
{
    TempTree tree { TempTree::Holds::Sockets };
    const std::string path = tree.path("usage-events.jsonl");
    if (!GetParam().make(tree, path))
        GTEST_SKIP() << "cannot make the node here (a device needs root)";
    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    LogCapture log("Platform");

    logEvents(analytics, 3);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));
    logEvents(analytics, 2);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));

    ASSERT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_NE(log.errors("Platform")[0].find("not opened"), std::string::npos)
        << log.errors("Platform")[0];
    EXPECT_EQ(typeAt(path), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Nodes, UsageEventsAtANode, ::testing::ValuesIn(NodeCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileUsageAnalytics, ALinkAtThePathIsReplacedAndItsTargetLeftAlone)
{
    TempTree tree;
    tree.file("elsewhere.txt", "keep\n");
    tree.symlink("elsewhere.txt", "usage-events.jsonl");
    const std::string path = tree.path("usage-events.jsonl");
    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    LogCapture log("Platform");

    logEvents(analytics, 2);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));

    EXPECT_EQ(lines(tree.path("elsewhere.txt")), QList<QByteArray> { "keep" });
    EXPECT_EQ(typeAt(path), S_IFREG);
    EXPECT_EQ(lines(path).size(), 2);
    EXPECT_EQ(log.texts("Platform").size(), 1u);
    EXPECT_TRUE(log.errors("Platform").empty());
}

TEST(FileUsageAnalytics, AFullDiskIsLoggedOnceNotPerEvent)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    TinyFileSystem disk(tree.path("disk"), 64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a tiny tmpfs to fill up (run as root): " << disk.error();
    const std::string path = disk.folder() + "/usage-events.jsonl";
    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    disk.fill();
    LogCapture log("Platform");

    for (int round = 0; round < 5; ++round) {
        logEvents(analytics, 4);
        ASSERT_TRUE(analytics.waitUntilWritten(30s));
    }

    ASSERT_EQ(log.errors("Platform").size(), 1u);
    EXPECT_NE(log.errors("Platform")[0].find("No space left on device"), std::string::npos)
        << log.errors("Platform")[0];
}

// Every line of the file is one whole event, and the file ends with a line's end.
void expectWholeLines(const std::string &path, int expected)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.endsWith('\n')) << text.right(80).toStdString();
    const QList<QByteArray> found = lines(path);
    EXPECT_EQ(found.size(), expected);
    for (const QByteArray &line : found) {
        QJsonParseError error {};
        QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.left(80).toStdString();
    }
}

// An append cut short by a kill leaves part of a line at the end of the file; the next event
// starts a line of its own instead of finishing that one.
TEST(FileUsageAnalytics, APartialLineLeftByAKillIsCutOffBeforeTheNextEvent)
{
    TempTree tree;
    const std::string path = tree.path("usage-events.jsonl");
    {
        FileUsageAnalytics analytics(QString::fromStdString(path), now());
        logEvents(analytics, 1);
        ASSERT_TRUE(analytics.waitUntilWritten(30s));
    }
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(R"({"time":"2026-01-01T00:00:00.000Z","event":"scan_st)")
            + QByteArray(5000, 'x'));
    }

    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    logEvents(analytics, 2);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));
    expectWholeLines(path, 3);
}

// A disk that fills up half-way through an event: what reached the file of it is cut off, and
// once there is room again the next event starts on a line of its own.
TEST(FileUsageAnalytics, AnEventCutShortByAFullDiskLeavesNoPartOfItself)
{
    RUN_WHERE_MOUNTING_IS_ALLOWED();
    TempTree tree;
    TinyFileSystem disk(tree.path("disk"), 64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a tiny tmpfs to fill up (run as root): " << disk.error();
    const std::string path = disk.folder() + "/usage-events.jsonl";
    FileUsageAnalytics analytics(QString::fromStdString(path), now());
    logEvents(analytics, 1);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));
    disk.fill();

    // Larger than the rest of the file's one page, so part of it fits and the rest does not.
    analytics.logEvent(
        QStringLiteral("scan_completed"), { { "scan_type", QString(6000, QLatin1Char('d')) } });
    ASSERT_TRUE(analytics.waitUntilWritten(30s));
    expectWholeLines(path, 1);

    ASSERT_EQ(::unlink((disk.folder() + "/filler").c_str()), 0);
    logEvents(analytics, 1);
    ASSERT_TRUE(analytics.waitUntilWritten(30s));
    expectWholeLines(path, 2);
}

TEST(FileUsageAnalytics, QuittingWaitsForAStuckWriteOnlyUpToItsLimit)
{
    TempTree tree;
    struct Gate
    {
        std::mutex lock;
        std::condition_variable opened;
        bool isOpen = false;
        bool entered = false;
    };
    const auto gate = std::make_shared<Gate>();
    // A write that hangs, as one on an unanswering mount does, until the test lets it go; then
    // it touches nothing, since the test's folder may be gone by then.
    const auto stuckAppend = [gate](const std::string &, std::string_view) {
        std::unique_lock lock(gate->lock);
        gate->entered = true;
        gate->opened.notify_all();
        gate->opened.wait(lock, [&gate] { return gate->isOpen; });
        return SavedFile::AppendResult { SavedFile::AppendStatus::Appended, {}, false };
    };
    LogCapture log("Platform");
    {
        FileUsageAnalytics analytics(
            QString::fromStdString(tree.path("usage-events.jsonl")), now(), stuckAppend, 100ms);
        logEvents(analytics, 1);
        std::unique_lock lock(gate->lock);
        ASSERT_TRUE(gate->opened.wait_for(lock, 30s, [&gate] { return gate->entered; }));
    }
    // Reaching this line is the point: the client is gone while its write still hangs.
    EXPECT_EQ(log.errors("Platform").size(), 1u);
    {
        std::lock_guard lock(gate->lock);
        gate->isOpen = true;
    }
    gate->opened.notify_all();
}
