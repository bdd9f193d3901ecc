#include "platform/Bookmark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace {

// "QBBM", a format version, device and inode (big-endian 64-bit), the path's length
// (big-endian 32-bit) and the path's bytes, exactly as the file system spells them.
constexpr char Magic[4] = { 'Q', 'B', 'B', 'M' };
constexpr char Version = 1;
constexpr qsizetype HeaderSize = 4 + 1 + 8 + 8 + 4;

template <typename T> void appendBigEndian(QByteArray &out, T value)
{
    char buffer[sizeof(T)];
    qToBigEndian(value, buffer);
    out.append(buffer, sizeof(T));
}

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QByteArray Bookmark::encode(const Contents &contents)
{
    QByteArray out;
    out.reserve(HeaderSize + qsizetype(contents.path.size()));
    out.append(Magic, sizeof(Magic));
    out.append(Version);
    appendBigEndian<quint64>(out, contents.device);
    appendBigEndian<quint64>(out, contents.inode);
    appendBigEndian<quint32>(out, quint32(contents.path.size()));
    out.append(contents.path.data(), qsizetype(contents.path.size()));
    return out;
}

std::optional<Bookmark::Contents> Bookmark::decode(const QByteArray &data)
{
    if (data.size() < HeaderSize || std::memcmp(data.constData(), Magic, sizeof(Magic)) != 0
        || data.at(4) != Version)
        return std::nullopt;
    const char *p = data.constData() + 5;
    Contents contents;
    contents.device = qFromBigEndian<quint64>(p);
    contents.inode = qFromBigEndian<quint64>(p + 8);
    const quint32 length = qFromBigEndian<quint32>(p + 16);
    if (data.size() - HeaderSize != qsizetype(length))
        return std::nullopt;
    contents.path.assign(data.constData() + HeaderSize, length);
    if (contents.path.empty() || contents.path.front() != '/'
        || contents.path.find('\0') != std::string::npos)
        return std::nullopt;
    return contents;
}

std::optional<QByteArray> Bookmark::create(const std::string &path, QString *error)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        if (error)
            *error = QStringLiteral("Not an absolute path");
        return std::nullopt;
    }
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        if (error)
            *error = describeErrno(errno);
        return std::nullopt;
    }
    return encode({ path, std::uint64_t(info.st_dev), std::uint64_t(info.st_ino) });
}

std::optional<ResolvedBookmark> Bookmark::resolve(const QByteArray &data)
{
    const auto contents = decode(data);
    if (!contents)
        return std::nullopt;
    struct stat info
    {
    };
    if (::stat(contents->path.c_str(), &info) != 0)
        return std::nullopt;
    const bool sameObject = std::uint64_t(info.st_dev) == contents->device
        && std::uint64_t(info.st_ino) == contents->inode;
    return ResolvedBookmark { contents->path, !sameObject };
}

bool Bookmark::startAccessing(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ++m_accessCounts[path];
    return true;
}

void Bookmark::stopAccessing(const std::string &path)
{
    const auto it = m_accessCounts.find(path);
    if (it == m_accessCounts.end())
        return;
    if (--it->second == 0)
        m_accessCounts.erase(it);
}

int Bookmark::accessCount(const std::string &path) const
{
    const auto it = m_accessCounts.find(path);
    return it == m_accessCounts.end() ? 0 : it->second;
}
