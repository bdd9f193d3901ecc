#pragma once

#include "model/FileRecord.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CancellationToken;
struct evp_md_ctx_st;
struct evp_md_st;

using Sha256Digest = std::array<unsigned char, 32>;

// 64 lowercase hexadecimal characters, two per digest byte.
std::string hexString(const Sha256Digest &digest);
// The inverse of hexString; nothing unless `text` is exactly 64 lowercase hexadecimal characters.
std::optional<Sha256Digest> digestFromHex(std::string_view text);

// How the hashing workers reach file content. The system one opens without following links and
// without blocking on a FIFO; tests substitute one that counts or fails reads. Called from many
// workers at once, so implementations must be thread-safe.
class FileContentSource
{
public:
    virtual ~FileContentSource() = default;

    // A descriptor open for reading, or -1.
    virtual int open(const std::string &path) const;
    virtual bool stat(int fd, struct stat &info) const;
    // Like pread: bytes read, 0 at the end of the file, -1 on error.
    virtual ssize_t read(int fd, void *buffer, std::size_t length, off_t offset) const;
    virtual void close(int fd) const;

    static const FileContentSource &system();
};

// SHA-256 of a candidate file's content, one instance per hashing worker: it keeps its digest
// context and read buffer for every file it hashes. A file is hashed only while it is still the
// file the walk recorded (same device, inode, size and modification time, before and after the
// read); a changed, vanished or unreadable file, a read error or a stop request gives no hash.
class ContentHasher
{
public:
    ContentHasher(const FileContentSource &source, const CancellationToken &token);
    ~ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;

    // Up to three 64 KiB samples (head, middle, tail) placed by the recorded size.
    std::optional<Sha256Digest> partialHash(const FileRecord &record);
    // The whole content.
    std::optional<Sha256Digest> fullHash(const FileRecord &record);

private:
    int openUnchanged(const FileRecord &record);
    bool stillUnchanged(int fd, const FileRecord &record) const;
    // Reads up to `length` bytes at `offset` into the buffer: the count read, or -1 on error.
    ssize_t readFully(int fd, std::size_t length, off_t offset);
    bool begin();
    bool feed(std::size_t length);
    std::optional<Sha256Digest> finish();

    const FileContentSource &m_source; // not owned; outlives the hasher
    const CancellationToken &m_token; // not owned; outlives the hasher
    evp_md_ctx_st *m_context = nullptr;
    evp_md_st *m_sha256 = nullptr;
    std::unique_ptr<unsigned char[]> m_buffer; // reused for every read; not zero-filled
};
