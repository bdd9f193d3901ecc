#include "platform/FileManagerReveal.h"
#include "PrivateBus.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A stand-in for the desktop's file manager: records each call, or never answers when told to
// hang, as a stuck file manager would.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct Call
    {
        QString method;
        QStringList uris;
        QString startupId;
    };
    std::vector<Call> calls;
    bool hangs = false;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        record(QStringLiteral("ShowItems"), uris, startupId);
    }
    void ShowFolders(const QStringList &uris, const QString &startupId)
    {
        record(QStringLiteral("ShowFolders"), uris, startupId);
    }

private:
    void record(const QString &method, const QStringList &uris, const QString &startupId)
    {
        calls.push_back({ method, uris, startupId });
        if (hangs) {
            setDelayedReply(true);
            m_unanswered.push_back(message());
        }
    }

    std::vector<QDBusMessage> m_unanswered;
};

// A private bus with a client connection, and the fake file manager when the test wants one.
class RevealBus
{
public:
    explicit RevealBus(bool withFileManager)
        : m_bus(m_tree)
    {
        if (!m_bus.isRunning())
            return;
        m_client = m_bus.connect(QStringLiteral("quillbay-test-reveal-client"));
        if (withFileManager) {
            QDBusConnection server = m_bus.connect(QStringLiteral("quillbay-test-file-manager"));
            m_isReady = server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                            &fileManager, QDBusConnection::ExportAllSlots)
                && server.registerService(QStringLiteral("org.freedesktop.FileManager1"));
        } else {
            m_isReady = true;
        }
    }

    bool isReady() const { return m_isReady; }
    const QDBusConnection &client() const { return *m_client; }

    FakeFileManager fileManager;

private:
    TempTree m_tree { TempTree::Holds::Sockets };
    PrivateBus m_bus;
    std::optional<QDBusConnection> m_client;
    bool m_isReady = false;
};

enum class Request { SelectItem, OpenFolder };

struct RevealCase
{
    const char *name;
    Request request;
    const char *path;
    const char *method; // what the file manager is asked
    const char *uri; // the one URI it is given
    const char *fallbackFolder; // what is opened when no file manager answers
};

const RevealCase RevealCases[] = {
    { "SelectsAFile", Request::SelectItem, "/home/ann/Downloads/movie.mkv", "ShowItems",
        "file:///home/ann/Downloads/movie.mkv", "file:///home/ann/Downloads" },
    { "SelectsAFolderInItsParent", Request::SelectItem, "/home/ann/app/node_modules/", "ShowItems",
        "file:///home/ann/app/node_modules", "file:///home/ann/app" },
    { "SelectsAFileAtTheTop", Request::SelectItem, "/swapfile", "ShowItems", "file:///swapfile",
        "file:///" },
    // Characters that mean something in a URL must reach the file manager as part of the name.
    { "EncodesEveryCharacterOfTheName", Request::SelectItem, "/home/ann/a b/#1 100%?\u00e9.txt",
        "ShowItems", "file:///home/ann/a%20b/%231%20100%25%3F%C3%A9.txt",
        "file:///home/ann/a%20b" },
    { "OpensAFolder", Request::OpenFolder, "/home/ann/.cache/pip/", "ShowFolders",
        "file:///home/ann/.cache/pip", "file:///home/ann/.cache/pip" },
    { "OpensTheSystemDisk", Request::OpenFolder, "/", "ShowFolders", "file:///", "file:///" },
};

class RevealTable : public ::testing::TestWithParam<RevealCase>
{
protected:
    // Reveals the case's path and waits for the request to end; the folders the fallback opened
    // land in `opened`.
    void reveal(const QDBusConnection &connection, std::chrono::milliseconds timeLimit = 10s)
    {
        DBusFileManagerReveal revealer(
            connection, [this](const QUrl &folder) { opened << folder; }, timeLimit);
        QSignalSpy finished(&revealer, &DBusFileManagerReveal::requestFinished);
        if (GetParam().request == Request::SelectItem)
            revealer.selectItem(GetParam().path);
        else
            revealer.openFolder(GetParam().path);
        ASSERT_TRUE(waitUntil([&finished] { return !finished.isEmpty(); }));
        ASSERT_EQ(finished.size(), 1);
        shownByFileManager = finished.first().at(1).toBool();
    }

    QList<QUrl> opened;
    bool shownByFileManager = false;
};

QStringList encoded(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts << url.toString(QUrl::FullyEncoded);
    return texts;
}

} // namespace

TEST_P(RevealTable, AsksTheFileManagerWithTheFileUri)
{
    RevealBus bus(true);
    if (!bus.isReady())
        GTEST_SKIP() << "dbus-daemon is not installed";

    reveal(bus.client());

    ASSERT_EQ(bus.fileManager.calls.size(), 1u);
    const FakeFileManager::Call &call = bus.fileManager.calls.front();
    EXPECT_EQ(call.method, GetParam().method);
    EXPECT_EQ(call.uris, QStringList { GetParam().uri });
    EXPECT_EQ(call.startupId, QString());
    EXPECT_TRUE(shownByFileManager);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(RevealTable, WithoutAFileManagerOpensTheFolderNeverTheFile)
{
    RevealBus bus(false);
    if (!bus.isReady())
        GTEST_SKIP() << "dbus-daemon is not installed";
    LogCapture log("Platform");

    reveal(bus.client());

    EXPECT_FALSE(shownByFileManager);
    EXPECT_EQ(encoded(opened), QStringList { GetParam().fallbackFolder });
    EXPECT_EQ(log.texts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RevealTable, ::testing::ValuesIn(RevealCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DBusFileManagerReveal, WithoutABusOpensTheFolderAtOnce)
{
    const QString name = QStringLiteral("quillbay-test-reveal-no-bus");
    {
        QList<QUrl> opened;
        DBusFileManagerReveal revealer(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name),
            [&opened](const QUrl &folder) { opened << folder; }, 10s);
        LogCapture log("Platform");
        revealer.selectItem("/home/ann/notes.txt");
        EXPECT_EQ(encoded(opened), QStringList { "file:///home/ann" });
        EXPECT_EQ(log.texts().size(), 1u);
    }
    QDBusConnection::disconnectFromBus(name);
}

TEST(DBusFileManagerReveal, AFileManagerThatNeverAnswersGetsTheFallbackAtTheTimeLimit)
{
    RevealBus bus(true);
    if (!bus.isReady())
        GTEST_SKIP() << "dbus-daemon is not installed";
    bus.fileManager.hangs = true;

    QList<QUrl> opened;
    DBusFileManagerReveal revealer(
        bus.client(), [&opened](const QUrl &folder) { opened << folder; }, 200ms);
    QSignalSpy finished(&revealer, &DBusFileManagerReveal::requestFinished);
    revealer.openFolder("/home/ann/Projects");
    // The call returns before any answer: the window never waits for the file manager.
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(waitUntil([&finished] { return !finished.isEmpty(); }));

    EXPECT_EQ(bus.fileManager.calls.size(), 1u);
    EXPECT_FALSE(finished.first().at(1).toBool());
    EXPECT_EQ(encoded(opened), QStringList { "file:///home/ann/Projects" });
}

#include "FileManagerRevealTest.moc"
