#pragma once

// What a window shows, decided from the window's access state on every change.
enum class GatePage {
    Background, // the first-appearance steps have not run yet: the plain window canvas
    Onboarding, // no root-disk grant and the user has not skipped onboarding in this window
    MainLayout, // the sidebar and the detail area
};

// First match wins: not yet checked, then onboarding unless skipped or the root disk is granted.
// Granted folders play no part: the gate looks only at the root-disk grant.
GatePage accessGatePage(bool accessChecked, bool onboardingSkipped, bool hasRootDiskAccess);
