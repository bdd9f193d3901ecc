#pragma once

#include "support/LogCapture.h"

#include "analysis/ContentHasher.h"
#include "support/TempTree.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

// Reads real files but counts every read, and fails the opens or reads of chosen paths: tests run
// as root, where permission bits do not make a file unreadable.
class CountingContentSource : public FileContentSource
{
public:
    std::set<std::string> failOpen;
    std::set<std::string> failRead;

    int open(const std::string &path) const override
    {
        if (failOpen.contains(path)) {
            errno = EACCES;
            return -1;
        }
        const int fd = FileContentSource::open(path);
        if (fd >= 0) {
            std::lock_guard lock(m_lock);
            m_openPaths[fd] = path;
            m_opened.push_back(path);
        }
        return fd;
    }
    ssize_t read(int fd, void *buffer, std::size_t length, off_t offset) const override
    {
        ++m_reads;
        {
            std::lock_guard lock(m_lock);
            if (failRead.contains(m_openPaths[fd])) {
                errno = EIO;
                return -1;
            }
        }
        return FileContentSource::read(fd, buffer, length, offset);
    }
    void close(int fd) const override
    {
        {
            std::lock_guard lock(m_lock);
            m_openPaths.erase(fd);
        }
        FileContentSource::close(fd);
    }

    int reads() const { return m_reads.load(); }
    std::vector<std::string> opened() const
    {
        std::lock_guard lock(m_lock);
        return m_opened;
    }
    void reset()
    {
        std::lock_guard lock(m_lock);
        m_reads = 0;
        m_opened.clear();
    }

private:
    mutable std::mutex m_lock;
    mutable std::map<int, std::string> m_openPaths;
    mutable std::vector<std::string> m_opened;
    mutable std::atomic<int> m_reads { 0 };
};

constexpr off_t MiB = 1024 * 1024;

// Reproducible bytes that differ everywhere, so any changed range changes a hash.
inline std::string randomBytes(std::size_t length, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (char &c : bytes)
        c = static_cast<char>(generator() & 0xff);
    return bytes;
}
