#include "platform/Logging.h"

#include <gtest/gtest.h>

struct PrintableCase
{
    const char *name;
    std::string path;
    std::string shown;
};

class PrintablePath : public ::testing::TestWithParam<PrintableCase>
{
};

TEST_P(PrintablePath, ShowsEveryByteOfThePath)
{
    EXPECT_EQ(printablePath(GetParam().path), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Paths, PrintablePath,
    ::testing::Values(PrintableCase { "Plain", "/home/ann/.npm", "/home/ann/.npm" },
        PrintableCase { "Utf8StaysReadable", "/home/ann/caf\xc3\xa9", "/home/ann/caf\xc3\xa9" },
        PrintableCase { "NulDoesNotCutThePath", std::string("/a\0/b", 5), "/a\\x00/b" },
        PrintableCase { "ControlBytes", "/a\n\t\x7f", "/a\\x0a\\x09\\x7f" },
        PrintableCase { "InvalidUtf8", "/caf\xe9/\xff\xc3", "/caf\\xe9/\\xff\\xc3" },
        PrintableCase { "OverlongEncoding", "/\xc0\xaf", "/\\xc0\\xaf" },
        PrintableCase { "BackslashIsEscapedToo", "/a\\x00", "/a\\x5cx00" }),
    [](const auto &info) { return std::string(info.param.name); });
