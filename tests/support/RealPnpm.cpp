#include "support/RealPnpm.h"

#include "support/TempTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <mutex>

namespace {

// What the tools get from the calling environment: nothing that tells npm or pnpm where to keep
// things or how to behave (CI=true alone would make `pnpm install` demand a lockfile).
QProcessEnvironment toolEnvironment(const std::string &home, const std::string &binFolders)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        const QString lower = name.toLower();
        if (lower.startsWith(QStringLiteral("npm_")) || lower.startsWith(QStringLiteral("pnpm"))
            || name.startsWith(QStringLiteral("XDG_")) || name == QStringLiteral("CI")
            || name == QStringLiteral("NODE_PATH") || name == QStringLiteral("NODE_OPTIONS"))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home));
    environment.insert(QStringLiteral("PATH"),
        QString::fromStdString(binFolders) + QLatin1Char(':')
            + environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    return environment;
}

RealPnpm::Result runTool(const QProcessEnvironment &environment, const std::string &folder,
    const std::string &program, const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    QString executable = QString::fromStdString(program);
    if (!executable.contains(QLatin1Char('/'))) {
        const QStringList path
            = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        executable = QStandardPaths::findExecutable(executable, path);
        if (executable.isEmpty())
            return { false, program + ": not found" };
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, list);
    // Only a guard against a tool that never ends (a registry that stops answering): no outcome of
    // a test depends on how long a tool takes.
    const bool finished = process.waitForFinished(600'000);
    RealPnpm::Result result;
    result.output = process.readAll().toStdString();
    result.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!finished)
        process.kill();
    return result;
}

struct Installation
{
    TempTree tree;
    std::string prefix;
    std::string why;
};

std::string installedPrefix(std::string *why)
{
    static std::once_flag once;
    static std::unique_ptr<Installation> installation;
    std::call_once(once, [] {
        installation = std::make_unique<Installation>();
        TempTree &tree = installation->tree;
        tree.dir("home");
        tree.dir("prefix");
        // One quick retry: without a registry the tests that need it skip in seconds, not minutes.
        const RealPnpm::Result npm = runTool(
            toolEnvironment(tree.path("home"), tree.path("prefix/bin")), tree.root(), "npm",
            { "install", "--global", "--prefix", tree.path("prefix"), "--cache",
                tree.path("npm-cache"), "--no-audit", "--no-fund", "--fetch-retries=1",
                "--fetch-retry-mintimeout=1000", "--fetch-retry-maxtimeout=2000", "pnpm@12" });
        if (npm.ok)
            installation->prefix = tree.path("prefix");
        else
            installation->why = "pnpm could not be installed with npm (no npm, or the registry "
                                "cannot be reached): "
                + npm.output;
    });
    if (installation->prefix.empty() && why)
        *why = installation->why;
    return installation->prefix;
}

QProcessEnvironment homeEnvironment(const std::string &home)
{
    return toolEnvironment(
        home, home + "/.local/share/pnpm/bin:" + installedPrefix(nullptr) + "/bin");
}

} // namespace

namespace RealPnpm {

std::string prefix(std::string *why)
{
    return installedPrefix(why);
}

Result pnpm(
    const std::string &home, const std::string &folder, const std::vector<std::string> &arguments)
{
    return runTool(
        homeEnvironment(home), folder, installedPrefix(nullptr) + "/bin/pnpm", arguments);
}

Result run(const std::string &home, const std::string &folder, const std::string &program,
    const std::vector<std::string> &arguments)
{
    return runTool(homeEnvironment(home), folder, program, arguments);
}

} // namespace RealPnpm
