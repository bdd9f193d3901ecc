#include "platform/HomePath.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

struct AbbreviateCase
{
    const char *name;
    std::string path;
    std::string home;
    QString shown;

    // Names the case in ctest's listing instead of dumping its bytes.
    friend void PrintTo(const AbbreviateCase &c, std::ostream *out) { *out << c.name; }
};

class HomeAbbreviation : public ::testing::TestWithParam<AbbreviateCase>
{
};

TEST_P(HomeAbbreviation, ReplacesHomeOnlyAtAPathBoundary)
{
    EXPECT_EQ(abbreviateHome(GetParam().path, GetParam().home), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Paths, HomeAbbreviation,
    ::testing::Values(AbbreviateCase { "HomeItself", "/home/ann", "/home/ann", "~" },
        AbbreviateCase { "InsideHome", "/home/ann/.npm", "/home/ann", "~/.npm" },
        AbbreviateCase { "SiblingSharingThePrefix", "/home/anna/x", "/home/ann", "/home/anna/x" },
        AbbreviateCase { "OutsideHome", "/var/cache", "/home/ann", "/var/cache" },
        AbbreviateCase { "HomeWithTrailingSlash", "/home/ann/src", "/home/ann/", "~/src" },
        AbbreviateCase { "PathWithTrailingSlash", "/home/ann/", "/home/ann", "~/" },
        AbbreviateCase { "HomeIsRoot", "/etc/hosts", "/", "/etc/hosts" },
        AbbreviateCase { "EmptyHome", "/etc/hosts", "", "/etc/hosts" },
        AbbreviateCase { "RelativePathNotShortened", "home/ann/x", "/home/ann", "home/ann/x" },
        // Invalid UTF-8 decodes to U+FFFD for display; the comparison still uses the raw bytes.
        AbbreviateCase { "NonUtf8NameInsideHome", "/home/ann/caf\xe9", "/home/ann",
            QStringLiteral("~/caf\uFFFD") },
        AbbreviateCase { "NonUtf8HomeMatchesItsOwnBytes", "/home/\xe9/x", "/home/\xe9", "~/x" },
        AbbreviateCase { "NonUtf8HomeDoesNotMatchOtherBytes", "/home/\xe8/x", "/home/\xe9",
            QStringLiteral("/home/\uFFFD/x") }),
    [](const auto &info) { return std::string(info.param.name); });
