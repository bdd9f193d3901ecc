#include "analysis/ContentHasher.h"

#include "concurrency/CancellationToken.h"
#include "platform/LongPath.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr std::size_t SampleLength = 0x10000;
constexpr std::int64_t TailThreshold = 0x20000;
constexpr std::int64_t MiddleThreshold = 0x30000;
// Large enough that the read calls cost little next to the digest, small enough that eight
// workers together hold only a few mebibytes.
constexpr std::size_t ChunkLength = 256 * 1024;
static_assert(SampleLength <= ChunkLength);

constexpr char HexDigits[] = "0123456789abcdef";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string hexString(const Sha256Digest &digest)
{
    std::string text(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = HexDigits[digest[i] >> 4];
        text[2 * i + 1] = HexDigits[digest[i] & 0x0f];
    }
    return text;
}

std::optional<Sha256Digest> digestFromHex(std::string_view text)
{
    Sha256Digest digest {};
    if (text.size() != digest.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}

int FileContentSource::open(const std::string &path) const
{
    // O_NONBLOCK: a FIFO put in the file's place must not hang a worker. O_NOATIME spares the
    // inode writes on files we own; other files refuse it with EPERM.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // A path may be longer than one call takes: the walks reach folders at any depth.
    const int fd = LongPath::open(path, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        return LongPath::open(path, flags);
    return fd;
}

bool FileContentSource::stat(int fd, struct stat &info) const
{
    return ::fstat(fd, &info) == 0;
}

ssize_t FileContentSource::read(int fd, void *buffer, std::size_t length, off_t offset) const
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, length, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

void FileContentSource::close(int fd) const
{
    ::close(fd);
}

const FileContentSource &FileContentSource::system()
{
    static const FileContentSource source;
    return source;
}

ContentHasher::ContentHasher(const FileContentSource &source, const CancellationToken &token)
    : m_source(source)
    , m_token(token)
    , m_context(EVP_MD_CTX_new())
    , m_sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr))
    , m_buffer(std::make_unique_for_overwrite<unsigned char[]>(ChunkLength))
{
}

ContentHasher::~ContentHasher()
{
    EVP_MD_CTX_free(m_context);
    EVP_MD_free(m_sha256);
}

int ContentHasher::openUnchanged(const FileRecord &record)
{
    const int fd = m_source.open(record.path);
    if (fd < 0)
        return -1;
    if (!stillUnchanged(fd, record)) {
        m_source.close(fd);
        return -1;
    }
    return fd;
}

bool ContentHasher::stillUnchanged(int fd, const FileRecord &record) const
{
    struct stat info
    {
    };
    return m_source.stat(fd, info) && S_ISREG(info.st_mode)
        && FileIdentity::fromStat(info) == record.identity();
}

ssize_t ContentHasher::readFully(int fd, std::size_t length, off_t offset)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = m_source.read(
            fd, m_buffer.get() + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool ContentHasher::begin()
{
    return m_context && m_sha256 && EVP_DigestInit_ex(m_context, m_sha256, nullptr) == 1;
}

bool ContentHasher::feed(std::size_t length)
{
    return EVP_DigestUpdate(m_context, m_buffer.get(), length) == 1;
}

std::optional<Sha256Digest> ContentHasher::finish()
{
    Sha256Digest digest {};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::optional<Sha256Digest> ContentHasher::partialHash(const FileRecord &record)
{
    const int fd = openUnchanged(record);
    if (fd < 0)
        return std::nullopt;
    // The samples never overlap: the middle starts at or after the head's end and ends at or
    // before the tail's start, given the thresholds.
    const std::int64_t size = record.size;
    constexpr auto sample = static_cast<std::int64_t>(SampleLength);
    std::array<off_t, 3> offsets { 0, 0, 0 };
    std::size_t count = 1;
    if (size > MiddleThreshold)
        offsets[count++] = static_cast<off_t>(size / 2 - sample / 2);
    if (size > TailThreshold)
        offsets[count++] = static_cast<off_t>(size - sample);

    bool ok = begin();
    for (std::size_t i = 0; ok && i < count; ++i) {
        const ssize_t n = readFully(fd, SampleLength, offsets[i]);
        ok = n > 0 || (n == 0 && i > 0);
        ok = ok && feed(static_cast<std::size_t>(n));
    }
    ok = ok && stillUnchanged(fd, record);
    m_source.close(fd);
    return ok ? finish() : std::nullopt;
}

std::optional<Sha256Digest> ContentHasher::fullHash(const FileRecord &record)
{
    const int fd = openUnchanged(record);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    bool ok = begin();
    std::int64_t total = 0;
    while (ok) {
        // A stop request ends even a very large file at the next chunk.
        if (m_token.isCancelled()) {
            ok = false;
            break;
        }
        const ssize_t n = readFully(fd, ChunkLength, static_cast<off_t>(total));
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = feed(static_cast<std::size_t>(n));
        total += n;
    }
    // Content that grew or shrank while it was read describes no file the walk saw.
    ok = ok && total == record.size && stillUnchanged(fd, record);
    m_source.close(fd);
    return ok ? finish() : std::nullopt;
}
