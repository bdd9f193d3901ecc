#include "model/VisitedFolders.h"

bool VisitedFolders::claim(dev_t device, ino_t inode)
{
    const Key key { static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode) };
    std::lock_guard lock(m_lock);
    return m_seen.insert(key).second;
}
