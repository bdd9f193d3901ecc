#include "model/PathConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The catalogue rows whose deletion removes what the user installed or made. Everything else the
// catalogue lists is a cache its tool fills again by itself.
const std::set<std::string> &removesInstalledOrMade()
{
    static const std::set<std::string> names { "Colima data", "Lima VMs", "AVD emulators",
        "Pub cache", "Poetry cache", "Gem cache", "rbenv versions", "RVM rubies", "RVM gems",
        "Rustup toolchains", "Virtualenvs", "Conda envs", "Miniconda envs", "Anaconda envs",
        "pyenv versions", "pipx venvs", "VSCode extensions", "Cursor workspace storage",
        "Cursor extensions" };
    return names;
}

TEST(NonCacheContent, EveryCatalogueRowIsEitherACacheOrSaysWhatGoes)
{
    std::set<std::string> seen;
    for (const CategoryDefinition &category : PathConstants::allCategories("/home/ann")) {
        for (const ScanTarget &target : category.targets) {
            const auto content = PathConstants::nonCacheContent(target.name, target.path);
            const bool expected = removesInstalledOrMade().count(target.name) > 0;
            EXPECT_EQ(content.has_value(), expected) << target.name;
            if (!content)
                continue;
            seen.insert(target.name);
            EXPECT_EQ(content->shownName, target.name);
            // A sentence's end, after "name: ".
            EXPECT_FALSE(content->whatGoes.empty()) << target.name;
            EXPECT_TRUE(content->whatGoes.ends_with('.')) << target.name;
        }
    }
    // A renamed row would otherwise lose its warning without a word.
    EXPECT_EQ(seen, removesInstalledOrMade());
}

TEST(NonCacheContent, ContainerDataIsKnownByItsPseudoPath)
{
    const auto volumes = PathConstants::nonCacheContent("Volumes", "docker:volumes");
    ASSERT_TRUE(volumes.has_value());
    EXPECT_EQ(volumes->shownName, "Docker Volumes");
    EXPECT_NE(volumes->whatGoes.find("data"), std::string_view::npos);
    for (const char *kind : { "docker:images", "docker:containers", "docker:buildcache" })
        EXPECT_FALSE(PathConstants::nonCacheContent("Volumes", kind).has_value()) << kind;
    // A folder that only shares a row's name is looked up by that name, never as container data.
    EXPECT_FALSE(PathConstants::nonCacheContent("Volumes", "/home/ann/Volumes").has_value());
}

} // namespace
