#include "platform/Appcast.h"
#include "platform/BuildInfo.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray feedOf(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" "
           "xmlns:update=\"https://quillbay.app/xml-namespaces/update\">"
           "<channel><title>Quillbay</title>"
        + items + "</channel></rss>";
}

// The `optional<int>` of compareVersions, printable in a table.
struct VersionCase
{
    const char *left;
    const char *right;
    std::optional<int> order;
};

class VersionOrder : public ::testing::TestWithParam<VersionCase>
{
};

} // namespace

TEST(UpdateFeedAddress, TheConfiguredFeedAsWrittenElseOurOwn)
{
    // Configuring no feed and configuring an empty one are the same thing at build time.
    const QString builtIn = builtInUpdateFeedUrl();
    const struct
    {
        QString configured;
        QString used;
    } cases[] = {
        { QString(), builtIn },
        { QStringLiteral("https://mirror.example.org/quillbay/feed.xml"),
            QStringLiteral("https://mirror.example.org/quillbay/feed.xml") },
        // Used as written; the check itself refuses anything but HTTPS.
        { QStringLiteral(" not an address "), QStringLiteral(" not an address ") },
        { QStringLiteral("http://example.org/a.xml"), QStringLiteral("http://example.org/a.xml") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configured.toStdString());
        EXPECT_EQ(updateFeedUrl(BuildInfo { "1.0", "1", c.configured }), c.used);
    }

    const QUrl ours(builtIn);
    EXPECT_EQ(ours.scheme(), "https");
    EXPECT_FALSE(ours.host().isEmpty());
    EXPECT_EQ(ours.path(), "/updates/appcast.xml");
}

TEST(BuildInfo, CarriesTheVersionAndBuildTheProjectWasConfiguredWith)
{
    const BuildInfo info = BuildInfo::current();
    EXPECT_EQ(info.version, QB_EXPECTED_VERSION);
    EXPECT_EQ(info.build, QB_EXPECTED_BUILD);
    EXPECT_EQ(info.feedUrl, QB_EXPECTED_FEED);
}

TEST_P(VersionOrder, ComparesPartByPartAsNumbers)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(compareVersions(QString::fromUtf8(c.left), QString::fromUtf8(c.right)), c.order);
    // The order is the same read from either side.
    const std::optional<int> reversed
        = compareVersions(QString::fromUtf8(c.right), QString::fromUtf8(c.left));
    EXPECT_EQ(reversed, c.order ? std::optional<int>(-*c.order) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionOrder,
    ::testing::Values(VersionCase { "1.10", "1.9", 1 }, VersionCase { "1.0", "1.0.0", 0 },
        VersionCase { "2", "1.99.99", 1 }, VersionCase { "0.1.0", "0.1.1", -1 },
        VersionCase { "10", "9", 1 }, VersionCase { "1.2.3", "1.2.3", 0 },
        VersionCase { "0.0", "0", 0 }, VersionCase { "007", "7", 0 },
        VersionCase { "1.2b", "1.2", std::nullopt }, VersionCase { "", "1", std::nullopt },
        VersionCase { "1..2", "1.2", std::nullopt }, VersionCase { "1.2.", "1.2", std::nullopt },
        VersionCase { " 1.2", "1.2", std::nullopt }, VersionCase { "-1", "1", std::nullopt },
        VersionCase { "1234567890123456789", "1", std::nullopt }));

TEST(ReleaseOrder, ANewerVersionOrTheSameVersionWithANewerBuildIsNewer)
{
    struct Case
    {
        const char *version;
        const char *build;
        bool newer;
    };
    const Case cases[] = {
        { "0.2.0", "", true },
        { "0.2.0", "1", true }, // a new version restarts its builds
        { "0.1.0", "6", true },
        { "0.1.0", "5", false },
        { "0.1.0", "", false },
        { "0.1.0", "4", false },
        { "0.0.9", "99", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " (" + c.build + ")");
        const AppcastRelease release { c.version, c.build, {}, QUrl("https://quillbay.app/r") };
        EXPECT_EQ(isNewerRelease(release, u"0.1.0", u"5"), c.newer);
    }
}

