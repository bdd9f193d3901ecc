#pragma once

#include "concurrency/CancellationToken.h"
#include "platform/ProcessRunner.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Where the container tool is looked for, how it is run and how long a run may take.
struct DockerEnvironment
{
    // Searched in order for an executable "docker"; never PATH.
    std::vector<std::string> searchFolders;
    std::shared_ptr<const ProcessRunner> runner;
    std::chrono::milliseconds measureLimit { std::chrono::seconds(30) };
    std::chrono::milliseconds pruneLimit { std::chrono::minutes(10) };
    // How long the daemon has to answer before a prune: a prune sent to a daemon that is stopped
    // or deaf would wait out the whole pruneLimit.
    std::chrono::milliseconds daemonCheckLimit { std::chrono::seconds(5) };

    // The machine's executable folders (ToolLocations) and the real process runner.
    static DockerEnvironment system();
};

// Measures and prunes container data through the container tool's own command line, with fixed
// argument lists and no shell. Stateless; the tool is looked up anew for every operation. Every
// operation blocks its caller until the tool ends or its time limit kills it, so call them from a
// worker thread, never the GUI thread. A missing tool, a failed, killed or silent run are all
// "nothing": no result from a prune, zeros from the measurement, with the reason the measurement
// failed; nothing is thrown. Limits count on LimitClock.
namespace DockerService {

// What each prune would free now, in bytes: not what each kind takes, since a prune leaves what a
// container still uses.
struct DiskUsage
{
    std::int64_t images = 0;
    std::int64_t containers = 0;
    std::int64_t volumes = 0;
    std::int64_t buildCache = 0;

    bool operator==(const DiskUsage &) const = default;
};

// Why the tool's data could not be measured although the tool is there.
struct MeasureFailure
{
    enum class Reason {
        NotStarted, // the tool could not be started
        NoAnswer, // still running at the limit: the daemon did not answer in time
        Failed, // the tool exited with a status other than 0 (most often: no daemon to talk to)
        Crashed, // the tool was ended by a signal
        TooMuchOutput, // the tool printed more than any listing holds
        Unreadable, // the tool printed something that is not the listing
        Stopped, // the scan was stopped while the tool ran
    };
    Reason reason = Reason::Failed;
    std::chrono::milliseconds limit {}; // the time the tool had

    bool operator==(const MeasureFailure &) const = default;
};

// Runs the tool at `path` and gives its standard output as text, trimmed of white space at both
// ends; nothing when it could not start, did not exit with status 0, was killed at the limit or
// by `stop`, or printed bytes that are not UTF-8. When `stop` is cancelled while the tool runs,
// the tool ends at once with its process group.
std::optional<QString> runDocker(const ProcessRunner &runner, const std::string &path,
    const std::vector<std::string> &arguments, std::chrono::milliseconds limit,
    const CancellationToken *stop = nullptr);

// Each prune gives the bytes it freed, or nothing when the tool is missing, the daemon did not
// answer within daemonCheckLimit (then nothing is pruned) or the run failed.
// The figure is the tool's "Total reclaimed space", but never more than the verbose listing said
// the prune would free just before it: the tool's total also counts data it let go of that
// something else still holds (a build-cache layer an image keeps). A prune that prints no total
// gives what the listing lost between before and after, or 0 when that cannot be measured; never
// the scan's figure. Images: every image no container uses; containers: the stopped ones;
// volumes: every volume no container uses, with its data; build cache: all of it that no build is
// using.
std::optional<std::int64_t> pruneImages(const DockerEnvironment &environment);
std::optional<std::int64_t> pruneContainers(const DockerEnvironment &environment);
std::optional<std::int64_t> pruneVolumes(const DockerEnvironment &environment);
std::optional<std::int64_t> pruneBuildCache(const DockerEnvironment &environment);

// What each prune would free now. `failure` is set when the tool is there but its data could not
// be measured (the usage is then zeros); a missing tool is no failure, it has nothing to measure.
// Cancelling `stop` ends the tool at once (Stopped).
struct Measurement
{
    DiskUsage usage;
    std::optional<MeasureFailure> failure;
};
Measurement measureDiskUsage(const DockerEnvironment &environment, const CancellationToken &stop);

// The verbose usage listing as one JSON object ("Images", "Containers", "Volumes", "BuildCache",
// each a list of records whose numbers are texts as the tool prints them), turned into what each
// prune would free:
// - images that no container, running or stopped, uses, each by its unique size (what it shares
//   with another image stays); an image listed twice counts once;
// - containers that are not running ("created", "exited", "dead"), by their writable layer;
// - volumes that no container uses (links "0");
// - build-cache records neither in use nor shared.
// A record whose count or state is missing or unreadable is taken as in use. Anything that is not
// such an object gives zeros.
DiskUsage parseVerboseUsage(const QString &listing);

// The API version the tool talks, as "docker version" prints it ("1.41"): major and minor.
struct ApiVersion
{
    int major = 0;
    int minor = 0;

    auto operator<=>(const ApiVersion &) const = default;
};
std::optional<ApiVersion> parseApiVersion(const QString &text);

// The volume prune's arguments for the API version in use: from 1.42 on, "volume prune -f" keeps
// named volumes and "-a" is needed to remove every unused one; before 1.42, "-f" already removes
// them all and "-a" does not exist (the tool refuses it). An unknown version gets "-f".
std::vector<std::string> volumePruneArguments(const std::optional<ApiVersion> &version);

// The figure of the last "Total reclaimed space: <size>" (or "Total: <size>") line of a prune's
// output; nothing when no such line names a size.
std::optional<std::int64_t> parseReclaimedSpace(const QString &output);

// A size as the tool prints it ("12.5GB", "1.5kB", "0B", "512"), in decimal units up to PB.
// Anything that does not parse, or whose value is not finite or does not fit, is 0.
std::int64_t parseDockerSize(const QString &text);

} // namespace DockerService
