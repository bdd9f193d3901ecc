#include "ui/common/AnimatedCountUp.h"
#include "ui/common/Drawing.h"
#include "ui/common/Motion.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);

struct UnitCase
{
    std::int64_t bytes;
    CountUnit unit;
};

class CountUnits : public ::testing::TestWithParam<UnitCase>
{
};

TEST_P(CountUnits, DecimalPowersOfAThousand)
{
    EXPECT_EQ(countUnitFor(GetParam().bytes).unit, GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(Table, CountUnits,
    ::testing::Values(UnitCase { -5, CountUnit::Bytes }, UnitCase { 0, CountUnit::Bytes },
        UnitCase { 999, CountUnit::Bytes }, UnitCase { 1000, CountUnit::KB },
        UnitCase { 999'999, CountUnit::KB }, UnitCase { 1'000'000, CountUnit::MB },
        UnitCase { 1'000'000'000, CountUnit::GB }, UnitCase { 999'999'999'999, CountUnit::GB },
        UnitCase { 1'000'000'000'000, CountUnit::TB }));

TEST(CountUnit, TextsRoundTripExactly)
{
    for (CountUnit unit :
        { CountUnit::Bytes, CountUnit::KB, CountUnit::MB, CountUnit::GB, CountUnit::TB })
        EXPECT_EQ(countUnitFromText(countUnitText(unit)), unit);
    EXPECT_FALSE(countUnitFromText(QStringLiteral("gb")).has_value());
    EXPECT_FALSE(countUnitFromText(QStringLiteral("KiB")).has_value());
}

// Runs a whole count and returns the final text.
QString countTo(CountUpState &state, std::int64_t bytes)
{
    if (state.start(bytes)) {
        while (!state.step()) { }
    }
    return state.formattedValue(bytes, English);
}

struct EndCase
{
    std::int64_t bytes;
    const char *text;
};

class CountUpEnds : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(CountUpEnds, EndsOnTheTargetWithTwoDecimals)
{
    CountUpState state;
    EXPECT_EQ(countTo(state, GetParam().bytes).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, CountUpEnds,
    ::testing::Values(EndCase { 0, "0.00 bytes" }, EndCase { -40, "0.00 bytes" },
        EndCase { 999, "999.00 bytes" }, EndCase { 1000, "1.00 KB" },
        EndCase { 1'500'000'000, "1.50 GB" }, EndCase { 2'340'000'000'000, "2.34 TB" },
        EndCase { 1'234'500'000'000'000, "1,234.50 TB" }));

TEST(CountUpState, CountsInThirtyEaseOutStepsFromZero)
{
    CountUpState state;
    EXPECT_EQ(state.formattedValue(1'500'000'000, English), QStringLiteral("0.00 GB"));
    ASSERT_TRUE(state.start(1'500'000'000));
    EXPECT_EQ(state.formattedValue(1'500'000'000, English), QStringLiteral("0.00 GB"));
    int steps = 0;
    double previous = 0;
    bool done = false;
    while (!done) {
        done = state.step();
        ++steps;
        EXPECT_GE(state.displayedValue(), previous);
        previous = state.displayedValue();
        if (steps == 1) {
            EXPECT_NEAR(state.displayedValue(), 1.5 * (1 - std::pow(29.0 / 30, 3)), 1e-12);
        }
    }
    EXPECT_EQ(steps, CountUpState::StepCount);
    EXPECT_DOUBLE_EQ(state.displayedValue(), 1.5);
}

TEST(CountUpState, SameUnitContinuesOtherUnitRestarts)
{
    CountUpState state;
    countTo(state, 2'000'000'000);
    ASSERT_TRUE(state.start(3'000'000'000));
    state.step();
    EXPECT_GT(state.displayedValue(), 2.0); // continued from 2.00 GB

    CountUpState other;
    countTo(other, 800'000'000);
    ASSERT_TRUE(other.start(3'000'000'000));
    EXPECT_EQ(other.formattedValue(3'000'000'000, English), QStringLiteral("0.00 GB"));
    other.step();
    EXPECT_LT(other.displayedValue(), 1.0); // restarted from 0 in GB
}

TEST(CountUpState, DropToZeroShowsZero)
{
    CountUpState state;
    countTo(state, 5'000'000'000);
    EXPECT_FALSE(state.start(0));
    EXPECT_EQ(state.formattedValue(0, English), QStringLiteral("0.00 bytes"));
    EXPECT_FALSE(state.isCounting());
}

class CountUpWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(English);
        Motion::setEnabled(false);
    }
};

TEST_F(CountUpWidget, ShowsItsEndValuesIncludingADropToZero)
{
    AnimatedCountUp amount(5'000'000'000, uiFont(22, QFont::Bold), {}, 1.0);
    EXPECT_EQ(amount.formattedValue(), QStringLiteral("0.00 GB")); // not on screen yet
    amount.show();
    EXPECT_EQ(amount.formattedValue(), QStringLiteral("5.00 GB"));
    amount.setTargetBytes(999);
    EXPECT_EQ(amount.formattedValue(), QStringLiteral("999.00 bytes"));
    amount.setTargetBytes(5'000'000'000);
    amount.setTargetBytes(0);
    EXPECT_EQ(amount.formattedValue(), QStringLiteral("0.00 bytes"));
}

TEST_F(CountUpWidget, ADropToZeroStopsARunningCount)
{
    Motion::setEnabled(true);
    AnimatedCountUp amount(5'000'000'000, uiFont(22, QFont::Bold), {}, 1.0);
    amount.show();
    EXPECT_TRUE(amount.state().isCounting());
    amount.setTargetBytes(0);
    EXPECT_FALSE(amount.state().isCounting());
    EXPECT_EQ(amount.formattedValue(), QStringLiteral("0.00 bytes"));
}

TEST_F(CountUpWidget, WidthFollowsOnlyTheDigitCount)
{
    AnimatedCountUp amount(1'110'000'000, uiFont(22, QFont::Bold), {}, 1.0);
    amount.show();
    const int narrow = amount.sizeHint().width();
    amount.setTargetBytes(8'880'000'000);
    EXPECT_EQ(amount.sizeHint().width(), narrow);
}

} // namespace
