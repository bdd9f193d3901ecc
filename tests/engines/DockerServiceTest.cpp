/*
 * Tests the Docker disk-usage service from two sides. The parsers for sizes, the verbose listing,
 * reclaimed totals and API versions get strings directly through parameterised suites. Measuring
 * and pruning run against a shell script installed as "docker" in a temporary tree of search
 * folders. FakeDocker builds that tree and environment, and the script logs its arguments so a
 * case can check which command ran; answering makes it reply per subcommand. Limits are ended by
 * moving LimitClock forward rather than waiting, and the last tests use the real client against a
 * daemon that never answers.
 */
#include "engines/DockerService.h"
#include "concurrency/LimitClock.h"
#include "engines/CountingRunner.h"
#include "engines/DeafDaemon.h"
#include "support/ProcessGroup.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using DockerService::DiskUsage;

namespace {

// A fake machine: the three executable folders live under a temporary root, and "docker" is a
// shell script written for each case.
struct FakeDocker
{
    // Every path the environment and the script use lies under this root, so a FakeDocker must
    // outlive any call made with its environment.
    TempTree tree;
    DockerEnvironment environment;

    FakeDocker()
    {
        // Folders in search order: UsesTheFirstFolderHoldingTheTool relies on opt/homebrew/bin
        // being tried before usr/bin.
        environment.searchFolders = { tree.path("usr/local/bin/"), tree.path("opt/homebrew/bin/"),
            tree.path("usr/bin/") };
        // A real runner, so the installed script actually executes;
        // StartsNothingWithoutAnExecutableTool replaces it with a counting runner.
        environment.runner = std::make_shared<SystemProcessRunner>();
        // Generous limits so a slow process start is never mistaken for a timeout; only the
        // hanging failure case shortens them.
        environment.measureLimit = 20s;
        environment.pruneLimit = 20s;
    }

    // The script records its arguments, one per line, before running `body`.
    void install(const std::string &body, const std::string &folder = "usr/local/bin")
    {
        // The script redirects with ">", so the log is rewritten on each invocation and holds only
        // the arguments of the last command run.
        const std::string log = tree.path("arguments.log");
        tree.file(folder + "/docker",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\n" + body
                + "\n");
        // Without the execute bits the service treats the tool as absent, as
        // StartsNothingWithoutAnExecutableTool shows with 0644.
        tree.chmod(folder + "/docker", 0755);
    }

    std::string recordedArguments() const
    {
        QFile file(QString::fromStdString(tree.path("arguments.log")));
        // "(not run)" marks a missing log, which no real argument list can equal, so a case can
        // tell that the script never ran.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(not run)";
    }
};

// The verbose listing as the tool prints it (one JSON object), with what each prune leaves: an
// image a running container uses and one a stopped container uses, a running container, a volume
// a container uses and shared or in-use build cache. What each prune would free: images 12.5 GB,
// containers 1.5 kB, volumes 3 MB, build cache 1.2 TB.
constexpr const char *FullListing = R"({"Images":[
{"Containers":"1","ID":"sha256:aa","Size":"30GB","SharedSize":"1GB","UniqueSize":"29GB"},
{"Containers":"0","ID":"sha256:bb","Size":"13GB","SharedSize":"1GB","UniqueSize":"12GB"},
{"Containers":"2","ID":"sha256:cc","Size":"2GB","SharedSize":"0B","UniqueSize":"2GB"},
{"Containers":"0","ID":"sha256:dd","Size":"1.5GB","SharedSize":"1GB","UniqueSize":"500MB"}],
"Containers":[
{"ID":"c1","State":"running","Size":"7MB"},
{"ID":"c2","State":"exited","Size":"1kB"},
{"ID":"c3","State":"created","Size":"500B"}],
"Volumes":[
{"Name":"live","Links":"1","Size":"9GB"},
{"Name":"orphan","Links":"0","Size":"3MB"}],
"BuildCache":[
{"ID":"b1","InUse":"false","Shared":"false","Size":"1.2TB"},
{"ID":"b2","InUse":"false","Shared":"true","Size":"5GB"},
{"ID":"b3","InUse":"true","Shared":"false","Size":"6GB"}]})";

