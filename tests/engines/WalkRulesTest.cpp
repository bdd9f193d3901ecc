#include "engines/WalkRules.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char *name;
    bool listed; // as a root's top-level entry
    bool enteredBelow; // as a folder below a walk's start
    bool enteredAsStart; // as a walk's own start
};

void PrintTo(const NameCase &value, std::ostream *out)
{
    *out << '"' << value.name << '"';
}

class WalkRulesFor : public ::testing::TestWithParam<NameCase>
{
};

} // namespace

// One table for both file walks: the large-file scan and the duplicate candidate walk call these
// and nothing else, so they cannot drift apart again.
TEST_P(WalkRulesFor, ListsAndEntersByOneRule)
{
    EXPECT_EQ(WalkRules::isListedAtTopLevel(GetParam().name), GetParam().listed);
    EXPECT_EQ(WalkRules::entersDirectory(GetParam().name, false), GetParam().enteredBelow);
    EXPECT_EQ(WalkRules::entersDirectory(GetParam().name, true), GetParam().enteredAsStart);
}

INSTANTIATE_TEST_SUITE_P(Names, WalkRulesFor,
    ::testing::Values(NameCase { "projects", true, true, true },
        NameCase { ".hidden", false, false, true }, NameCase { "node_modules", false, false, true },
        NameCase { "Node_Modules", false, false, true }, NameCase { "build", false, false, true },
        NameCase { "Library", false, false, true }, NameCase { "Foo.app", false, false, false },
        // Only ".app" is left out of a listing; every bundle suffix stops a walk.
        NameCase { "Foo.App", true, true, true }, NameCase { "Kit.framework", true, false, false },
        NameCase { "/home/ann/Kit.framework/", true, false, false }));

TEST(WalkRules, SkipsExtensionsInAnyCaseOfTheLastComponentOnly)
{
    EXPECT_TRUE(WalkRules::hasSkippedExtension("libfoo.so"));
    EXPECT_TRUE(WalkRules::hasSkippedExtension("Data.SQLite"));
    EXPECT_TRUE(WalkRules::hasSkippedExtension("/var/run/app.LOG"));
    EXPECT_FALSE(WalkRules::hasSkippedExtension(".log")); // a hidden name, not an extension
    EXPECT_FALSE(WalkRules::hasSkippedExtension("/data.db/movie")); // the folder's, not the file's
    EXPECT_FALSE(WalkRules::hasSkippedExtension("movie.mov"));
    EXPECT_EQ(WalkRules::lowercaseExtension("Archive.TAR"), "tar");
    EXPECT_EQ(WalkRules::lowercaseExtension(".profile"), "");
}
