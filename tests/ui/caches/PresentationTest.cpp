#include "ui/caches/CachesPresentation.h"

#include <gtest/gtest.h>

namespace {

using namespace CachesPresentation;

struct LabelCase
{
    const char *name;
    const char *expected;
};

class ShortLabel : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(ShortLabel, NamesTheCategoryUnderItsBar)
{
    EXPECT_EQ(
        shortLabel(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Names, ShortLabel,
    ::testing::Values(LabelCase { "Xcode", "Xcode" }, LabelCase { "Docker", "Docker" },
        LabelCase { "Node.js", "Node" }, LabelCase { "Android", "Gradle" },
        LabelCase { "Android Studio", "Gradle" }, LabelCase { "Gradle caches", "Gradle" },
        LabelCase { "Flutter", "Flutter" }, LabelCase { "Go", "Go" }, LabelCase { "GO", "Go" },
        LabelCase { "Google Cloud", "Google" }, LabelCase { "Mongo", "Mongo" },
        LabelCase { "Ruby", "Ruby" }, LabelCase { "Maven", "Maven" },
        LabelCase { "Python", "Python" }, LabelCase { "Rust", "Rust" },
        LabelCase { "Homebrew", "Brew" }, LabelCase { "Colima", "Colima" },
        LabelCase { "IDE Caches", "IDE" }, LabelCase { "General", "General" },
        LabelCase { "Applications", "Applic" }, LabelCase { "Tmp", "Tmp" }, LabelCase { "", "" },
        LabelCase { "Déjà vu", "Déjà v" }, LabelCase { "ab😀cdefg", "ab😀cd" },
        LabelCase { "abcde😀fg", "abcde😀" }),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

struct PathCase
{
    const char *path;
    const char *home;
    const char *shown;
};

class ShownPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(ShownPath, ShortensTheHomeOnlyAtAPathBoundary)
{
    EXPECT_EQ(shownPath(GetParam().path, GetParam().home), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Paths, ShownPath,
    ::testing::Values(PathCase { "/home/ann/.cache/pip", "/home/ann", "~/.cache/pip" },
        PathCase { "/home/ann", "/home/ann", "~" },
        PathCase { "/home/anna/x", "/home/ann", "/home/anna/x" },
        PathCase { "/opt/go", "/home/ann", "/opt/go" },
        // Container data: what the row's cleaning removes, not the kind's internal name.
        PathCase { "docker:images", "/home/ann", "Images no container uses" },
        PathCase { "docker:containers", "/home/ann", "Stopped containers" },
        PathCase { "docker:volumes", "/", "Volumes no container uses, with their data" },
        PathCase { "docker:buildcache", "/home/ann", "The whole build cache" },
        PathCase { "docker:unknown", "/home/ann", "docker:unknown" },
        PathCase { "/home/ann/x", "/home/ann/", "~/x" }),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(CachesTexts, ItemCountsAndTheCleanupEstimate)
{
    EXPECT_EQ(itemCountText(0), "0 items");
    EXPECT_EQ(itemCountText(1), "1 item");
    EXPECT_EQ(itemCountText(12), "12 items");
    EXPECT_EQ(cleanupEstimateSeconds(1), 3);
    EXPECT_EQ(cleanupEstimateSeconds(2), 6);
    EXPECT_EQ(cleanupEstimateSeconds(10), 30);
}

} // namespace
