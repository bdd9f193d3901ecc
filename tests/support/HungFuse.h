#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// A FUSE file system whose reads never return (the hung-fuse program of the tests), mounted on an
// existing empty folder while the fixture lives: "stuck" is a folder whose listing and lookups
// never come, "file.bin" a file whose reads never come. Ending the fixture kills the file system's
// process, which fails every call still hung in it, and detaches the mount. Mounting needs
// /dev/fuse and root; isMounted() says whether it worked and error() why not, for GTEST_SKIP.
// Declare it after whatever may be stuck in it, so it goes first.
//
// A test process that dies leaves nothing behind: the file system's process sees it go (its
// standard input, a pipe from the test, ends), then detaches its mount and exits. Mounts of the
// fixture whose test has gone some other way are detached by the next fixture made.
class HungFuse
{
public:
    enum class Listing {
        Typed, // the root's listing gives each entry's type, as most file systems do
        Untyped, // it gives none (DT_UNKNOWN), as FUSE and some NFS servers do
    };

    explicit HungFuse(const std::string &folder, Listing listing = Listing::Typed);
    ~HungFuse();
    HungFuse(const HungFuse &) = delete;
    HungFuse &operator=(const HungFuse &) = delete;

    bool isMounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }
    // The file system's process, while it runs.
    pid_t daemonId() const { return m_daemon; }

    // Waits until a call has hung in the file system, at most `limit`; true when one has.
    bool waitForHungCall(std::chrono::milliseconds limit);

    // Detaches every mount of the fixture whose test process has gone. Each fixture does it
    // before it mounts.
    static void detachOrphanedMounts();

private:
    // Reads what the file system's process printed so far, waiting at most `limit` for more;
    // false once it has ended.
    bool readOutput(std::chrono::milliseconds limit);

    std::string m_folder;
    std::string m_error;
    // Started with posix_spawn, not fork: a test process runs threads, and ThreadSanitizer does
    // not follow a fork there.
    pid_t m_daemon = -1;
    int m_input = -1; // the write end of its standard input, open while this process lives
    int m_output = -1; // the read end of its standard output and error
    std::string m_printed; // read and not yet looked at
    bool m_mounted = false;
};
