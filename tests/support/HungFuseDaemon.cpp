// A FUSE file system whose reads never return, for the tests of a hung mount. It holds a folder
// "stuck" whose listing and lookups never come and a file "file.bin" whose reads never come; the
// root itself answers, as a network mount whose server died mid-session does. Each call that hangs
// first prints "blocked <call> <path>" on standard output.
//
// Usage: hung-fuse [--untyped] <fuse options> -f <folder>. The root's listing gives each entry's
// type, as most file systems do, or with --untyped none (DT_UNKNOWN), as FUSE file systems and
// some NFS servers do: then whoever lists it must stat each name to know a folder.
//
// The program outlives its test when that test dies (a crash, a kill, a time limit): it reads its
// standard input, a pipe from the test, and once that ends (the test is gone, however it ended)
// it detaches the mount and exits, which fails every call still hung in it. The test ends it
// with SIGKILL in the ordinary way; the kernel then fails the hung calls too.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

bool typedListing = true;

[[noreturn]] void hang(const char *call, const char *path)
{
    std::printf("blocked %s %s\n", call, path);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

mode_t modeOf(const char *path)
{
    if (std::strcmp(path, "/") == 0 || std::strcmp(path, "/stuck") == 0)
        return S_IFDIR | 0755;
    if (std::strcmp(path, "/file.bin") == 0)
        return S_IFREG | 0644;
    return 0;
}

int getAttributes(const char *path, struct stat *attributes, fuse_file_info *)
{
    // Looking up a name in "stuck" (a path followed through it) waits as its listing does.
    if (std::strncmp(path, "/stuck/", 7) == 0)
        hang("getattr", path);
    std::memset(attributes, 0, sizeof *attributes);
    attributes->st_mode = modeOf(path);
    if (attributes->st_mode == 0)
        return -ENOENT;
    if (S_ISDIR(attributes->st_mode)) {
        attributes->st_nlink = 2;
    } else {
        attributes->st_nlink = 1;
        attributes->st_size = 64 * 1024 * 1024;
    }
    return 0;
}

int readFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
    fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        hang("readdir", path);
    for (const char *name : { ".", "..", "stuck", "file.bin" }) {
        // Without a status the kernel is told no type: the entry is listed as DT_UNKNOWN.
        struct stat type = {};
        type.st_mode = name[0] == '.' ? S_IFDIR : modeOf((std::string("/") + name).c_str());
        fill(buffer, name, typedListing ? &type : nullptr, 0, fuse_fill_dir_flags(0));
    }
    return 0;
}

int openFile(const char *, fuse_file_info *)
{
    return 0;
}

int readFile(const char *path, char *, size_t, off_t, fuse_file_info *)
{
    hang("read", path);
}

// Detaches the mount lazily: whatever still uses it keeps it until done, and new lookups no
// longer reach it. Without the right to do it here, through fuse's helper.
void detach(const std::string &folder)
{
    if (::umount2(folder.c_str(), MNT_DETACH) == 0)
        return;
    const char *arguments[] = { "fusermount3", "-u", "-z", folder.c_str(), nullptr };
    pid_t helper = 0;
    if (::posix_spawnp(
            &helper, "fusermount3", nullptr, nullptr, const_cast<char **>(arguments), environ)
        == 0)
        ::waitpid(helper, nullptr, 0);
}

// Ends the program once standard input ends: the test that started it has gone.
void watchTheTest(std::string folder)
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    detach(folder);
    // Closing the device as the process ends fails every call still waiting in the kernel.
    ::_exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--untyped") == 0)
            typedListing = false;
        else
            arguments.push_back(argv[i]);
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: hung-fuse [--untyped] [fuse options] -f <folder>\n");
        return 2;
    }
    // The folder comes last; a test never gives it other than absolute.
    std::thread(watchTheTest, std::string(arguments.back())).detach();

    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