TEST(AppcastReader, ReadsEachItemFromItsElementsOrItsEnclosure)
{
    const Appcast appcast = parseAppcast(
        feedOf("<item><title>Version 0.3</title>"
               "<link>https://quillbay.app/releases/0.3</link>"
               "<update:version>12</update:version>"
               "<update:shortVersionString>0.3</update:shortVersionString>"
               "<description><![CDATA[<p>Faster <b>scans</b>.</p>]]></description>"
               "<enclosure url=\"https://quillbay.app/dl/q.tar.gz\" length=\"10\" "
               "type=\"application/octet-stream\"/>"
               "</item>"
               "<item><title>Version 0.2.1</title>"
               "<update:releaseNotesLink>https://quillbay.app/notes/0.2.1</update:releaseNotesLink>"
               "<enclosure url=\"https://quillbay.app/dl/old.tar.gz\" update:version=\"9\" "
               "update:shortVersionString=\" 0.2.1 \"/>"
               "</item>"));

    ASSERT_TRUE(appcast.isValid()) << appcast.error.toStdString();
    ASSERT_EQ(appcast.releases.size(), 2u);
    EXPECT_EQ(appcast.releases[0].version, "0.3");
    EXPECT_EQ(appcast.releases[0].build, "12");
    EXPECT_EQ(appcast.releases[0].title, "Version 0.3");
    EXPECT_EQ(appcast.releases[0].releasePage, QUrl("https://quillbay.app/releases/0.3"));
    EXPECT_EQ(appcast.releases[1].version, "0.2.1");
    EXPECT_EQ(appcast.releases[1].build, "9");
    EXPECT_EQ(appcast.releases[1].releasePage, QUrl("https://quillbay.app/notes/0.2.1"));
}

TEST(AppcastReader, OffersTheNewestReleaseWhateverTheFeedOrder)
{
    const Appcast appcast = parseAppcast(
        feedOf("<item><update:shortVersionString>1.9</update:shortVersionString>"
               "<link>https://quillbay.app/1.9</link></item>"
               "<item><update:shortVersionString>1.10</update:shortVersionString>"
               "<update:version>3</update:version><link>https://quillbay.app/1.10-3</link></item>"
               "<item><update:shortVersionString>1.10</update:shortVersionString>"
               "<update:version>4</update:version><link>https://quillbay.app/1.10-4</link></item>"
               "<item><update:shortVersionString>1.2</update:shortVersionString>"
               "<link>https://quillbay.app/1.2</link></item>"));

    ASSERT_TRUE(appcast.isValid());
    const std::optional<AppcastRelease> newest = newestRelease(appcast.releases);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->releasePage, QUrl("https://quillbay.app/1.10-4"));
    EXPECT_FALSE(newestRelease({}));
}

TEST(AppcastReader, SkipsItemsThatCannotBeOfferedSafely)
{
    const Appcast appcast = parseAppcast(feedOf(
        // a release page over plain HTTP
        "<item><update:shortVersionString>9.0</update:shortVersionString>"
        "<link>http://quillbay.app/9.0</link></item>"
        // no release page at all: only a download
        "<item><update:shortVersionString>8.0</update:shortVersionString>"
        "<enclosure url=\"https://quillbay.app/dl/8.tar.gz\"/></item>"
        // a version that is not a number
        "<item><update:shortVersionString>7.0-beta</update:shortVersionString>"
        "<link>https://quillbay.app/7.0-beta</link></item>"
        // a version in the wrong namespace
        "<item><other:shortVersionString xmlns:other=\"urn:other\">6.0</other:shortVersionString>"
        "<link>https://quillbay.app/6.0</link></item>"
        "<item><update:shortVersionString>0.5</update:shortVersionString>"
        "<link>https://quillbay.app/0.5</link></item>"));

    ASSERT_TRUE(appcast.isValid());
    ASSERT_EQ(appcast.releases.size(), 1u);
    EXPECT_EQ(appcast.releases[0].version, "0.5");
}

TEST(AppcastReader, AFeedWithoutItemsListsNoRelease)
{
    const Appcast appcast = parseAppcast(feedOf(""));
    EXPECT_TRUE(appcast.isValid());
    EXPECT_TRUE(appcast.releases.empty());
}

TEST(AppcastReader, RefusesWhatIsNoFeed)
{
    const QByteArray texts[] = {
        "",
        "not xml at all",
        feedOf("<item><update:shortVersionString>1.0"),
        "<html><body><item>1.0</item></body></html>",
        feedOf("<item><update:shortVersionString>2.0</update:shortVersionString></item>"),
        feedOf("<item><link>https://quillbay.app/x</link></item>"),
        feedOf("") + "<rss/>",
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const Appcast appcast = parseAppcast(text);
        EXPECT_FALSE(appcast.isValid());
        EXPECT_TRUE(appcast.releases.empty());
    }
}
