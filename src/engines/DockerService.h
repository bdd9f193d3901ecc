#pragma once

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

    // The machine's executable folders (ToolLocations) and the real process runner.
    static DockerEnvironment system();
};

// Measures and prunes container data through the container tool's own command line, with fixed
// argument lists and no shell. Stateless; the tool is looked up anew for every operation. Every
// operation blocks its caller until the tool ends or its time limit kills it, so call them from a
// worker thread, never the GUI thread. A missing tool, a failed, killed or silent run are all
// "nothing": false from a prune, zeros from the measurement; nothing is thrown.
namespace DockerService {

struct DiskUsage
{
    std::int64_t images = 0;
    std::int64_t containers = 0;
    std::int64_t volumes = 0;
    std::int64_t buildCache = 0;

    bool operator==(const DiskUsage &) const = default;
};

// Runs the tool at `path` and gives its standard output as text, trimmed of white space at both
// ends; nothing when it could not start, did not exit with status 0, was killed at the limit or
// printed bytes that are not UTF-8.
std::optional<QString> runDocker(const ProcessRunner &runner, const std::string &path,
    const std::vector<std::string> &arguments, std::chrono::milliseconds limit);

bool pruneImages(const DockerEnvironment &environment);
bool pruneContainers(const DockerEnvironment &environment);
bool pruneVolumes(const DockerEnvironment &environment);
bool pruneBuildCache(const DockerEnvironment &environment);

DiskUsage dockerDiskUsage(const DockerEnvironment &environment);

// The lines "<kind>\t<size>" of the usage listing; a later line of a kind replaces an earlier.
DiskUsage parseDiskUsage(const QString &listing);

// A size as the tool prints it ("12.5GB", "1.5kB", "0B", "512"), in decimal units up to PB.
// Anything that does not parse, or whose value is not finite or does not fit, is 0.
std::int64_t parseDockerSize(const QString &text);

} // namespace DockerService
