#include "platform/ByteCountFormatter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>

struct ByteCountCase
{
    const char *name;
    std::int64_t bytes;
    const char *text;

    // Names the case in ctest's listing instead of dumping its bytes.
    friend void PrintTo(const ByteCountCase &c, std::ostream *out) { *out << c.name; }
};

class ByteCountFormatting : public ::testing::TestWithParam<ByteCountCase>
{
};

TEST_P(ByteCountFormatting, ShowsTheExpectedText)
{
    EXPECT_EQ(formatByteCount(GetParam().bytes).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Amounts, ByteCountFormatting,
    ::testing::Values(ByteCountCase { "Zero", 0, "Zero KB" },
        ByteCountCase { "OneByte", 1, "1 byte" },
        ByteCountCase { "LargestInBytes", 999, "999 bytes" },
        ByteCountCase { "OneKilobyte", 1000, "1 KB" },
        ByteCountCase { "KilobytesRoundDown", 1499, "1 KB" },
        ByteCountCase { "KilobytesRoundHalfUp", 1500, "2 KB" },
        ByteCountCase { "KilobytesRoundingIntoMegabytes", 999'999, "1 MB" },
        ByteCountCase { "OneAndAHalfMegabytes", 1'500'000, "1.5 MB" },
        ByteCountCase { "MegabytesOneDecimal", 123'456'789, "123.5 MB" },
        ByteCountCase { "WholeMegabytesDropZero", 7'000'000, "7 MB" },
        ByteCountCase { "GigabytesTwoDecimals", 1'234'567'890, "1.23 GB" },
        ByteCountCase { "GigabytesTrailingZeroDropped", 12'500'000'000, "12.5 GB" },
        ByteCountCase { "MegabytesRoundingIntoGigabytes", 999'960'000, "1 GB" },
        ByteCountCase { "Terabytes", 2'345'678'901'234, "2.35 TB" },
        ByteCountCase { "PetabyteScaleStaysInTerabytes", 1'500'000'000'000'000, "1,500 TB" },
        ByteCountCase {
            "LargestAmount", std::numeric_limits<std::int64_t>::max(), "9,223,372.04 TB" },
        ByteCountCase { "NegativeOneByte", -1, "-1 byte" },
        ByteCountCase { "NegativeMegabytes", -1'500'000, "-1.5 MB" },
        ByteCountCase {
            "MostNegativeAmount", std::numeric_limits<std::int64_t>::min(), "-9,223,372.04 TB" }),
    [](const auto &info) { return std::string(info.param.name); });
