#pragma once

#include <sys/resource.h>

// Lowers the process's soft limit of open descriptors while it lives and puts it back after.
// The limit is the process's own, so tests using it run alone in their process (as CTest runs
// every test).
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

    bool applied() const { return m_applied; }

    // The descriptors the process holds open now.
    static int openCount();

private:
    struct rlimit m_saved = {};
    bool m_applied = false;
};
