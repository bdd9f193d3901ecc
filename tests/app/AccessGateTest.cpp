#include "app/AccessGate.h"

#include <gtest/gtest.h>

namespace {

struct GateCase
{
    const char *name;
    bool accessChecked;
    bool onboardingSkipped;
    bool hasRootDiskAccess;
    GatePage page;
};

class AccessGate : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(AccessGate, ShowsThePageOfTheFirstMatchingRule)
{
    const GateCase &c = GetParam();
    EXPECT_EQ(accessGatePage(c.accessChecked, c.onboardingSkipped, c.hasRootDiskAccess), c.page);
}

INSTANTIATE_TEST_SUITE_P(States, AccessGate,
    ::testing::Values(GateCase { "NotCheckedNoAccess", false, false, false, GatePage::Background },
        GateCase { "NotCheckedWithAccess", false, false, true, GatePage::Background },
        GateCase { "NotCheckedSkipped", false, true, false, GatePage::Background },
        GateCase { "NotCheckedSkippedWithAccess", false, true, true, GatePage::Background },
        GateCase { "CheckedNoAccess", true, false, false, GatePage::Onboarding },
        GateCase { "CheckedWithAccess", true, false, true, GatePage::MainLayout },
        GateCase { "SkippedNoAccess", true, true, false, GatePage::MainLayout },
        GateCase { "SkippedWithAccess", true, true, true, GatePage::MainLayout }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