std::string printing(const std::string &text)
{
    // The quoted 'EOF' delimiter stops the shell from expanding "$" or backslashes in the text, so
    // JSON passes through verbatim; the text must not contain a line that is exactly EOF.
    return "cat <<'EOF'\n" + text + "\nEOF";
}

} // namespace

struct DockerSizeCase
{
    const char *name;
    const char *text;
    // The expected value in decimal bytes, 0 for any text the parser rejects.
    std::int64_t bytes;
};

class DockerSizeParsing : public ::testing::TestWithParam<DockerSizeCase>
{
};

TEST_P(DockerSizeParsing, GivesDecimalBytes)
{
    // Units are decimal: "12.5GB" gives 12.5 × 1,000,000,000 = 12,500,000,000, and "1.5kB" gives
    // 1,500.
    EXPECT_EQ(DockerService::parseDockerSize(QString::fromUtf8(GetParam().text)), GetParam().bytes);
}

// Rejected forms all give 0: a space before the unit, "GiB", a leading newline, words, inf, nan,
// and values past the signed 64-bit range, so "9.3e18B" gives 0 while "9.2e18B" fits. A fraction
// below one byte is truncated: "1.0000000009kB" is 1,000.0000009, which gives 1,000.
INSTANTIATE_TEST_SUITE_P(Sizes, DockerSizeParsing,
    ::testing::Values(DockerSizeCase { "Gigabytes", "12.5GB", 12'500'000'000 },
        DockerSizeCase { "Kilobytes", "1.5kB", 1'500 }, DockerSizeCase { "ZeroBytes", "0B", 0 },
        DockerSizeCase { "BareNumber", "512", 512 },
        DockerSizeCase { "PaddedWithSpaces", " 3MB ", 3'000'000 },
        DockerSizeCase { "PaddedWithTabs", "\t3MB\t", 3'000'000 },
        DockerSizeCase { "Terabytes", "1.2TB", 1'200'000'000'000 },
        DockerSizeCase { "CapitalKilobytes", "4KB", 4'000 },
        DockerSizeCase { "Petabytes", "1PB", 1'000'000'000'000'000 },
        DockerSizeCase { "FractionTruncated", "1.0000000009kB", 1'000 },
        DockerSizeCase { "Empty", "", 0 }, DockerSizeCase { "OnlyTheUnit", "B", 0 },
        DockerSizeCase { "SpaceBeforeUnit", "1.5 GB", 0 },
        DockerSizeCase { "BinaryUnit", "1GiB", 0 },
        DockerSizeCase { "LineBreakIsNotPadding", "\n3MB", 0 },
        DockerSizeCase { "Words", "lots", 0 }, DockerSizeCase { "Infinite", "infGB", 0 },
        DockerSizeCase { "NotANumber", "nanB", 0 },
        DockerSizeCase { "BeyondDoubleRange", "1e400B", 0 },
        DockerSizeCase { "BeyondSigned64Bits", "9.3e18B", 0 },
        DockerSizeCase { "HugeButFinite", "1e300PB", 0 },
        DockerSizeCase { "LargestThatFits", "9.2e18B", 9'200'000'000'000'000'000 }),
    [](const auto &info) { return std::string(info.param.name); });

struct DockerListingCase
{
    const char *name;
    const char *listing;
    // Initialised in the order images, containers, volumes, build cache, as the expected figures
    // below show.
    DiskUsage usage;
};

class DockerListingParsing : public ::testing::TestWithParam<DockerListingCase>
{
};

TEST_P(DockerListingParsing, GivesWhatEachPruneFrees)
{
    EXPECT_EQ(
        DockerService::parseVerboseUsage(QString::fromUtf8(GetParam().listing)), GetParam().usage);
}

// For FullListing: unused images bb (12GB unique) and dd (500MB) make 12.5 GB; stopped containers
// c2 (1kB) and c3 (500B) make 1.5 kB; the unlinked volume makes 3 MB; only b1 is neither shared
// nor in use, giving 1.2 TB. A duplicate ID counts once; a missing, "N/A" or negative container
// count, or a missing ID, keeps the image.
INSTANTIATE_TEST_SUITE_P(Listings, DockerListingParsing,
    ::testing::Values(DockerListingCase { "EveryKind", FullListing,
                          { 12'500'000'000, 1'500, 3'000'000, 1'200'000'000'000 } },
        DockerListingCase { "ImageUsedByAnyContainerStays",
            R"({"Images":[{"Containers":"1","ID":"a","UniqueSize":"5GB"},
                {"Containers":"3","ID":"b","UniqueSize":"1GB"}]})",
            { 0, 0, 0, 0 } },
        DockerListingCase { "ImageCountedByWhatItDoesNotShare",
            R"({"Images":[{"Containers":"0","ID":"a","Size":"5GB","UniqueSize":"0B"},
                {"Containers":"0","ID":"b","Size":"2GB","UniqueSize":"1.5MB"}]})",
            { 1'500'000, 0, 0, 0 } },
        DockerListingCase { "ImageListedTwiceCountsOnce",
            R"({"Images":[{"Containers":"0","ID":"a","UniqueSize":"1kB"},
                {"Containers":"0","ID":"a","UniqueSize":"1kB"}]})",
            { 1'000, 0, 0, 0 } },
        DockerListingCase { "ImageWithUnknownUseStays",
            R"({"Images":[{"Containers":"N/A","ID":"a","UniqueSize":"1kB"},
                {"ID":"b","UniqueSize":"2kB"},{"Containers":"-1","ID":"c","UniqueSize":"4kB"},
                {"Containers":"0","UniqueSize":"8kB"}]})",
            { 0, 0, 0, 0 } },
        DockerListingCase { "OnlyContainersThatAreNotRunning",
            R"({"Containers":[{"State":"running","Size":"1kB"},{"State":"paused","Size":"2kB"},
                {"State":"restarting","Size":"4kB"},{"State":"removing","Size":"8kB"},
                {"Size":"16kB"},{"State":"exited","Size":"10B"},{"State":"created","Size":"20B"},
                {"State":"dead","Size":"40B"}]})",
            { 0, 70, 0, 0 } },
        DockerListingCase { "ContainerVirtualSizeLeftOut",
            R"json({"Containers":[{"State":"exited","Size":"2kB (virtual 5MB)"}]})json",
            { 0, 2'000, 0, 0 } },
        DockerListingCase { "OnlyVolumesNoContainerUses",
            R"({"Volumes":[{"Links":"2","Size":"1GB"},{"Links":"N/A","Size":"2GB"},
                {"Size":"3GB"},{"Links":"0","Size":"N/A"},{"Links":"0","Size":"4kB"}]})",
            { 0, 0, 4'000, 0 } },
        DockerListingCase { "OnlyBuildCacheNeitherSharedNorInUse",
            R"({"BuildCache":[{"InUse":"false","Shared":"false","Size":"1kB"},
                {"InUse":"true","Shared":"false","Size":"1GB"},
                {"InUse":"false","Shared":"true","Size":"2GB"},{"Size":"3GB"}]})",
            { 0, 0, 0, 1'000 } },
        DockerListingCase { "SummaryTableIsNotTheListing",
            "Images\t12.5GB\nContainers\t1.5kB\nLocal Volumes\t3MB\nBuild Cache\t0B",
            { 0, 0, 0, 0 } },
        DockerListingCase { "ListsOfOtherShapesIgnored",
            R"({"Images":{"Containers":"0","ID":"a","UniqueSize":"1kB"},"Volumes":[7,"x"]})",
            { 0, 0, 0, 0 } },
        DockerListingCase { "NotAnObject", "[]", { 0, 0, 0, 0 } },
        DockerListingCase { "Empty", "", { 0, 0, 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

struct ReclaimedCase
{
    const char *name;
    const char *output;
    // std::nullopt when the output has no readable total line, as opposed to a total of zero.
    std::optional<std::int64_t> bytes;
};

class DockerReclaimedParsing : public ::testing::TestWithParam<ReclaimedCase>
{
};

TEST_P(DockerReclaimedParsing, TakesTheToolsTotal)
{
    EXPECT_EQ(
        DockerService::parseReclaimedSpace(QString::fromUtf8(GetParam().output)), GetParam().bytes);
}

// Both "Total reclaimed space:" and a bare "Total:" line are read, and when several appear the
// last one decides: 1kB then 2kB gives 2,000.
INSTANTIATE_TEST_SUITE_P(Outputs, DockerReclaimedParsing,
    ::testing::Values(
        ReclaimedCase { "ImagePrune",
            "Deleted Images:\nuntagged: app:1\ndeleted: sha256:41fa\n\nTotal reclaimed space: "
            "512kB",
            512'000 },
        ReclaimedCase { "NothingReclaimed", "Total reclaimed space: 0B", 0 },
        ReclaimedCase {
            "BuildxTotal", "ID\tRECLAIMABLE\tSIZE\nx1\ttrue\t2MB\nTotal:\t2.1MB", 2'100'000 },
        ReclaimedCase {
            "LastTotalWins", "Total reclaimed space: 1kB\nTotal reclaimed space: 2kB", 2'000 },
        ReclaimedCase { "NoTotalLine", "Deleted Volumes:\ndata", std::nullopt },
        ReclaimedCase { "UnreadableTotal", "Total reclaimed space: lots", std::nullopt },
        ReclaimedCase { "Empty", "", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

struct ApiVersionCase
{
    const char *name;
    const char *text;
    const char *arguments; // the volume prune's, joined by spaces
};

class DockerVolumeFlags : public ::testing::TestWithParam<ApiVersionCase>
{
};

TEST_P(DockerVolumeFlags, FollowTheApiVersion)
{
    // The parsed version goes straight into the argument builder, so this checks both together;
    // the loop joins with single spaces.
    const auto arguments = DockerService::volumePruneArguments(
        DockerService::parseApiVersion(QString::fromUtf8(GetParam().text)));
    std::string joined;
    for (const std::string &argument : arguments)
        joined += (joined.empty() ? "" : " ") + argument;
    EXPECT_EQ(joined, GetParam().arguments);
}

// Parts are compared as numbers, so "1.9" (minor 9 below 42) keeps the old flags, and "2.0" gets
// -a. Three parts, words or empty text fall back to plain "-f", which every version takes.
INSTANTIATE_TEST_SUITE_P(Versions, DockerVolumeFlags,
    ::testing::Values(ApiVersionCase { "Debian12", "1.41", "volume prune -f" },
        ApiVersionCase { "FirstWithAll", "1.42", "volume prune -af" },
        ApiVersionCase { "Newer", "1.50", "volume prune -af" },
        ApiVersionCase { "NextMajor", "2.0", "volume prune -af" },
        ApiVersionCase { "MinorAboveTen", "1.9", "volume prune -f" },
        ApiVersionCase { "Padded", " 1.43\n", "volume prune -af" },
        ApiVersionCase { "ThreeParts", "1.42.1", "volume prune -f" },
        ApiVersionCase { "NotAVersion", "unknown", "volume prune -f" },
        ApiVersionCase { "Empty", "", "volume prune -f" }),
    [](const auto &info) { return std::string(info.param.name); });

// A tool that answers each command as the real one does: the listing for "system", API 1.41 for
// "version", a total for a prune; then runs `after`.
std::string answering(const std::string &after, const std::string &apiVersion = "1.41")
{
    // `after` runs once the case statement is done, for every subcommand, so "exit 1" fails the
    // listing, the version query and the prune alike.
    return "case \"$1\" in\nsystem) " + printing(FullListing) + "\n;;\nversion) echo '" + apiVersion
        + "' ;;\n*) echo 'Total reclaimed space: 5GB' ;;\nesac\n" + after;
}

using Reason = DockerService::MeasureFailure::Reason;

struct DockerFailureCase
{
    const char *name;
    const char *after;
    Reason reason;
    // Short only where the limit is the failure: elsewhere a slow start must not stand in for it.
    std::chrono::milliseconds limit = 20s;
};

class DockerRunFailure : public ::testing::TestWithParam<DockerFailureCase>
{
};

// Whatever the tool printed, a run that did not end cleanly with UTF-8 text measures nothing,
// says why, and prunes nothing.
TEST_P(DockerRunFailure, MeasuresZeroSaysWhyAndPrunesNothing)
{
    FakeDocker docker;
    // The same limit goes to all three checks, so the reported failure always names the limit that
    // was in force.
    docker.environment.measureLimit = GetParam().limit;
    docker.environment.pruneLimit = GetParam().limit;
    docker.environment.daemonCheckLimit = GetParam().limit;
    docker.install(answering(GetParam().after));
    const CancellationToken never;
    const DockerService::Measurement measured
        = DockerService::measureDiskUsage(docker.environment, never);
    EXPECT_EQ(measured.usage, DiskUsage {});
    EXPECT_EQ(
        measured.failure, (DockerService::MeasureFailure { GetParam().reason, GetParam().limit }));
    // A default-constructed token must give the same empty result as the named one.
    EXPECT_EQ(DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage,
        DiskUsage {});
    // Prunes return std::nullopt for a failed run rather than 0, which is kept for a run that
    // succeeded but freed nothing.
    EXPECT_EQ(DockerService::pruneImages(docker.environment), std::nullopt);
    EXPECT_EQ(DockerService::pruneVolumes(docker.environment), std::nullopt);
}

// kill -9 $$ ends the script's own shell with a signal, giving Crashed. Only Hangs shortens the
// limit, to 200 ms, so its 60-second sleep ends as NoAnswer.
INSTANTIATE_TEST_SUITE_P(Tools, DockerRunFailure,
    ::testing::Values(DockerFailureCase { "ExitsWithOne", "exit 1", Reason::Failed },
        DockerFailureCase { "InvalidUtf8", "printf '\\377\\376\\n'", Reason::Unreadable },
        DockerFailureCase { "PrintsTooMuch", "head -c 70000000 /dev/zero", Reason::TooMuchOutput },
        DockerFailureCase { "KilledBySignal", "kill -9 $$", Reason::Crashed },
        DockerFailureCase { "Hangs", "sleep 60", Reason::NoAnswer, 200ms }),
    [](const auto &info) { return std::string(info.param.name); });

// A tool that exits cleanly but prints no listing gives no figures either.
TEST(DockerService, OutputThatIsNoListingIsUnreadable)
{
    FakeDocker docker;
    // The tool exits with 0, but its text is no JSON object, so the run counts as Unreadable with
    // the default 20 s limit.
    docker.install("echo 'WARNING: No swap limit support'");
    const CancellationToken never;
    const auto measured = DockerService::measureDiskUsage(docker.environment, never);
    EXPECT_EQ(measured.usage, DiskUsage {});
    EXPECT_EQ(measured.failure, (DockerService::MeasureFailure { Reason::Unreadable, 20s }));
}

// A tool that is there but cannot be started (a script whose interpreter is missing).
TEST(DockerService, ToolThatCannotStartIsAFailureToMeasure)
{
    FakeDocker docker;
    // The file is present and executable, but starting it fails because its interpreter line names
    // nothing, which must be reported as NotStarted rather than as a crash or a failure.
    docker.tree.file("usr/local/bin/docker", "#!/nonexistent/interpreter\n");
    docker.tree.chmod("usr/local/bin/docker", 0755);
    const CancellationToken never;
    const auto measured = DockerService::measureDiskUsage(docker.environment, never);
    ASSERT_TRUE(measured.failure.has_value());
    EXPECT_EQ(measured.failure->reason, Reason::NotStarted);
}

TEST(DockerService, MeasuresFromTheVerboseListing)
{
    FakeDocker docker;
    docker.install(answering(""));
    EXPECT_EQ(DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage,
        (DiskUsage { 12'500'000'000, 1'500, 3'000'000, 1'200'000'000'000 }));
    // The listing command is checked in full; since the log keeps only the last run, the listing
    // was also the last command the measurement started.
    EXPECT_EQ(docker.recordedArguments(), "system\ndf\n--verbose\n--format\n{{json .}}\n");
}

TEST(DockerService, ReadsAHugeListingWhileTheToolRuns)
{
    FakeDocker docker;
    // Megabytes of records that free nothing, with megabytes of noise on the error stream.
    std::string listing = R"({"Images":[)";
    // 40,000 images each used by a container, so none frees anything; only the final unused one
    // adds 2 GB.
    for (int i = 0; i < 40'000; ++i)
        listing += R"({"Containers":"1","ID":"sha256:)" + std::to_string(i)
            + R"(","UniqueSize":"1GB","Size":"1GB"},)";
    listing += R"({"Containers":"0","ID":"x","UniqueSize":"2GB"}]})";
    // About 4 MB go to the error stream before any listing; the service has to drain both streams
    // while the script runs, or the script could block on a full pipe and never exit.
    docker.install("yes noise | head -c 4000000 >&2; " + printing(listing));
    EXPECT_EQ(DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage,
        (DiskUsage { 2'000'000'000 }));
}

struct DockerPruneCase
{
    const char *name;
    // A pointer to the service function under test, so one test body covers each kind of prune.
    std::optional<std::int64_t> (*prune)(const DockerEnvironment &);
    const char *apiVersion;
    const char *arguments;
    std::int64_t freed;
};

class DockerPrune : public ::testing::TestWithParam<DockerPruneCase>
{
};

// The tool says 5 GB each time: that is the figure, unless the listing just before said the prune
// would free less.
TEST_P(DockerPrune, RunsItsCommandAndGivesTheToolsFigure)
{
    FakeDocker docker;
    docker.install(answering("", GetParam().apiVersion));
    // The figure is the smaller of the tool's 5 GB and what the listing predicted: containers 1.5
    // kB and volumes 3 MB are below it, while images (12.5 GB) and build cache (1.2 TB) are above,
    // so those two give 5 GB.
    EXPECT_EQ(GetParam().prune(docker.environment), GetParam().freed);
    // Because the log keeps only the last run, this shows the prune itself came last, after any
    // listing or version query.
    EXPECT_EQ(docker.recordedArguments(), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DockerPrune,
    ::testing::Values(DockerPruneCase { "Images", &DockerService::pruneImages, "1.41",
                          "image\nprune\n-af\n", 5'000'000'000 },
        DockerPruneCase { "Containers", &DockerService::pruneContainers, "1.41",
            "container\nprune\n-f\n", 1'500 },
        DockerPruneCase { "VolumesBeforeApi142", &DockerService::pruneVolumes, "1.41",
            "volume\nprune\n-f\n", 3'000'000 },
        DockerPruneCase { "VolumesFromApi142", &DockerService::pruneVolumes, "1.42",
            "volume\nprune\n-af\n", 3'000'000 },
        DockerPruneCase { "VolumesUnknownApi", &DockerService::pruneVolumes, "dunno",
            "volume\nprune\n-f\n", 3'000'000 },
        DockerPruneCase { "BuildCache", &DockerService::pruneBuildCache, "1.41",
            "builder\nprune\n-af\n", 5'000'000'000 }),
    [](const auto &info) { return std::string(info.param.name); });

// Without a total, the listing measured again says what went: here the volumes' 3 MB.
TEST(DockerService, PruneWithoutATotalMeasuresAgain)
{
    FakeDocker docker;
    const std::string pruned = docker.tree.path("pruned");
    // Until the marker exists, "system" prints FullListing; any other command touches the marker
    // and prints no total, and later listings print "{}". Volumes go from 3 MB to nothing, so the
    // difference is 3,000,000. "info" answers so the daemon check passes.
    docker.install("case \"$1\" in\nsystem) [ -e '" + pruned + "' ] && echo '{}' && exit 0\n"
        + printing(FullListing) + "\n;;\nversion) echo 1.41 ;;\ninfo) echo 20.10.24 ;;\n*) touch '"
        + pruned + "' ;;\nesac");
    EXPECT_EQ(DockerService::pruneVolumes(docker.environment), 3'000'000);
}

// A prune that succeeds but names no figure, and no listing to compare, freed nothing the
// program can show: never an estimate.
TEST(DockerService, PruneWithoutATotalFreesNothing)
{
    FakeDocker docker;
    // Every command succeeds silently, so no total and no listing exist; the result is 0, not
    // std::nullopt, because nothing failed.
    docker.install("true");
    EXPECT_EQ(DockerService::pruneVolumes(docker.environment), 0);
    EXPECT_EQ(DockerService::pruneImages(docker.environment), 0);
}

// A version query that fails must not stop the prune; it falls back to the flags every API takes.
TEST(DockerService, VolumePruneWithoutAVersionUsesTheOldFlags)
{
    FakeDocker docker;
    // Only the version query fails; every other command reports 7 kB.
    docker.install("[ \"$1\" = version ] && exit 1; echo 'Total reclaimed space: 7kB'");
    EXPECT_EQ(DockerService::pruneVolumes(docker.environment), 7'000);
    EXPECT_EQ(docker.recordedArguments(), "volume\nprune\n-f\n");
}

TEST(DockerService, StartsNothingWithoutAnExecutableTool)
{
    FakeDocker docker;
    docker.install(answering(""));
    // Present but not executable; later the file is removed entirely. Both states must end before
    // any process is started.
    docker.tree.chmod("usr/local/bin/docker", 0644);
    auto counting = std::make_shared<CountingRunner>();
    docker.environment.runner = counting;
    EXPECT_EQ(DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage,
        DiskUsage {});
    EXPECT_EQ(DockerService::pruneContainers(docker.environment), std::nullopt);
    EXPECT_EQ(DockerService::pruneVolumes(docker.environment), std::nullopt);
    docker.tree.remove("usr/local/bin/docker");
    EXPECT_EQ(DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage,
        DiskUsage {});
    EXPECT_EQ(DockerService::pruneImages(docker.environment), std::nullopt);
    // Zero runs proves that every call above stopped at the search, not at a failed start.
    EXPECT_EQ(counting->runs.load(), 0);
}

TEST(DockerService, UsesTheFirstFolderHoldingTheTool)
{
    FakeDocker docker;
    // The usr/bin copy reports 1 kB and the opt/homebrew/bin copy 2 kB; getting 2,000 shows the
    // earlier search folder won.
    docker.install(printing(R"({"Volumes":[{"Links":"0","Size":"1kB"}]})"), "usr/bin");
    docker.install(printing(R"({"Volumes":[{"Links":"0","Size":"2kB"}]})"), "opt/homebrew/bin");
    EXPECT_EQ(
        DockerService::measureDiskUsage(docker.environment, CancellationToken {}).usage.volumes,
        2'000);
}

// The real client against a daemon that accepts and never answers. The measurement ends at its
// limit (LimitClock moved past it) and says so; a prune is refused once the daemon check's few
// seconds have passed, long before its own limit. Each part has a socket of its own, so a
// connection of the first never stands for the second's start.
TEST(DockerService, DeafDaemonIsReportedAndNeverPruned)
{
    constexpr const char *Client = "/usr/bin/docker";
    if (::access(Client, X_OK) != 0)
        GTEST_SKIP() << Client << " is missing: scripts/setup.sh installs docker.io";
    TempTree tree;
    tree.dir("config");
    DockerEnvironment environment;
    environment.searchFolders = { "/usr/bin/" };
    environment.runner = std::make_shared<SystemProcessRunner>();
    // Ten-minute limits so that only the clock advances below, never real time, end the waits.
    environment.measureLimit = 10min;
    environment.pruneLimit = 10min;

    {
        DeafSocket deaf("measured");
        ASSERT_TRUE(deaf.isListening());
        const PointedClients pointed(deaf.host(), tree.path("config"));
        const CancellationToken never;
        DockerService::Measurement measured;
        std::thread measuring(
            [&] { measured = DockerService::measureDiskUsage(environment, never); });
        // Waiting for a connection first makes sure the client is blocked on the daemon before the
        // clock moves past the limit.
        ASSERT_TRUE(deaf.waitForMoreThan(0));
        LimitClock::advance(environment.measureLimit + 1s);
        measuring.join();
        EXPECT_EQ(measured.usage, DiskUsage {});
        // The failure reports NoAnswer with the ten-minute limit that was passed, not the elapsed
        // time.
        EXPECT_EQ(measured.failure, (DockerService::MeasureFailure { Reason::NoAnswer, 10min }));
    }
    {
        DeafSocket deaf("pruned");
        ASSERT_TRUE(deaf.isListening());
        const PointedClients pointed(deaf.host(), tree.path("config"));
        // Starts at 1, so std::nullopt afterwards proves the thread assigned a result.
        std::optional<std::int64_t> pruned = 1;
        std::thread pruning([&] { pruned = DockerService::pruneImages(environment); });
        ASSERT_TRUE(deaf.waitForMoreThan(0));
        // Advancing past only the daemon check's limit, far short of the ten-minute prune limit,
        // must be enough to end the prune.
        LimitClock::advance(environment.daemonCheckLimit + 1s);
        pruning.join();
        EXPECT_EQ(pruned, std::nullopt);
    }
}

// Before a prune the daemon is asked, with a short limit, whether it answers: one that does not
// gets no prune (and no listing either), and the check's tool ends with what it started.
TEST(DockerService, PruneIsNeverSentToADaemonThatDoesNotAnswer)
{
    FakeDocker docker;
    const std::string record = docker.tree.path("group");
    const std::string other = docker.tree.path("other");
    // On "info" the script starts a background sleep, records its process group and waits. Any
    // command that gets past this, including the check's own shell if it survives, appends its
    // name to `other`.
    docker.install("if [ \"$1\" = info ]; then sleep 600 & " + ProcessGroup::recordLine(record)
        + "; wait; fi\necho \"$1\" >> '" + other + "'\necho 'Total reclaimed space: 5GB'");
    // Long limits so only the daemon check's short limit, moved past below, can end the call.
    docker.environment.pruneLimit = 10min;
    docker.environment.measureLimit = 10min;

    std::optional<std::int64_t> pruned = 1;
    std::thread pruning([&] { pruned = DockerService::pruneVolumes(docker.environment); });
    // Blocks until the check's process group is recorded, so the clock moves only once the check
    // is under way.
    const pid_t group = ProcessGroup::waitForRecord(record);
    LimitClock::advance(docker.environment.daemonCheckLimit + 1s);
    pruning.join();
    EXPECT_EQ(pruned, std::nullopt);
    // The last command run was the check itself, so neither a listing nor a prune followed it.
    EXPECT_EQ(docker.recordedArguments(), "info\n--format\n{{.ServerVersion}}\n");
    // A missing `other` file shows that no later command ran and that the check's shell never
    // returned from its wait.
    EXPECT_NE(::access(other.c_str(), F_OK), 0) << "the tool ran again after the check";
    // The background sleep shares the check's process group, so this confirms that ending the
    // check ended everything it started.
    EXPECT_TRUE(ProcessGroup::ends(group));
}
