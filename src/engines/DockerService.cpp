#include "engines/DockerService.h"

#include "concurrency/LimitClock.h"
#include "engines/ToolDetection.h"
#include "platform/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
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

std::optional<std::string> toolPath(const DockerEnvironment &environment)
{
    if (!environment.runner)
        return std::nullopt;
    return ToolDetection::findExecutable("docker", environment.searchFolders);
}

// One kind of DiskUsage: what one prune frees.
using Kind = std::int64_t DockerService::DiskUsage::*;

std::optional<DockerService::DiskUsage> readVerboseUsage(const QString &listing);

using Reason = DockerService::MeasureFailure::Reason;

// One run of the tool: its output as text, or why there is none.
struct ToolRun
{
    std::optional<QString> text;
    Reason reason = Reason::Failed; // when there is no text
};

ToolRun runTool(const ProcessRunner &runner, const std::string &path,
    const std::vector<std::string> &arguments, std::chrono::milliseconds limit,
    const CancellationToken *stop)
{
    ProcessRequest request;
    request.program = path;
    request.arguments = arguments;
    request.timeLimit = limit;
    request.now = &LimitClock::now;
    if (stop)
        request.shouldStop = [stop] { return stop->isCancelled(); };
    const ProcessResult result = runner.run(request);
    switch (result.status) {
    case ProcessResult::Status::FailedToStart:
        return { std::nullopt, Reason::NotStarted };
    case ProcessResult::Status::TimedOut:
        return { std::nullopt, Reason::NoAnswer };
    case ProcessResult::Status::Crashed:
        return { std::nullopt, Reason::Crashed };
    case ProcessResult::Status::OutputTooLarge:
        return { std::nullopt, Reason::TooMuchOutput };
    case ProcessResult::Status::Stopped:
        return { std::nullopt, Reason::Stopped };
    case ProcessResult::Status::Exited:
        break;
    }
    if (result.exitCode != 0)
        return { std::nullopt, Reason::Failed };

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(
        result.standardOutput.data(), static_cast<qsizetype>(result.standardOutput.size())));
    if (decoder.hasError())
        return { std::nullopt, Reason::Unreadable };
    return { text.trimmed(), Reason::Failed };
}

// The verbose listing now, or why there is none.
DockerService::Measurement measure(
    const DockerEnvironment &environment, const std::string &path, const CancellationToken *stop)
{
    const ToolRun run = runTool(*environment.runner, path,
        { "system", "df", "--verbose", "--format", "{{json .}}" }, environment.measureLimit, stop);
    const auto usage = run.text ? readVerboseUsage(*run.text) : std::nullopt;
    if (usage)
        return { *usage, std::nullopt };
    const Reason reason = stop && stop->isCancelled() ? Reason::Stopped
        : run.text                                    ? Reason::Unreadable
                                                      : run.reason;
    return { {}, DockerService::MeasureFailure { reason, environment.measureLimit } };
}

// The listing's figures; nothing when the tool failed or printed something else.
std::optional<DockerService::DiskUsage> measure(
    const DockerEnvironment &environment, const std::string &path)
{
    const DockerService::Measurement measured = measure(environment, path, nullptr);
    return measured.failure ? std::nullopt : std::optional(measured.usage);
}

// Whether the daemon answers within a few seconds; a prune is sent to none that does not.
bool daemonAnswers(const DockerEnvironment &environment, const std::string &path)
{
    const ToolRun run = runTool(*environment.runner, path,
        { "info", "--format", "{{.ServerVersion}}" }, environment.daemonCheckLimit, nullptr);
    if (run.text)
        return true;
    if (run.reason == Reason::NoAnswer)
        qCCritical(lcCleaner, "Docker daemon did not answer within %lld ms; nothing pruned",
            static_cast<long long>(environment.daemonCheckLimit.count()));
    else
        qCCritical(lcCleaner, "Docker daemon could not be reached; nothing pruned");
    return false;
}

std::optional<std::int64_t> runPrune(const DockerEnvironment &environment, const std::string &path,
    Kind kind, const std::vector<std::string> &arguments)
{
    // Checked by the caller: the daemon answered just now.
    const auto before = measure(environment, path);
    const auto output
        = DockerService::runDocker(*environment.runner, path, arguments, environment.pruneLimit);
    if (!output)
        return std::nullopt;
    if (const auto reclaimed = DockerService::parseReclaimedSpace(*output)) {
        // The tool's total also counts what it let go of but something else still holds (a
        // build-cache layer that an image keeps), which the disk does not get back; what the
        // listing said this prune would free just before is the other bound.
        return before ? std::min(*reclaimed, (*before).*kind) : *reclaimed;
    }
    // No total printed: what the listing gives up between before and after. Without both, the
    // freed figure is unknown and nothing is claimed.
    const auto after = before ? measure(environment, path) : std::nullopt;
    if (!after)
        return 0;
    return std::max<std::int64_t>(0, (*before).*kind - (*after).*kind);
}

std::optional<std::int64_t> runPrune(
    const DockerEnvironment &environment, Kind kind, const std::vector<std::string> &arguments)
{
    const auto path = toolPath(environment);
    if (!path || !daemonAnswers(environment, *path))
        return std::nullopt;
    return runPrune(environment, *path, kind, arguments);
}

