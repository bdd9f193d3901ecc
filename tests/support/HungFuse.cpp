#include "support/HungFuse.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

} // namespace

HungFuse::HungFuse(const std::string &program, const std::string &folder)
    : m_folder(folder)
{
    if (program.empty()) {
        m_error = "the tests were built without libfuse3 (install fuse3 and libfuse3-dev)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_error = "/dev/fuse is missing or not usable here (needs the fuse3 package and root)";
        return;
    }
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(
        QString::fromStdString(program), { QStringLiteral("-f"), QString::fromStdString(folder) });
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
