#include "app/AccessGate.h"

GatePage accessGatePage(bool accessChecked, bool onboardingSkipped, bool hasRootDiskAccess)
{
    if (!accessChecked)
        return GatePage::Background;
    if (!onboardingSkipped && !hasRootDiskAccess)
        return GatePage::Onboarding;
    return GatePage::MainLayout;
}
