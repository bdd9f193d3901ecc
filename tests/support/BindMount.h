#pragma once

#include <string>

// A bind mount of `source` at `target` (an existing folder) for the life of the object, unmounted
// (detached) when it goes. Mounting needs root; error() says why it did not happen, so a test can
// skip with a clear message. Declare it after the TempTree holding both folders: the tree's
// removal must never walk into a mounted copy.
class BindMount
{
public:
    BindMount(const std::string &source, const std::string &target);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

private:
    std::string m_target;
    bool m_mounted = false;
    std::string m_error;
};
