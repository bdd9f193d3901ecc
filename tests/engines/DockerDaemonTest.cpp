#include "engines/DockerDaemon.h"
#include "concurrency/LimitClock.h"
#include "engines/CleanerService.h"
#include "engines/DockerService.h"
#include "engines/ScannerService.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QString>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DockerService::DiskUsage;

namespace {

// Docker prints sizes rounded to a few digits, and a layer holds a little more than its file.
constexpr std::int64_t Rounding = 16 * 1024;
// The daemon's own metadata (its databases, a layer's records) may grow by a few pages while a
// prune frees data.
constexpr std::int64_t MetadataSlack = 64 * 1024;

void expectNear(std::int64_t actual, std::int64_t expected, const char *what)
{
    EXPECT_LE(std::abs(actual - expected), expected / 50 + Rounding)
        << what << ": " << actual << " bytes, expected about " << expected;
}

// The blocks the files under `folder` hold on the disk, each file once however many names it
// has; links are not followed.
std::int64_t allocatedBytes(const std::string &folder)
{
    std::int64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info
        {
        };
        if (::lstat(it->path().c_str(), &info) == 0
            && seen.insert({ info.st_dev, info.st_ino }).second)
            total += static_cast<std::int64_t>(info.st_blocks) * 512;
    }
    return total;
}

