#include "support/HungFuse.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

namespace {

// The name every mount of the fixture has as its source, followed by its test's process id.
constexpr std::string_view SourcePrefix = "hung-fuse-test-";

std::string parentOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isMountPoint(const std::string &folder)
{
    struct stat self
    {
    };
    struct stat parent
    {
    };
    return ::stat(folder.c_str(), &self) == 0 && ::stat(parentOf(folder).c_str(), &parent) == 0
        && self.st_dev != parent.st_dev;
}

// A field of the mount table with its octal escapes ("\040" for a space) undone.
std::string unescaped(const std::string &field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

void HungFuse::detachOrphanedMounts()
{
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // "<id> <parent> <major:minor> <root> <mount point> <options> ... - <type> <source> ..."
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        while (fields >> field && field != "-") { }
        std::string type, source;
        fields >> type >> source;
        if (type.rfind("fuse", 0) != 0 || source.rfind(SourcePrefix, 0) != 0)
            continue;
        const pid_t owner = static_cast<pid_t>(std::stol(source.substr(SourcePrefix.size())));
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        ::umount2(unescaped(mountPoint).c_str(), MNT_DETACH);
    }
}

HungFuse::HungFuse(const std::string &folder, Listing listing)
    : m_folder(folder)
{
    const std::string program = QB_HUNG_FUSE;
    if (program.empty()) {
        m_error = "the tests were built without libfuse3 (install fuse3 and libfuse3-dev)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_error = "/dev/fuse is missing or not usable here (needs the fuse3 package and root)";
        return;
    }
    detachOrphanedMounts();
    QStringList arguments;
    if (listing == Listing::Untyped)
        arguments << QStringLiteral("--untyped");
    arguments << QStringLiteral("-o")
              << QStringLiteral("fsname=%1%2")
                     .arg(QString::fromUtf8(
                         SourcePrefix.data(), static_cast<qsizetype>(SourcePrefix.size())))
                     .arg(::getpid())
              << QStringLiteral("-f") << QString::fromStdString(folder);
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Its standard input stays open while this process lives: it ends when the test dies.
    m_daemon.start(QString::fromStdString(program), arguments);
    if (!m_daemon.waitForStarted(10'000)) {
        m_error = "hung-fuse did not start: " + m_daemon.errorString().toStdString();
        return;
    }
    const QDeadlineTimer deadline(10'000);
    while (!isMountPoint(folder) && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
        QThread::msleep(20);
    m_mounted = isMountPoint(folder);
    if (!m_mounted)
        m_error = "could not mount: " + m_daemon.readAllStandardError().trimmed().toStdString();
}

HungFuse::~HungFuse()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // The kernel fails every call still waiting on the file system when its process dies.
        m_daemon.kill();
        m_daemon.waitForFinished(10'000);
    }
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool HungFuse::waitForHungCall(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit.count());
    while (!deadline.hasExpired()) {
        if (m_daemon.canReadLine() && m_daemon.readLine().startsWith("blocked "))
            return true;
        m_daemon.waitForReadyRead(
            static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
    return false;
}
