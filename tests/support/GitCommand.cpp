#include "support/GitCommand.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Result
{
    bool ok = false;
    std::string output;
};

Result runGit(const std::string &folder, const std::vector<std::string> &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    for (const char *name : { "GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME" })
        environment.insert(QString::fromLatin1(name), QStringLiteral("Test"));
    for (const char *name : { "GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL" })
        environment.insert(QString::fromLatin1(name), QStringLiteral("test@example.invalid"));
    QStringList list { QStringLiteral("-c"), QStringLiteral("init.defaultBranch=main"),
        QStringLiteral("-c"), QStringLiteral("protocol.file.allow=always") };
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    QProcess git;
    git.setProcessEnvironment(environment);
    git.setWorkingDirectory(QString::fromStdString(folder));
    git.setProcessChannelMode(QProcess::MergedChannels);
    git.start(QStringLiteral("git"), list);
    const bool finished = git.waitForFinished(60'000);
    Result result;
    result.output = git.readAll().toStdString();
    result.ok = finished && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
    if (!result.ok) {
        std::string command = "git";
        for (const std::string &argument : arguments)
            command += " " + argument;
        ADD_FAILURE() << command << " in " << folder << " failed:\n" << result.output;
    }
    return result;
}

} // namespace

namespace GitCommand {

bool run(const std::string &folder, const std::vector<std::string> &arguments)
{
    return runGit(folder, arguments).ok;
}

bool commitRepository(const std::string &folder, const std::vector<std::string> &paths)
{
    std::vector<std::string> add { "add", "--" };
    add.insert(add.end(), paths.begin(), paths.end());
    return run(folder, { "init", "-q" }) && run(folder, add)
        && run(folder, { "commit", "-q", "-m", "first" });
}

std::string status(const std::string &folder)
{
    return runGit(folder, { "status", "--porcelain" }).output;
}

} // namespace GitCommand