// The program runs the tool with the test's own environment: point every client at the test's
// daemon and configuration for the test's length, and put the old values back.
class DaemonEnvironment
{
public:
    explicit DaemonEnvironment(const DockerDaemon &daemon)
    {
        for (const char *name : Names) {
            const char *value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("DOCKER_HOST", daemon.host().c_str(), 1);
        ::setenv("DOCKER_CONFIG", daemon.configFolder().c_str(), 1);
        ::unsetenv("DOCKER_CONTEXT");
    }
    ~DaemonEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    DaemonEnvironment(const DaemonEnvironment &) = delete;
    DaemonEnvironment &operator=(const DaemonEnvironment &) = delete;

private:
    static constexpr const char *Names[] = { "DOCKER_HOST", "DOCKER_CONFIG", "DOCKER_CONTEXT" };
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// What the daemon holds after setUp(), made without a registry from Debian's static busybox:
// - images: qb-app:1 (used by a running container), the dangling image an earlier build of
//   qb-app:1 left (500 kB of its own, used by nothing), qb-other:1 built through BuildKit (used
//   by a stopped container, and the source of the build cache), qb-base:1 (used by nothing, all
//   of it shared);
// - containers: qb-running, which wrote 50 kB to its own layer and 200 kB to the volume qb-live,
//   and qb-stopped, which wrote 100 kB to its own layer;
// - volumes: qb-live (in use) and qb-orphan, 700 kB a container left there.
struct Fixture
{
    const DockerDaemon &daemon;
    TempTree context;

    static constexpr std::int64_t DanglingImage = 500'000;
    static constexpr std::int64_t StoppedContainer = 100'000;
    static constexpr std::int64_t OrphanVolume = 700'000;
    static constexpr std::int64_t LiveVolumeFile = 200'000;

    // Empty when everything was made; else the step that failed.
    std::string setUp()
    {
        context.dir("base/bin");
        fs::copy_file("/bin/busybox", context.path("base/bin/busybox"));
        for (const char *applet : { "sh", "head", "sleep" })
            context.symlink("busybox", std::string("base/bin/") + applet);
        ProcessRequest tar;
        tar.program = "/bin/tar";
        tar.arguments = { "-C", context.path("base"), "-cf", context.path("base.tar"), "." };
        if (!SystemProcessRunner().run(tar).succeeded())
            return "tar of the base image";
        context.file("app/Dockerfile", "FROM qb-base:1\nCOPY blob /blob\n");
        context.file("other/Dockerfile", "FROM qb-base:1\nCOPY blob /blob\n");
        context.file("other/blob", std::string(300'000, 'o'));

        const std::string running = "head -c 50000 /dev/urandom > /scratch && head -c "
            + std::to_string(LiveVolumeFile) + " /dev/urandom > /data/keep && exec sleep 600";
        const std::string stopped
            = "head -c " + std::to_string(StoppedContainer) + " /dev/urandom > /x";
        const std::string orphan
            = "head -c " + std::to_string(OrphanVolume) + " /dev/urandom > /data/db";
        const std::vector<std::string> legacy { "DOCKER_BUILDKIT=0" };
        const std::vector<std::string> buildKit { "DOCKER_BUILDKIT=1" };
        struct Step
        {
            std::vector<std::string> arguments;
            std::vector<std::string> environment {};
            std::string blob {}; // written to app/blob first
        };
        const std::vector<Step> steps {
            { { "import", context.path("base.tar"), "qb-base:1" } },
            { { "build", "-q", "-t", "qb-app:1", context.path("app") }, legacy, randomBlob() },
            { { "build", "-q", "-t", "qb-app:1", context.path("app") }, legacy, randomBlob() },
            { { "build", "-q", "-t", "qb-other:1", context.path("other") }, buildKit },
            { { "volume", "create", "qb-live" } },
            { { "run", "-d", "--network", "none", "--name", "qb-running", "-v", "qb-live:/data",
                "qb-app:1", "/bin/sh", "-c", running } },
            { { "run", "--network", "none", "--name", "qb-stopped", "qb-other:1", "/bin/sh", "-c",
                stopped } },
            { { "run", "--rm", "--network", "none", "-v", "qb-orphan:/data", "qb-base:1", "/bin/sh",
                "-c", orphan } },
        };
        for (const Step &step : steps) {
            if (!step.blob.empty())
                context.file("app/blob", step.blob);
            if (!daemon.client(step.arguments, step.environment))
                return "docker " + step.arguments[0] + " " + step.arguments[1];
        }
        // The running container writes while `run -d` has already returned.
        for (int i = 0; i < 100 && liveVolumeFileSize() != LiveVolumeFile; ++i)
            std::this_thread::sleep_for(100ms);
        return liveVolumeFileSize() == LiveVolumeFile ? std::string()
                                                      : "the running container's writes";
    }

    // Everything gone, for the next client's round.
    bool tearDown() const
    {
        const auto containers = daemon.client({ "ps", "-aq" });
        if (!containers)
            return false;
        std::vector<std::string> remove { "rm", "-f" };
        std::istringstream ids(*containers);
        for (std::string id; ids >> id;)
            remove.push_back(id);
        return (remove.size() == 2 || daemon.client(remove))
            && daemon.client({ "system", "prune", "-af", "--volumes" })
            && daemon.client({ "builder", "prune", "-af" });
    }

    std::int64_t liveVolumeFileSize() const { return liveVolumeFileSizeOf(daemon); }

    static std::int64_t liveVolumeFileSizeOf(const DockerDaemon &daemon)
    {
        std::error_code error;
        const auto size = fs::file_size(daemon.dataRoot() + "/volumes/qb-live/_data/keep", error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }

    static std::string randomBlob()
    {
        std::string blob(DanglingImage, '\0');
        std::FILE *random = std::fopen("/dev/urandom", "rb");
        if (random) {
            std::fread(blob.data(), 1, blob.size(), random);
            std::fclose(random);
        }
        return blob;
    }
};

// The summary's RECLAIMABLE column ("2.482MB (75%)"), kind by kind, as the tool itself says.
DiskUsage summaryReclaimable(const DockerDaemon &daemon)
{
    DiskUsage usage;
    const auto listing
        = daemon.client({ "system", "df", "--format", "{{.Type}}\t{{.Reclaimable}}" });
    std::istringstream lines(listing.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string kind = line.substr(0, tab);
        const std::string size = line.substr(tab + 1, line.find(' ', tab) - tab - 1);
        const std::int64_t bytes = DockerService::parseDockerSize(QString::fromStdString(size));
        if (kind == "Images")
            usage.images = bytes;
        else if (kind == "Containers")
            usage.containers = bytes;
        else if (kind == "Local Volumes")
            usage.volumes = bytes;
        else if (kind == "Build Cache")
            usage.buildCache = bytes;
    }
    return usage;
}

void checkScanAndCleaning(const DockerDaemon &daemon, const DockerEnvironment &environment)
{
    const DiskUsage summary = summaryReclaimable(daemon);
    const DiskUsage offered
        = DockerService::measureDiskUsage(environment, CancellationToken {}).usage;
    // Only the dangling image: the images of the running and the stopped container stay, and the
    // base image shares all it holds.
    expectNear(offered.images, Fixture::DanglingImage, "images offered");
    EXPECT_LE(offered.images, summary.images);
    // Only the stopped container's layer, not the running one's.
    expectNear(offered.containers, Fixture::StoppedContainer, "containers offered");
    expectNear(offered.containers, summary.containers, "containers against the summary");
    // Only the volume no container uses.
    expectNear(offered.volumes, Fixture::OrphanVolume, "volumes offered");
    expectNear(offered.volumes, summary.volumes, "volumes against the summary");
    EXPECT_GT(offered.buildCache, 0);
    expectNear(offered.buildCache, summary.buildCache, "build cache against the summary");

    const CacheCategoryData category
        = ScannerService::buildDockerCategory({ "Docker", "cube.fill", {} }, offered);
    ASSERT_EQ(category.items.size(), 4u);
    CleanerEnvironment cleaner;
    cleaner.docker = environment;
    std::int64_t recovered = 0;
    const std::int64_t rootBefore = allocatedBytes(daemon.dataRoot());
    std::vector<std::int64_t> freed;
    for (const CacheItemData &item : category.items) {
        const std::int64_t before = allocatedBytes(daemon.dataRoot());
        const CleanOutcome outcome = CleanerService::runDockerCleanup(item, cleaner);
        const std::int64_t after = allocatedBytes(daemon.dataRoot());
        EXPECT_EQ(outcome.status, CleanOutcome::Status::Removed)
            << item.name << ": " << outcome.error;
        EXPECT_EQ(outcome.scannedBytes, item.size) << item.name;
        // Never more than the disk got back.
        EXPECT_LE(outcome.freedBytes, before - after + MetadataSlack)
            << item.name << " reported " << outcome.freedBytes
            << " bytes freed; the data root lost " << before - after;
        freed.push_back(outcome.freedBytes);
        recovered += outcome.freedBytes;
    }
    expectNear(freed[0], offered.images, "images freed against the offer");
    expectNear(freed[1], offered.containers, "containers freed against the offer");
    expectNear(freed[2], offered.volumes, "volumes freed against the offer");
    // Pruning the images left the layers they shared with the build cache to it alone.
    EXPECT_GE(freed[3], offered.buildCache);
    EXPECT_LE(recovered, rootBefore - allocatedBytes(daemon.dataRoot()) + MetadataSlack);

    // What a container uses stayed: the running container, its volume and the volume's data.
    EXPECT_EQ(
        daemon.client({ "inspect", "--format", "{{.State.Running}}", "qb-running" }), "true\n");
    EXPECT_EQ(Fixture::liveVolumeFileSizeOf(daemon), Fixture::LiveVolumeFile);
    EXPECT_FALSE(fs::exists(daemon.dataRoot() + "/volumes/qb-orphan"));
    EXPECT_EQ(daemon.client({ "ps", "-aq", "--filter", "status=exited" }), "");
    EXPECT_EQ(daemon.client({ "image", "ls", "-q", "--filter", "dangling=true" }), "");
    EXPECT_EQ(summaryReclaimable(daemon).volumes, 0);

    // Nothing left to prune: the prune succeeds and says it freed nothing.
    const CleanOutcome again = CleanerService::runDockerCleanup(category.items[2], cleaner);
    EXPECT_EQ(again.status, CleanOutcome::Status::Removed);
    EXPECT_EQ(again.freedBytes, 0);
}

} // namespace

// A real daemon (Debian's 20.10, API 1.41) with images, containers, volumes and build cache, each
// partly in use; scanned and cleaned with every client present: Debian's own and, where one is
// installed, a newer client, which talks API 1.41 to this daemon too.
TEST(DockerDaemon, OffersAndRecoversWhatThePrunesFree)
{
    if (::access("/bin/busybox", X_OK) != 0)
        GTEST_SKIP() << "/bin/busybox is missing: scripts/setup.sh installs busybox-static";
    DockerDaemon daemon;
    if (!daemon.skipReason().empty())
        GTEST_SKIP() << daemon.skipReason();
    const DaemonEnvironment pointed(daemon);

    int clients = 0;
    for (const char *folder : { "/usr/bin/", "/usr/local/bin/" }) {
        const std::string path = std::string(folder) + "docker";
        if (::access(path.c_str(), X_OK) != 0)
            continue;
        DockerEnvironment environment;
        environment.searchFolders = { folder };
        environment.runner = std::make_shared<SystemProcessRunner>();
        environment.measureLimit = 60s;
        environment.pruneLimit = 60s;
        const auto version = DockerService::runDocker(*environment.runner, path,
            { "version", "--format", "{{.Client.Version}}, API {{.Client.APIVersion}}" }, 30s);
        // Which client this round uses, for whoever reads the log.
        std::cout << "[ client   ] " << path << " "
                  << version.value_or("(no version)").toStdString() << std::endl;
        SCOPED_TRACE(path);
        ++clients;

        Fixture fixture { daemon, {} };
        const std::string failed = fixture.setUp();
        ASSERT_EQ(failed, "") << "making the fixture failed at: " << failed;
        checkScanAndCleaning(daemon, environment);
        ASSERT_TRUE(fixture.tearDown());
    }
    EXPECT_GE(clients, 1);
}

namespace {

// The real runner, noting the first argument of every run and how often the runs read their
// clock: once a run has read it, its deadline is fixed and a move of LimitClock counts.
struct WatchedRunner final : ProcessRunner
{
    mutable std::mutex mutex;
    mutable std::vector<std::string> commands;
    mutable std::atomic<int> clockReads { 0 };

    ProcessResult run(const ProcessRequest &request) const override
    {
        {
            std::lock_guard lock(mutex);
            commands.push_back(request.arguments.empty() ? "" : request.arguments.front());
        }
        ProcessRequest watched = request;
        watched.now = [this, now = request.now] {
            const auto time = now ? now() : std::chrono::steady_clock::now();
            ++clockReads;
            return time;
        };
        return SystemProcessRunner().run(watched);
    }
};

} // namespace

// The daemon stopped (SIGSTOP) after a scan: a prune is refused once the daemon check's few
// seconds have passed (LimitClock moved past them), with nothing sent but the check; resumed,
// the daemon gets its prune.
TEST(DockerDaemon, StoppedDaemonGetsNoPrune)
{
    DockerDaemon daemon;
    if (!daemon.skipReason().empty())
        GTEST_SKIP() << daemon.skipReason();
    const DaemonEnvironment pointed(daemon);
    auto watched = std::make_shared<WatchedRunner>();
    DockerEnvironment environment;
    environment.searchFolders = { "/usr/bin/" };
    environment.runner = watched;
    environment.measureLimit = 10min;
    environment.pruneLimit = 10min;
    CleanerEnvironment cleaner;
    cleaner.docker = environment;
    const CacheItemData images { "Images", "docker:images", 1'000, true, {} };

    ASSERT_EQ(::kill(daemon.pid(), SIGSTOP), 0);
    struct Resume
    {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume { daemon.pid() };
    CleanOutcome outcome;
    std::thread cleaning([&] { outcome = CleanerService::runDockerCleanup(images, cleaner); });
    while (watched->clockReads.load() < 2)
        std::this_thread::sleep_for(5ms);
    LimitClock::advance(environment.daemonCheckLimit + 1s);
    cleaning.join();
    EXPECT_EQ(outcome.status, CleanOutcome::Status::PruneFailed);
    EXPECT_EQ(outcome.freedBytes, 0);
    {
        std::lock_guard lock(watched->mutex);
        EXPECT_EQ(watched->commands, std::vector<std::string> { "info" });
    }

    ASSERT_EQ(::kill(daemon.pid(), SIGCONT), 0);
    environment.runner = std::make_shared<SystemProcessRunner>();
    cleaner.docker = environment;
    EXPECT_EQ(
        CleanerService::runDockerCleanup(images, cleaner).status, CleanOutcome::Status::Removed);
}
