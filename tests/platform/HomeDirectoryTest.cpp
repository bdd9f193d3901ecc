#include "platform/HomeDirectory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <thread>

TEST(HomeDirectory, OverridesNestAndRestoreOnEveryThread)
{
    const std::string real = HomeDirectory::path();
    {
        ScopedHomeOverride outer("/tmp/fake-home");
        EXPECT_EQ(HomeDirectory::path(), "/tmp/fake-home");
        {
            ScopedHomeOverride inner("/tmp/other-home");
            std::string seenByWorker;
            std::thread([&] { seenByWorker = HomeDirectory::path(); }).join();
            EXPECT_EQ(seenByWorker, "/tmp/other-home");
        }
        EXPECT_EQ(HomeDirectory::path(), "/tmp/fake-home");
    }
    EXPECT_EQ(HomeDirectory::path(), real);
}

struct ResolveCase
{
    const char *name;
    const char *passwordHome; // nullptr: no password-database entry
    std::string environmentHome;
    std::string resolved;

    // Names the case in ctest's listing instead of dumping its bytes.
    friend void PrintTo(const ResolveCase &c, std::ostream *out) { *out << c.name; }
};

class HomeResolution : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(HomeResolution, PrefersThePasswordDatabase)
{
    EXPECT_EQ(HomeDirectory::resolve(GetParam().passwordHome, GetParam().environmentHome),
        GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(Sources, HomeResolution,
    ::testing::Values(
        ResolveCase { "PasswordEntryWins", "/home/ann", "/somewhere/else", "/home/ann" },
        ResolveCase { "PasswordEntryLosesOneTrailingSlash", "/home/ann//", "/x", "/home/ann/" },
        ResolveCase { "PasswordEntryRootBecomesEmpty", "/", "/x", "" },
        ResolveCase { "NoEntryFallsBackToEnvironment", nullptr, "/home/bob/", "/home/bob" },
        ResolveCase { "EmptyPasswordFieldFallsBackToEnvironment", "", "/home/bob", "/home/bob" },
        ResolveCase { "EnvironmentHomeKeptWhole", nullptr, "/home/ann/Library/Containers/app",
            "/home/ann/Library/Containers/app" }),
    [](const auto &info) { return std::string(info.param.name); });
