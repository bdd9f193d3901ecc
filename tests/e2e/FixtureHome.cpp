#include "FixtureHome.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr off_t KiB = 1024;
constexpr off_t MiB = 1024 * 1024;

// Sets or clears the immutable flag; false where the file system or the process cannot.
bool setImmutable(const std::string &path, bool immutable)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

void writeAll(const std::string &path, const std::vector<char> &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Bytes no other seed produces: a xorshift stream started from the seed's hash.
std::vector<char> uniqueBytes(off_t size, std::string_view seed)
{
    std::uint64_t state = std::hash<std::string_view> {}(seed) | 1u;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (std::size_t b = 0; b < 8 && i + b < bytes.size(); ++b)
            bytes[i + b] = static_cast<char>(state >> (8 * b));
    }
    return bytes;
}

} // namespace

FixtureHome::FixtureHome()
{
    m_tree.dir("home");
    // The machine has Node.js and Python installed, so their caches are offered even after the
    // ones that told them apart are cleaned.
    for (const char *tool : { "sysroot/usr/bin/node", "sysroot/usr/bin/python3" }) {
        m_tree.file(tool, "#!/bin/sh\n");
        m_tree.chmod(tool, 0755);
    }
    buildTraps();
    buildCaches();
    buildProjects();
    buildLargeFiles();
    buildDuplicates();
    // Each project's marker and folders are made; the settings and data folders start empty.
    m_tree.dir("home/.config");
    m_tree.dir("home/.local/share");
}

FixtureHome::~FixtureHome()
{
    if (hasStuckFile())
        setImmutable(m_stuckFile, false);
}

XdgEnvironment FixtureHome::xdg() const
{
    return { home() + "/.cache", home() + "/.config", home() + "/.local/share",
        home() + "/.local/state" };
}

void FixtureHome::uniqueFile(std::string_view relative, off_t size, std::string_view seed)
{
    m_tree.file(relative);
    writeAll(path(relative), uniqueBytes(size, seed));
}

void FixtureHome::allocatedFile(std::string_view relative, off_t size)
{
    m_tree.file(relative);
    const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CLOEXEC);
    const bool done = fd >= 0 && ::posix_fallocate(fd, 0, size) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!done)
        throw std::runtime_error("cannot allocate " + path(relative));
}

void FixtureHome::buildTraps()
{
    uniqueFile("outside/keep/readme.txt", 2 * KiB, "outside readme");
    uniqueFile("outside/keep/deep/data.bin", 64 * KiB, "outside data");
    uniqueFile("outside/gobuild/00/object-a", 96 * KiB, "go object");
    uniqueFile("outside/python3", 16 * KiB, "python binary");
    uniqueFile("outside/nm/pkg/index.js", 48 * KiB, "linked node_modules");
}

void FixtureHome::buildCaches()
{
    // Node.js: the npm cache (with a link out of the home inside it) and Yarn's cache.
    uniqueFile("home/.npm/_cacache/content-v2/sha512/ab/blob", 1536 * KiB, "npm blob");
    m_tree.symlink(outside() + "/keep", "home/.npm/_cacache/escape");
    uniqueFile("home/.cache/yarn/v6/npm-left-pad/pkg.tgz", 1228 * KiB, "yarn pkg");
    // Rust: the registry holds a link out of the home; the git cache is plain.
    uniqueFile("home/.cargo/registry/cache/index/serde.crate", 2 * MiB, "crate");
    m_tree.symlink(outside() + "/keep", "home/.cargo/registry/src/escape");
    uniqueFile("home/.cargo/git/db/repo/pack", 1126 * KiB, "git pack");
    // Go: the module cache is real, the build cache is itself a link to a folder outside.
    uniqueFile("home/go/pkg/mod/cache/download/mod.zip", 1331 * KiB, "go module");
    m_tree.symlink("../../outside/gobuild", "home/.cache/go-build");
    // Python, Android (Gradle) and Maven.
    uniqueFile("home/.cache/pip/http/wheel", 1 * MiB, "pip wheel");
    uniqueFile("home/.gradle/caches/modules-2/lib.jar", 1434 * KiB, "gradle jar");
    uniqueFile("home/.m2/repository/org/lib.jar", 1126 * KiB, "maven jar");
}

