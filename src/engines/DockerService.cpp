#include "engines/DockerService.h"

#include "engines/ToolDetection.h"

#include <QStringDecoder>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <utility>

namespace {

// The tool prints sizes in decimal units; "KB" is an alternative spelling of "kB".
constexpr std::pair<const char *, double> Units[] = {
    { "PB", 1e15 },
    { "TB", 1e12 },
    { "GB", 1e9 },
    { "MB", 1e6 },
    { "kB", 1e3 },
    { "KB", 1e3 },
    { "B", 1.0 },
};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
        || c == QChar(0x2028) || c == QChar(0x2029);
}

// Trims spaces and tabs but keeps line breaks, which are no part of a size's padding.
QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace() && !isLineBreak(text[begin]))
        ++begin;
    while (end > begin && text[end - 1].isSpace() && !isLineBreak(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool runPrune(const DockerEnvironment &environment, std::vector<std::string> arguments)
{
    const auto path = ToolDetection::findExecutable("docker", environment.searchFolders);
    if (!path || !environment.runner)
        return false;
    return DockerService::runDocker(*environment.runner, *path, arguments, environment.pruneLimit)
        .has_value();
}

} // namespace

DockerEnvironment DockerEnvironment::system()
{
    DockerEnvironment environment;
    environment.searchFolders = ToolLocations::system().executableFolders();
    environment.runner = std::make_shared<SystemProcessRunner>();
    return environment;
}

namespace DockerService {

std::optional<QString> runDocker(const ProcessRunner &runner, const std::string &path,
    const std::vector<std::string> &arguments, std::chrono::milliseconds limit)
{
    ProcessRequest request;
    request.program = path;
    request.arguments = arguments;
    request.timeLimit = limit;
    const ProcessResult result = runner.run(request);
    if (!result.succeeded())
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(
        result.standardOutput.data(), static_cast<qsizetype>(result.standardOutput.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

bool pruneImages(const DockerEnvironment &environment)
{
    return runPrune(environment, { "image", "prune", "-af" });
}

bool pruneContainers(const DockerEnvironment &environment)
{
    return runPrune(environment, { "container", "prune", "-f" });
}

bool pruneVolumes(const DockerEnvironment &environment)
{
    return runPrune(environment, { "volume", "prune", "-af" });
}

bool pruneBuildCache(const DockerEnvironment &environment)
{
    return runPrune(environment, { "builder", "prune", "-af" });
}

DiskUsage dockerDiskUsage(const DockerEnvironment &environment)
{
    const auto path = ToolDetection::findExecutable("docker", environment.searchFolders);
    if (!path || !environment.runner)
        return {};
    const auto listing = runDocker(*environment.runner, *path,
        { "system", "df", "--format", "{{.Type}}\t{{.Size}}" }, environment.measureLimit);
    return listing ? parseDiskUsage(*listing) : DiskUsage {};
}

DiskUsage parseDiskUsage(const QString &listing)
{
    DiskUsage usage;
    for (const QString &line : listing.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2)
            continue;
        const QString kind = fields[0].toLower();
        const std::int64_t size = parseDockerSize(fields[1]);
        if (kind.contains(u"image"))
            usage.images = size;
        else if (kind.contains(u"container"))
            usage.containers = size;
        else if (kind.contains(u"volume"))
            usage.volumes = size;
        else if (kind.contains(u"build") || kind.contains(u"cache"))
            usage.buildCache = size;
    }
    return usage;
}

std::int64_t parseDockerSize(const QString &text)
{
    QString number = trimmedSpaces(text);
    double multiplier = 1.0;
    for (const auto &[suffix, factor] : Units) {
        if (number.endsWith(QLatin1String(suffix))) {
            number.chop(static_cast<qsizetype>(std::char_traits<char>::length(suffix)));
            multiplier = factor;
            break;
        }
    }

    // The whole text must be the number: no white space, no trailing characters.
    const QByteArray bytes = number.toUtf8();
    double value = 0.0;
    const char *end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || error != std::errc() || stop != end)
        return 0;

    // Converting a value outside the 64-bit range is undefined, so such sizes count as nothing.
    const double bytesCount = value * multiplier;
    if (!std::isfinite(bytesCount) || bytesCount >= 0x1p63 || bytesCount < -0x1p63)
        return 0;
    return static_cast<std::int64_t>(bytesCount);
}

} // namespace DockerService
