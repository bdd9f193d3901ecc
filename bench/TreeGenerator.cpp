// Writes a deterministic developer home folder for the benchmarks: projects with node_modules,
// target and build folders, tool caches, many small files, some large ones, duplicate sets
// (with shared prefixes and differing tails), hard links and symbolic links.
//
// Usage: quillbay-treegen ROOT [--scale F] [--seed N]
//        quillbay-treegen ROOT --sparse N
// Scale 1.0 writes a little over 300,000 files; the same seed and scale always write the same tree.
// --sparse writes N sparse duplicate-scan candidates (1 MiB and more, no data blocks) of distinct
// sizes but for one pair in a hundred: a tree for measuring memory per candidate file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// SplitMix64: the standard library's distributions differ between implementations, so the
// generator draws its own numbers to keep trees identical everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    std::uint64_t between(std::uint64_t lo, std::uint64_t hi) { return lo + below(hi - lo + 1); }

private:
    std::uint64_t m_state;
};

struct Generator
{
    std::string root;
    Random random;
    std::uint64_t files = 0;
    std::vector<char> buffer;

    void makeDirs(const std::string &relative)
    {
        std::filesystem::create_directories(root + "/" + relative);
    }

    void fill(std::size_t size, std::uint64_t seed)
    {
        buffer.resize(size);
        Random bytes(seed);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            const std::uint64_t v = bytes.next();
            std::memcpy(buffer.data() + i, &v, 8);
        }
        for (; i < size; ++i)
            buffer[i] = static_cast<char>(bytes.next());
    }

    void writeBuffer(const std::string &relative, std::size_t size)
    {
        const std::string full = root + "/" + relative;
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(full.c_str());
            std::exit(1);
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, buffer.data() + done, size - done);
            if (n <= 0) {
                std::perror(full.c_str());
                std::exit(1);
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        ++files;
    }

    void file(const std::string &relative, std::size_t size)
    {
        fill(size, random.next());
        writeBuffer(relative, size);
    }

    void smallFiles(const std::string &folder, int count, std::size_t maxSize)
    {
        makeDirs(folder);
        for (int i = 0; i < count; ++i)
            file(folder + "/f" + std::to_string(i) + ".dat", random.between(64, maxSize));
    }

    void nodeModules(const std::string &folder, int packages, int depth)
    {
        for (int p = 0; p < packages; ++p) {
            const std::string package = folder + "/pkg" + std::to_string(p);
            makeDirs(package + "/lib");
            file(package + "/package.json", random.between(200, 900));
            file(package + "/index.js", random.between(100, 4000));
            const int libs = static_cast<int>(random.between(3, 12));
            for (int l = 0; l < libs; ++l)
                file(package + "/lib/m" + std::to_string(l) + ".js", random.between(100, 12000));
            if (depth > 0 && random.below(6) == 0)
                nodeModules(package + "/node_modules", 3, depth - 1);
        }
    }

    void project(int index)
    {
        const std::string name = "projects/p" + std::to_string(index);
        makeDirs(name + "/src");
        for (int i = 0; i < 8; ++i)
            file(name + "/src/s" + std::to_string(i) + ".ts", random.between(200, 6000));
        switch (index % 4) {
        case 0: // web project
        case 1:
            file(name + "/package.json", 600);
            nodeModules(name + "/node_modules", static_cast<int>(random.between(8, 20)), 2);
            makeDirs(name + "/dist");
            file(name + "/dist/bundle.js", random.between(10000, 200000));
            break;
        case 2: // rust project
            file(name + "/Cargo.toml", 300);
            smallFiles(
                name + "/target/debug/deps", static_cast<int>(random.between(40, 120)), 60000);
            break;
        case 3: // gradle project
            file(name + "/build.gradle", 400);
            smallFiles(name + "/build/classes", static_cast<int>(random.between(30, 90)), 20000);
            break;
        }
    }

    // Duplicate sets above the finder's 1 MiB minimum: identical copies, copies that share a long
    // prefix but differ at the tail, and copies that agree on sampled blocks but differ in the
    // middle.
    void duplicates(int sets)
    {
        makeDirs("dups/a");
        makeDirs("dups/b");
        makeDirs("dups/c");
        for (int s = 0; s < sets; ++s) {
            const std::size_t size = random.between(1 << 20, 4 << 20);
            const std::uint64_t seed = random.next();
            const int copies = static_cast<int>(random.between(2, 4));
            for (int c = 0; c < copies; ++c) {
                fill(size, seed);
                writeBuffer("dups/" + std::string(1, static_cast<char>('a' + c % 3)) + "/set"
                        + std::to_string(s) + "_" + std::to_string(c) + ".bin",
                    size);
            }
            fill(size, seed);
            buffer[size - 1] ^= 0x5a; // same prefix, different tail
            writeBuffer("dups/c/tail" + std::to_string(s) + ".bin", size);
            fill(size, seed);
            buffer[size / 2 + 12345] ^= 0x5a; // same samples, different middle
            writeBuffer("dups/b/middle" + std::to_string(s) + ".bin", size);
            if (s % 5 == 0) {
                const std::string first = root + "/dups/a/set" + std::to_string(s) + "_0.bin";
                ::link(first.c_str(), (root + "/dups/hard" + std::to_string(s) + ".bin").c_str());
                ::symlink(
                    first.c_str(), (root + "/dups/link" + std::to_string(s) + ".bin").c_str());
            }
        }
    }

    void sparseCandidates(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string folder = "sparse/d" + std::to_string(i / 1000);
            if (i % 1000 == 0)
                makeDirs(folder);
            // File 100k+1 takes the size of file 100k: one pair of equal (all-zero) files a
            // hundred.
            const off_t size = (1 << 20) + (i % 100 == 1 ? i - 1 : i);
            const std::string full = root + "/" + folder + "/c" + std::to_string(i);
            const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::ftruncate(fd, size) != 0) {
                std::perror(full.c_str());
                std::exit(1);
            }
            ::close(fd);
            ++files;
        }
    }

    void largeFiles(int count)
    {
        makeDirs("Media");
        for (int i = 0; i < count; ++i)
            file("Media/video" + std::to_string(i) + ".mov", random.between(8 << 20, 40 << 20));
    }

    void caches(int scale)
    {
        smallFiles(".npm/_cacache/content", 3000 * scale / 100, 30000);
        smallFiles(".cache/pip/http", 2000 * scale / 100, 50000);
        smallFiles(".cargo/registry/cache", 1500 * scale / 100, 80000);
        smallFiles(".gradle/caches/modules", 1500 * scale / 100, 40000);
        smallFiles("Library/Caches/Homebrew", 500 * scale / 100, 100000);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT [--scale F] [--seed N]\n", argv[0]);
        return 2;
    }
    double scale = 1.0;
    std::uint64_t seed = 42;
    int sparse = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scale") == 0)
            scale = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--sparse") == 0)
            sparse = std::atoi(argv[i + 1]);
    }
    Generator g { argv[1], Random(seed), 0, {} };
    std::filesystem::create_directories(g.root);
    if (sparse > 0) {
        g.sparseCandidates(sparse);
        std::printf("%llu files\n", static_cast<unsigned long long>(g.files));
        return 0;
    }
    const int percent = static_cast<int>(scale * 100);
    const int projects = std::max(4, static_cast<int>(1700 * scale));
    for (int p = 0; p < projects; ++p)
        g.project(p);
    g.caches(percent);
    for (int d = 0; d < std::max(1, static_cast<int>(40 * scale)); ++d)
        g.smallFiles("Documents/folder" + std::to_string(d), 500, 8000);
    g.duplicates(std::max(3, static_cast<int>(120 * scale)));
    g.largeFiles(std::max(2, static_cast<int>(20 * scale)));
    std::printf("%llu files\n", static_cast<unsigned long long>(g.files));
    return 0;
}