void FixtureHome::buildProjects()
{
    // A web project: a link out of the home in its node_modules, a nested package's own
    // node_modules, and a build folder.
    m_tree.file("home/code/web/package.json", "{}");
    uniqueFile("home/code/web/node_modules/react/index.js", 1228 * KiB, "react");
    uniqueFile("home/code/web/node_modules/lodash/node_modules/inner/i.js", 256 * KiB, "inner");
    m_tree.symlink(outside() + "/keep", "home/code/web/node_modules/.bin/escape");
    uniqueFile("home/code/web/dist/bundle.js", 1126 * KiB, "bundle");
    m_tree.file("home/code/web/packages/ui/package.json", "{}");
    uniqueFile("home/code/web/packages/ui/node_modules/vue/v.js", 1126 * KiB, "vue");

    m_tree.file("home/code/api/package.json", "{}");
    uniqueFile("home/code/api/node_modules/express/e.js", 1331 * KiB, "express");
    uniqueFile("home/code/api/build/out.o", 1228 * KiB, "api build");

    m_tree.file("home/code/rusty/Cargo.toml", "[package]");
    uniqueFile("home/code/rusty/target/debug/app", 2253 * KiB, "rust target");

    // A Python project: a virtual environment whose interpreter is a link out of the home.
    m_tree.file("home/code/pyapp/pyproject.toml", "[project]");
    m_tree.file("home/code/pyapp/.venv/pyvenv.cfg", "home = /usr/bin");
    uniqueFile("home/code/pyapp/.venv/lib/site.py", 1126 * KiB, "venv site");
    m_tree.symlink(outside() + "/python3", "home/code/pyapp/.venv/bin/python");
    uniqueFile("home/code/pyapp/__pycache__/m.pyc", 8 * KiB, "pyc");

    // A project whose name, and a file inside, are not UTF-8.
    m_tree.file("home/code/caf\xe9/package.json", "{}");
    uniqueFile("home/code/caf\xe9/node_modules/\xff.js", 1126 * KiB, "latin1");

    // A node_modules folder holding a file that cannot be removed.
    m_tree.file("home/code/stuck/package.json", "{}");
    uniqueFile("home/code/stuck/node_modules/pkg/free.js", 1228 * KiB, "stuck free");
    uniqueFile("home/code/stuck/node_modules/pkg/locked.js", 1 * MiB, "stuck locked");
    makeStuckFile("home/code/stuck/node_modules/pkg/locked.js");

    // A project whose node_modules is itself a link to a folder outside the home.
    m_tree.file("home/code/linked/package.json", "{}");
    m_tree.symlink(outside() + "/nm", "home/code/linked/node_modules");

    // Two versions of one project, the first to be swapped for a link to the second.
    m_tree.file("home/code/app/package.json", "{}");
    uniqueFile("home/code/app/node_modules/left-pad/index.js", 1331 * KiB, "app v1");
    m_tree.file("home/code/app-v2/package.json", "{}");
    uniqueFile("home/code/app-v2/node_modules/left-pad/index.js", 1434 * KiB, "app v2");

    // The granted folder, reached through a link in the home.
    m_tree.file("elsewhere/work/app/package.json", "{}");
    uniqueFile("elsewhere/work/app/node_modules/left/l.js", 1228 * KiB, "granted nm");
    m_tree.symlink("../elsewhere/work", "home/shortcut");

    // The excluded folder's own project.
    m_tree.file("home/private/proj/package.json", "{}");
    uniqueFile("home/private/proj/node_modules/x/x.js", 1536 * KiB, "private nm");
}

void FixtureHome::buildLargeFiles()
{
    allocatedFile("home/media/disk.iso", LargeIso);
    allocatedFile("home/media/movie.mkv", LargeVideo);
    allocatedFile("home/Downloads/archive.zip", LargeArchive);
    allocatedFile("elsewhere/work/video.mkv", LargeGranted);
    allocatedFile("home/private/secret.img", LargeExcluded);
    allocatedFile("home/vm/base.qcow2", LargeLinked);
    m_tree.hardLink("home/vm/base.qcow2", "home/vm/backup/base.qcow2");
}

void FixtureHome::buildDuplicates()
{
    // Photos: two copies, a hard link to the first (the same file, never a copy), an edited copy of
    // the same size (one byte differs) and a copy in the excluded folder.
    uniqueFile("home/photos/beach.jpg", PhotoSize, "photo");
    uniqueFile("home/Documents/beach-copy.jpg", PhotoSize, "photo");
    m_tree.hardLink("home/photos/beach.jpg", "home/photos/beach-link.jpg");
    std::vector<char> edited = uniqueBytes(PhotoSize, "photo");
    edited.back() = static_cast<char>(edited.back() ^ 0x5a);
    m_tree.file("home/photos/beach-edited.jpg");
    writeAll(path("home/photos/beach-edited.jpg"), edited);
    uniqueFile("home/private/beach.jpg", PhotoSize, "photo");
    // Songs: three copies, one in the granted folder.
    uniqueFile("home/music/song.mp3", SongSize, "song");
    uniqueFile("home/Documents/song (1).mp3", SongSize, "song");
    uniqueFile("elsewhere/work/song.mp3", SongSize, "song");
}

void FixtureHome::makeStuckFile(const std::string &relative)
{
    if (setImmutable(path(relative), true))
        m_stuckFile = path(relative);
}

void FixtureHome::replaceWithLink(std::string_view relative, const std::string &target)
{
    m_tree.remove(relative);
    m_tree.symlink(target, relative);
}

void FixtureHome::swapProjectForLink()
{
    if (std::rename(swappedProject().c_str(), movedProject().c_str()) != 0)
        throw std::runtime_error("cannot move " + swappedProject());
    m_tree.symlink("app-v2", "home/code/app");
}
