/*
 * Checks the lookup from cache item names to their description texts. A parameterized suite runs
 * one lookup per case, including a lowercase key and an unknown name, both of which must give
 * empty text. A second test walks every category's fixed targets, built for a temporary home, and
 * requires each target name and the four container data kinds to have a description.
 */
#include "engines/CacheItemDescriptions.h"
#include "model/PathConstants.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

// One lookup case: name becomes the test's suffix through the generator at the end of the
// instantiation, itemName is the key passed in, and text is the expected result, empty where no
// entry should match.
struct DescriptionCase
{
    const char *name;
    const char *itemName;
    const char *text;
};

class CacheItemDescription : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(CacheItemDescription, GivesTheTextForAnItemName)
{
    EXPECT_EQ(cacheItemDescription(GetParam().itemName).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Names, CacheItemDescription,
    ::testing::Values(DescriptionCase { "ExactKey", "DerivedData",
                          "Build artifacts from Xcode projects. Safe to delete anytime." },
        DescriptionCase { "KeysAreCaseSensitive", "deriveddata", "" },
        DescriptionCase { "AndroidStudioCaches", "Android Studio caches (AndroidStudio2024.1)",
            "Android Studio IDE caches. Rebuilt on next launch." },
        DescriptionCase { "AndroidStudioLogs", "Android Studio logs (AndroidStudio2024.1)",
            "Android Studio log files. Safe to delete." },
        DescriptionCase {
            "ContainerData", "Build Cache", "Docker build layer cache. Rebuilt on next build." },
        // The location is the display server's log folder: the text says what it holds here.
        DescriptionCase { "SystemLogs", "System logs",
            "Logs of the X display server from past sessions. Safe to delete." },
        DescriptionCase { "Unknown", "Something else", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CacheItemDescriptions, CoverEveryFixedTargetAndTheContainerData)
{
    TempTree home;
    std::size_t fixedTargets = 0;
    // Each target is counted, so a name shared by two categories adds two to fixedTargets.
    for (const CategoryDefinition &category : PathConstants::allCategories(home.root())) {
        for (const ScanTarget &target : category.targets) {
            ++fixedTargets;
            EXPECT_TRUE(cacheItemDescriptions().contains(target.name)) << target.name;
        }
    }
    EXPECT_EQ(fixedTargets, 45u); // the 54 fixed targets but the nine without a Linux location
    for (const char *kind : { "Images", "Containers", "Volumes", "Build Cache" })
        EXPECT_TRUE(cacheItemDescriptions().contains(kind)) << kind;
    // The exact size pins the table, so a key that is added or dropped fails here even while every
    // coverage check above still passes.
    EXPECT_EQ(cacheItemDescriptions().size(), 58u);
}
