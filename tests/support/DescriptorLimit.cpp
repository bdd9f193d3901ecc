#include "support/DescriptorLimit.h"

#include <dirent.h>

DescriptorLimit::DescriptorLimit(rlim_t limit)
{
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    struct rlimit lowered = m_saved;
    lowered.rlim_cur = limit;
    m_applied = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

DescriptorLimit::~DescriptorLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &m_saved);
}

int DescriptorLimit::openCount()
{
    int count = 0;
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (const dirent *item = ::readdir(fds))
            count += item->d_name[0] != '.' ? 1 : 0;
        ::closedir(fds);
        --count; // the listing's own
    }
    return count;
}
