#pragma once

#include <QProcess>

#include <chrono>
#include <string>

// A FUSE file system whose reads never return (the hung-fuse program of the tests), mounted on an
// existing empty folder while the fixture lives: "stuck" is a folder whose listing never comes,
// "file.bin" a file whose reads never come. Ending the fixture kills the file system's process,
// which fails every call still hung in it, and detaches the mount. Mounting needs /dev/fuse and
// root; isMounted() says whether it worked and error() why not, for GTEST_SKIP. Declare it after
// whatever may be stuck in it, so it goes first.
class HungFuse
{
public:
    // `program`: the hung-fuse executable; empty when the build had no libfuse3.
    HungFuse(const std::string &program, const std::string &folder);
    ~HungFuse();
    HungFuse(const HungFuse &) = delete;
    HungFuse &operator=(const HungFuse &) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

    // Waits until a call has hung in the file system, at most `limit`; true when one has.
    bool waitForHungCall(std::chrono::milliseconds limit);

private:
    std::string m_folder;
    std::string m_error;
    QProcess m_daemon;
    bool m_mounted = false;
};