// A count the tool prints as text ("0", "3"); anything else is nothing.
std::optional<long long> countOf(const QJsonValue &value)
{
    bool ok = false;
    const long long count = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

// A size as the verbose listing prints it; a container's may be followed by its virtual size
// ("2kB (virtual 5MB)"), which is no part of what removing it frees.
std::int64_t sizeOf(const QJsonValue &value)
{
    QString text = value.toString();
    if (const qsizetype open = text.indexOf(u'('); open >= 0)
        text.truncate(open);
    return DockerService::parseDockerSize(text.trimmed());
}

QJsonArray listOf(const QJsonObject &usage, const char *name)
{
    return usage.value(QLatin1String(name)).toArray();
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
    const std::vector<std::string> &arguments, std::chrono::milliseconds limit,
    const CancellationToken *stop)
{
    return runTool(runner, path, arguments, limit, stop).text;
}

std::optional<std::int64_t> pruneImages(const DockerEnvironment &environment)
{
    return runPrune(environment, &DiskUsage::images, { "image", "prune", "-af" });
}

std::optional<std::int64_t> pruneContainers(const DockerEnvironment &environment)
{
    return runPrune(environment, &DiskUsage::containers, { "container", "prune", "-f" });
}

std::optional<std::int64_t> pruneVolumes(const DockerEnvironment &environment)
{
    const auto path = toolPath(environment);
    if (!path || !daemonAnswers(environment, *path))
        return std::nullopt;
    // The version the client and the daemon agreed on, which decides what the flags mean.
    const auto version = runDocker(*environment.runner, *path,
        { "version", "--format", "{{.Client.APIVersion}}" }, environment.measureLimit);
    return runPrune(environment, *path, &DiskUsage::volumes,
        volumePruneArguments(version ? parseApiVersion(*version) : std::nullopt));
}

std::optional<std::int64_t> pruneBuildCache(const DockerEnvironment &environment)
{
    return runPrune(environment, &DiskUsage::buildCache, { "builder", "prune", "-af" });
}

Measurement measureDiskUsage(const DockerEnvironment &environment, const CancellationToken &stop)
{
    const auto path = toolPath(environment);
    if (!path)
        return {};
    return measure(environment, *path, &stop);
}

DiskUsage parseVerboseUsage(const QString &listing)
{
    return readVerboseUsage(listing).value_or(DiskUsage {});
}

std::optional<ApiVersion> parseApiVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 2)
        return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    const ApiVersion version { parts[0].toInt(&majorOk), parts[1].toInt(&minorOk) };
    if (!majorOk || !minorOk || version.major < 0 || version.minor < 0)
        return std::nullopt;
    return version;
}

std::vector<std::string> volumePruneArguments(const std::optional<ApiVersion> &version)
{
    if (version && *version >= ApiVersion { 1, 42 })
        return { "volume", "prune", "-af" };
    return { "volume", "prune", "-f" };
}

std::optional<std::int64_t> parseReclaimedSpace(const QString &output)
{
    static const QLatin1String Labels[]
        = { QLatin1String("Total reclaimed space:"), QLatin1String("Total:") };
    const QStringList lines = output.split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        for (const QLatin1String &label : Labels) {
            if (!text.startsWith(label))
                continue;
            const QString size = text.mid(label.size()).trimmed();
            // "0B" is a figure; an unreadable one is not.
            if (size == u"0B" || size == u"0")
                return 0;
            if (const std::int64_t bytes = parseDockerSize(size); bytes > 0)
                return bytes;
        }
    }
    return std::nullopt;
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

namespace {

std::optional<DockerService::DiskUsage> readVerboseUsage(const QString &listing)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(listing.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject usage = document.object();
    DockerService::DiskUsage reclaimable;

    QSet<QString> countedImages;
    for (const QJsonValue &entry : listOf(usage, "Images")) {
        const QJsonObject image = entry.toObject();
        const QString id = image.value(QLatin1String("ID")).toString();
        if (countOf(image.value(QLatin1String("Containers"))) != 0 || id.isEmpty()
            || countedImages.contains(id))
            continue;
        countedImages.insert(id);
        reclaimable.images += sizeOf(image.value(QLatin1String("UniqueSize")));
    }
    for (const QJsonValue &entry : listOf(usage, "Containers")) {
        const QJsonObject container = entry.toObject();
        const QString state = container.value(QLatin1String("State")).toString();
        if (state == u"created" || state == u"exited" || state == u"dead")
            reclaimable.containers += sizeOf(container.value(QLatin1String("Size")));
    }
    for (const QJsonValue &entry : listOf(usage, "Volumes")) {
        const QJsonObject volume = entry.toObject();
        if (countOf(volume.value(QLatin1String("Links"))) == 0)
            reclaimable.volumes += sizeOf(volume.value(QLatin1String("Size")));
    }
    for (const QJsonValue &entry : listOf(usage, "BuildCache")) {
        const QJsonObject record = entry.toObject();
        if (record.value(QLatin1String("InUse")).toString() == u"false"
            && record.value(QLatin1String("Shared")).toString() == u"false")
            reclaimable.buildCache += sizeOf(record.value(QLatin1String("Size")));
    }
    return reclaimable;
}

} // namespace
