#include "ui/tools/ToolTexts.h"
#include "ui/common/Palette.h"
#include "ui/tools/ToolSection.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct IconCase
{
    const char *fileName;
    const char *symbol;
    friend void PrintTo(const IconCase &c, std::ostream *out) { *out << c.fileName; }
};

class LargeFileIcon : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(LargeFileIcon, FollowsTheLastExtensionInAnyCase)
{
    const QString name = QString::fromUtf8(GetParam().fileName);
    EXPECT_EQ(largeFileIconName(lowerExtension(name)), QString::fromLatin1(GetParam().symbol));
}

INSTANTIATE_TEST_SUITE_P(Table, LargeFileIcon,
    ::testing::Values(IconCase { "archive.tar.gz", "doc.zipper" },
        IconCase { "backup.ZIP", "doc.zipper" }, IconCase { "x.7z", "doc.zipper" },
        IconCase { "debian.iso", "opticaldiscdrive.fill" },
        IconCase { "disk.img", "opticaldiscdrive.fill" }, IconCase { "Movie.MOV", "film.fill" },
        IconCase { "clip.mkv", "film.fill" }, IconCase { "song.flac", "music.note" },
        IconCase { "photo.JPeG", "photo.fill" }, IconCase { "scan.tiff", "photo.fill" },
        IconCase { "contract.pdf", "doc.richtext.fill" }, IconCase { "Tool.app", "app.fill" },
        IconCase { "README", "doc.fill" }, IconCase { ".bashrc", "doc.fill" },
        IconCase { "trailing.", "doc.fill" }, IconCase { "data.bin", "doc.fill" },
        IconCase { "photo.png.part", "doc.fill" }));

struct FolderColourCase
{
    const char *name;
    QList<QColor> colors;
    friend void PrintTo(const FolderColourCase &c, std::ostream *out)
    {
        *out << '"' << c.name << '"';
    }
};

class FolderColours : public ::testing::TestWithParam<FolderColourCase>
{
};

TEST_P(FolderColours, MatchTheExactNameOnly)
{
    EXPECT_EQ(folderGradientColors(QString::fromUtf8(GetParam().name)), GetParam().colors);
}

const QList<QColor> Grey { whiteAt(0.3), whiteAt(0.5) };

INSTANTIATE_TEST_SUITE_P(Table, FolderColours,
    ::testing::Values(FolderColourCase { "node_modules",
                          { Palette::accentGreen(), systemColor(SystemColor::Mint) } },
        FolderColourCase { "target", { systemColor(SystemColor::Orange), Palette::accentRed() } },
        FolderColourCase {
            "build", { QColor::fromRgbF(0.20f, 0.78f, 0.65f), systemColor(SystemColor::Teal) } },
        FolderColourCase { "dist", { Palette::accentBlue(), systemColor(SystemColor::Cyan) } },
        FolderColourCase { ".next", { systemColor(SystemColor::Indigo), projectPurple() } },
        FolderColourCase { ".cache", { whiteAt(0.4), Palette::accentBlue() } },
        FolderColourCase { "Build", Grey }, FolderColourCase { "node_modules ", Grey },
        FolderColourCase { "vendor", Grey }, FolderColourCase { "", Grey }));

struct CountCase
{
    std::int64_t count;
    const char *largeFiles;
    const char *nodeModules;
    const char *projects;
    const char *capsule;
    friend void PrintTo(const CountCase &c, std::ostream *out) { *out << c.count; }
};

class HeaderCounts : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(HeaderCounts, TakeTheSingularForOneOnly)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(largeFilesHeaderCounts(c.count, 100), QString::fromUtf8(c.largeFiles));
    EXPECT_EQ(nodeModulesHeaderCounts(c.count), QString::fromUtf8(c.nodeModules));
    EXPECT_EQ(projectHeaderCounts(c.count, c.count), QString::fromUtf8(c.projects));
    const ToolSectionLook &projects = toolSectionLook(ToolSection::ProjectScanner);
    EXPECT_EQ(foundCapsuleText(projects.foundFormat, projects.foundFormatForOne, c.count),
        QString::fromUtf8(c.capsule));
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderCounts,
    ::testing::Values(CountCase { 0, "0 files found (\u2265 100 MB)", "0 projects found",
                          "0 projects, 0 folders", "Found 0 garbage folders" },
        CountCase { 1, "1 file found (\u2265 100 MB)", "1 project found", "1 project, 1 folder",
            "Found 1 garbage folder" },
        CountCase { 2, "2 files found (\u2265 100 MB)", "2 projects found", "2 projects, 2 folders",
            "Found 2 garbage folders" },
        CountCase { 12345, "12345 files found (\u2265 100 MB)", "12345 projects found",
            "12345 projects, 12345 folders", "Found 12345 garbage folders" }));

