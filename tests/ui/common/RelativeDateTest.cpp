#include "ui/common/RelativeDate.h"

#include <gtest/gtest.h>

namespace {

struct RelativeCase
{
    const char *label;
    qint64 secondsBefore; // negative: in the future
    const char *expected;
};

class RelativeDates : public ::testing::TestWithParam<RelativeCase>
{
};

const QDateTime Now(QDate(2026, 3, 15), QTime(12, 0), Qt::UTC);

TEST_P(RelativeDates, UseTheLargestWholeUnit)
{
    const RelativeCase &c = GetParam();
    EXPECT_EQ(formatRelativeDate(Now.addSecs(-c.secondsBefore), Now).toStdString(), c.expected);
}

constexpr qint64 Day = 86400;

INSTANTIATE_TEST_SUITE_P(Table, RelativeDates,
    ::testing::Values(RelativeCase { "Now", 0, "0 sec. ago" },
        RelativeCase { "Seconds", 45, "45 sec. ago" },
        RelativeCase { "OneMinute", 60, "1 min. ago" },
        RelativeCase { "Minutes", 59 * 60 + 59, "59 min. ago" },
        RelativeCase { "Hours", 3 * 3600 + 10, "3 hr. ago" },
        RelativeCase { "OneDay", Day, "1 day ago" },
        RelativeCase { "TwoDays", 2 * Day + 5, "2 days ago" },
        RelativeCase { "SixDays", 6 * Day, "6 days ago" },
        RelativeCase { "OneWeek", 7 * Day, "1 wk. ago" },
        RelativeCase { "ThreeWeeks", 25 * Day, "3 wk. ago" },
        RelativeCase { "OneMonth", 28 * Day, "1 mo. ago" }, // 15 Feb to 15 Mar
        RelativeCase { "Months", 120 * Day, "4 mo. ago" },
        RelativeCase { "OneYear", 365 * Day, "1 yr. ago" },
        RelativeCase { "Years", 3 * 366 * Day, "3 yr. ago" },
        RelativeCase { "FutureSeconds", -5, "in 5 sec." },
        RelativeCase { "FutureDays", -2 * Day, "in 2 days" }),
    [](const auto &info) { return std::string(info.param.label); });

TEST(RelativeDate, MissingDateShowsNothing)
{
    EXPECT_TRUE(formatRelativeDate(QDateTime(), Now).isEmpty());
}

} // namespace
