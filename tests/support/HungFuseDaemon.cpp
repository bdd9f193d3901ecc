// A FUSE file system whose reads never return, for the tests of a hung mount. It holds a folder
// "stuck" whose listing never comes and a file "file.bin" whose reads never come; the root itself
// answers, as a network mount whose server died mid-session does. Each call that hangs first
// prints "blocked <call> <path>" on standard output. Run in the foreground (-f) and end it with
// SIGKILL: the kernel then fails the hung calls and the mount is left to be detached.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

[[noreturn]] void hang(const char *call, const char *path)
{
    std::printf("blocked %s %s\n", call, path);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int getAttributes(const char *path, struct stat *attributes, fuse_file_info *)
{
    std::memset(attributes, 0, sizeof *attributes);
    if (std::strcmp(path, "/") == 0 || std::strcmp(path, "/stuck") == 0) {
        attributes->st_mode = S_IFDIR | 0755;
        attributes->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, "/file.bin") == 0) {
        attributes->st_mode = S_IFREG | 0644;
        attributes->st_nlink = 1;
        attributes->st_size = 64 * 1024 * 1024;
        return 0;
    }
    return -ENOENT;
}

int readFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
    fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        hang("readdir", path);
    for (const char *name : { ".", "..", "stuck", "file.bin" })
        fill(buffer, name, nullptr, 0, fuse_fill_dir_flags(0));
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

} // namespace

int main(int argc, char **argv)
{
    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    return fuse_main(argc, argv, &operations, nullptr);
}
