#pragma once

#include <string>

// Mounting needs root. A test that mounts (a bind mount, a tiny tmpfs) starts with
// RUN_WHERE_MOUNTING_IS_ALLOWED(): as root it carries on; as an ordinary user it runs again, on
// its own, in a child test process that is root of a new user and mount namespace (what
// `unshare -Urm` makes), where those mounts are allowed and seen by no one else, and reports
// that run's outcome as its own. Where the kernel refuses user namespaces the test is skipped.
// Inside the namespace only the caller's own user and group exist: files of other users show as
// nobody, and changing to another user fails.
struct MountNamespaceRun
{
    bool ranInChild = false; // the child's outcome is already this test's: return
    std::string skipReason; // not empty: skip the test with it
};

MountNamespaceRun runInMountNamespaceUnlessRoot();

#define RUN_WHERE_MOUNTING_IS_ALLOWED()                                                            \
    do {                                                                                           \
        const MountNamespaceRun namespaceRun = runInMountNamespaceUnlessRoot();                    \
        if (!namespaceRun.skipReason.empty())                                                      \
            GTEST_SKIP() << namespaceRun.skipReason;                                               \
        if (namespaceRun.ranInChild)                                                               \
            return;                                                                                \
    } while (false)