TEST(ToolTexts, CardCountTakesTheSingularForOneOnly)
{
    EXPECT_EQ(folderCountText(1), QStringLiteral("1 folder"));
    EXPECT_EQ(folderCountText(2), QStringLiteral("2 folders"));
    EXPECT_EQ(folderCountText(1000), QStringLiteral("1000 folders"));
}

TEST(ToolTexts, MinimumSizeIsWrittenWithoutConversionOrGrouping)
{
    EXPECT_EQ(largeFilesWelcomeSubtitle(1024),
        QStringLiteral("Find files larger than 1024 MB taking up disk space. Configure the minimum "
                       "size in Settings."));
    EXPECT_EQ(largeFilesCleanMessage(100),
        QStringLiteral(
            "No files over 100 MB were found. You can lower the threshold in Settings."));
    EXPECT_EQ(foundCapsuleText(
                  QStringLiteral("Found %1 so far"), QStringLiteral("Found %1 so far"), 12345),
        QStringLiteral("Found 12345 so far"));
}

struct CountLineCase
{
    std::int64_t shown;
    std::int64_t found;
    std::optional<const char *> line;
};

class HiddenCountLine : public ::testing::TestWithParam<CountLineCase>
{
};

TEST_P(HiddenCountLine, AppearsOnlyWhenSomethingIsHidden)
{
    const auto line = hiddenCountLine(GetParam().shown, GetParam().found);
    ASSERT_EQ(line.has_value(), GetParam().line.has_value());
    if (line) {
        EXPECT_EQ(*line, QString::fromUtf8(*GetParam().line));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HiddenCountLine,
    ::testing::Values(CountLineCase { 7, 7, std::nullopt }, CountLineCase { 0, 0, std::nullopt },
        CountLineCase { 4, 7, "4 of 7 shown (3 hidden)" },
        CountLineCase { 0, 2, "0 of 2 shown (2 hidden)" }));

struct SelectedLineCase
{
    const char *name;
    std::int64_t selected;
    std::int64_t amount;
    std::optional<const char *> line;
    friend void PrintTo(const SelectedLineCase &c, std::ostream *out) { *out << c.name; }
};

class SelectedLine : public ::testing::TestWithParam<SelectedLineCase>
{
};

TEST_P(SelectedLine, ShowsOnlyAPartOfTheAmount)
{
    const auto line = selectedLine(GetParam().selected, GetParam().amount);
    ASSERT_EQ(line.has_value(), GetParam().line.has_value());
    if (line) {
        EXPECT_EQ(*line, QString::fromUtf8(*GetParam().line));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SelectedLine,
    ::testing::Values(SelectedLineCase { "None", 0, 5'000'000, std::nullopt },
        SelectedLineCase { "Some", 1'200'000, 5'000'000, "Selected: 1.2 MB" },
        SelectedLineCase { "All", 5'000'000, 5'000'000, std::nullopt },
        SelectedLineCase { "ZeroByteOnly", 0, 5'000'000, std::nullopt }));

// Large files: any tick shows the line, Zero KB included, and ticked names whose data other names
// keep are explained.
struct LargeFilesLineCase
{
    const char *name;
    std::int64_t selected;
    bool hasSelection;
    std::int64_t amount;
    int tickedNamesKept;
    std::optional<const char *> line;
    friend void PrintTo(const LargeFilesLineCase &c, std::ostream *out) { *out << c.name; }
};

class LargeFilesSelectedLine : public ::testing::TestWithParam<LargeFilesLineCase>
{
};

TEST_P(LargeFilesSelectedLine, ShowsWhatTheTicksFree)
{
    const LargeFilesLineCase &c = GetParam();
    const auto line
        = largeFilesSelectedLine(c.selected, c.hasSelection, c.amount, c.tickedNamesKept);
    ASSERT_EQ(line.has_value(), c.line.has_value());
    if (line) {
        EXPECT_EQ(*line, QString::fromUtf8(*c.line));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LargeFilesSelectedLine,
    ::testing::Values(LargeFilesLineCase { "NothingTicked", 0, false, 5'000'000, 0, std::nullopt },
        LargeFilesLineCase { "Some", 1'200'000, true, 5'000'000, 0, "Selected: 1.2 MB" },
        LargeFilesLineCase { "Everything", 5'000'000, true, 5'000'000, 0, std::nullopt },
        LargeFilesLineCase { "ANameWhoseDataAnotherKeeps", 0, true, 5'000'000, 1,
            "Selected: Zero KB \u00b7 other names keep the data" },
        LargeFilesLineCase { "ZeroByteFile", 0, true, 5'000'000, 0, "Selected: Zero KB" },
        LargeFilesLineCase { "TheWholeAmountWithAKeptName", 5'000'000, true, 5'000'000, 2,
            "Selected: 5 MB \u00b7 other names keep the data" }));

TEST(ToolTexts, TotalLineUsesTheSharedByteFormat)
{
    EXPECT_EQ(totalLine(1'660'000'000), QStringLiteral("Total: 1.66 GB"));
    EXPECT_EQ(totalLine(0), QStringLiteral("Total: Zero KB"));
}

TEST(ToolTexts, OffenderTextsJoinNameAndFolder)
{
    EXPECT_EQ(offenderTitle(QStringLiteral("web"), QStringLiteral("node_modules")),
        QStringLiteral("web/node_modules"));
    EXPECT_EQ(offenderRank(1), QStringLiteral("#1"));
}

// The section table: every value that differs between the three routers and results screens.
TEST(ToolSectionTable, HoldsEachSectionsTexts)
{
    const ToolSectionLook &nm = toolSectionLook(ToolSection::NodeModules);
    const ToolSectionLook &pr = toolSectionLook(ToolSection::ProjectScanner);
    const ToolSectionLook &lf = toolSectionLook(ToolSection::LargeFiles);
    EXPECT_EQ(nm.colors,
        (QList<QColor> { systemColor(SystemColor::Orange), systemColor(SystemColor::Yellow) }));
    EXPECT_EQ(pr.colors, (QList<QColor> { projectPurple(), systemColor(SystemColor::Pink) }));
    EXPECT_EQ(lf.colors,
        (QList<QColor> { systemColor(SystemColor::Red), systemColor(SystemColor::Orange) }));
    EXPECT_EQ(nm.welcomeButton, QStringLiteral("Find node_modules"));
    EXPECT_EQ(pr.welcomeButton, QStringLiteral("Scan Projects"));
    EXPECT_EQ(lf.welcomeButton, QStringLiteral("Find Large Files"));
    EXPECT_EQ(nm.welcomeSymbol, QStringLiteral("folder.fill.badge.questionmark"));
    EXPECT_EQ(pr.welcomeSymbol, QStringLiteral("folder.badge.gearshape"));
    EXPECT_EQ(lf.welcomeSymbol, QStringLiteral("doc.fill"));
    EXPECT_EQ(nm.scanningTitle, QStringLiteral("Searching for node_modules"));
    EXPECT_EQ(pr.scanningTitle, QStringLiteral("Scanning your projects"));
    EXPECT_EQ(lf.scanningTitle, QStringLiteral("Searching for Large Files"));
    EXPECT_FALSE(nm.showsRingProgress);
    EXPECT_FALSE(pr.showsRingProgress);
    EXPECT_TRUE(lf.showsRingProgress);
    EXPECT_EQ(nm.ringSymbol, QStringLiteral("folder.badge.gearshape"));
    EXPECT_TRUE(lf.ringSymbol.isEmpty());
    EXPECT_EQ(pr.foundFormat, QStringLiteral("Found %1 garbage folders"));
    EXPECT_EQ(pr.capsuleColor, projectPurple());
    EXPECT_EQ(lf.capsuleSymbol, QStringLiteral("doc.fill"));
    EXPECT_EQ(pr.headerTitle, QStringLiteral("Project Garbage"));
    EXPECT_EQ(lf.amountLabel, QStringLiteral("Total size"));
    EXPECT_EQ(nm.amountLabel, QStringLiteral("You can free"));
    EXPECT_EQ(pr.deleteTitle, QStringLiteral("Clean Selected"));
    EXPECT_EQ(nm.deleteTitle, QStringLiteral("Delete Selected"));
    EXPECT_EQ(pr.cleanTitle, QStringLiteral("Your projects are clean!"));
    EXPECT_EQ(nm.stoppedMessage, QStringLiteral("Run a full scan to find node_modules folders."));
}

} // namespace
