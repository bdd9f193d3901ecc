#include "engines/DockerService.h"
#include "engines/CountingRunner.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>

using namespace std::chrono_literals;
using DockerService::DiskUsage;

namespace {

// A fake machine: the three executable folders live under a temporary root, and "docker" is a
// shell script written for each case.
struct FakeDocker
{
    TempTree tree;
    DockerEnvironment environment;

    FakeDocker()
    {
        environment.searchFolders = { tree.path("usr/local/bin/"), tree.path("opt/homebrew/bin/"),
            tree.path("usr/bin/") };
        environment.runner = std::make_shared<SystemProcessRunner>();
        environment.measureLimit = 20s;
        environment.pruneLimit = 20s;
    }

    // The script records its arguments, one per line, before running `body`.
    void install(const std::string &body, const std::string &folder = "usr/local/bin")
    {
        const std::string log = tree.path("arguments.log");
        tree.file(folder + "/docker",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\n" + body
                + "\n");
        tree.chmod(folder + "/docker", 0755);
    }

    std::string recordedArguments() const
    {
        QFile file(QString::fromStdString(tree.path("arguments.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(not run)";
    }
};

constexpr const char *FullListing = "printf 'Images\\t12.5GB\\nContainers\\t1.5kB\\n"
                                    "Local Volumes\\t3MB\\nBuild Cache\\t1.2TB\\n'";

} // namespace

struct DockerSizeCase
{
    const char *name;
    const char *text;
    std::int64_t bytes;
};

class DockerSizeParsing : public ::testing::TestWithParam<DockerSizeCase>
{
};

TEST_P(DockerSizeParsing, GivesDecimalBytes)
{
    EXPECT_EQ(DockerService::parseDockerSize(QString::fromUtf8(GetParam().text)), GetParam().bytes);
}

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
    DiskUsage usage;
};

class DockerListingParsing : public ::testing::TestWithParam<DockerListingCase>
{
};

TEST_P(DockerListingParsing, FillsTheFourKinds)
{
    EXPECT_EQ(
        DockerService::parseDiskUsage(QString::fromUtf8(GetParam().listing)), GetParam().usage);
}

INSTANTIATE_TEST_SUITE_P(Listings, DockerListingParsing,
    ::testing::Values(DockerListingCase { "AllFourKinds",
                          "Images\t12.5GB\nContainers\t1.5kB\nLocal Volumes\t3MB\nBuild Cache\t0B",
                          { 12'500'000'000, 1'500, 3'000'000, 0 } },
        DockerListingCase {
            "LineWithoutTabSkipped", "Images 5GB\nContainers\t2kB", { 0, 2'000, 0, 0 } },
        DockerListingCase { "LaterLineReplaces", "Images\t5GB\nimages\t1kB", { 1'000, 0, 0, 0 } },
        DockerListingCase {
            "UnparsableSizeStillReplaces", "Images\t5GB\nImages\t?", { 0, 0, 0, 0 } },
        DockerListingCase { "ExtraFieldsIgnored", "Build Cache\t2MB\t40%", { 0, 0, 0, 2'000'000 } },
        DockerListingCase { "CacheAloneIsBuildCache", "Cache\t7B", { 0, 0, 0, 7 } },
        DockerListingCase { "UnknownKindIgnored", "Networks\t9GB", { 0, 0, 0, 0 } },
        DockerListingCase { "Empty", "", { 0, 0, 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

struct DockerFailureCase
{
    const char *name;
    const char *body;
    // Short only where the limit is the failure: elsewhere a slow start must not stand in for it.
    std::chrono::milliseconds limit = 20s;
};

class DockerRunFailure : public ::testing::TestWithParam<DockerFailureCase>
{
};

// Whatever the listing says, a run that did not end cleanly with UTF-8 text measures nothing and
// prunes nothing.
TEST_P(DockerRunFailure, MeasuresZeroAndPrunesNothing)
{
    FakeDocker docker;
    docker.environment.measureLimit = GetParam().limit;
    docker.environment.pruneLimit = GetParam().limit;
    docker.install(GetParam().body);
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment), DiskUsage {});
    EXPECT_FALSE(DockerService::pruneImages(docker.environment));
}

INSTANTIATE_TEST_SUITE_P(Tools, DockerRunFailure,
    ::testing::Values(DockerFailureCase { "ExitsWithOne", "printf 'Images\\t5GB\\n'; exit 1" },
        DockerFailureCase { "InvalidUtf8", "printf 'Images\\t5GB\\n\\377\\376\\n'" },
        DockerFailureCase { "KilledBySignal", "printf 'Images\\t5GB\\n'; kill -9 $$" },
        DockerFailureCase { "Hangs", "printf 'Images\\t5GB\\n'; sleep 60", 200ms }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DockerService, MeasuresFromTheToolsListing)
{
    FakeDocker docker;
    docker.install(FullListing);
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment),
        (DiskUsage { 12'500'000'000, 1'500, 3'000'000, 1'200'000'000'000 }));
    EXPECT_EQ(docker.recordedArguments(), "system\ndf\n--format\n{{.Type}}\t{{.Size}}\n");
}

TEST(DockerService, ReadsAHugeListingWhileTheToolRuns)
{
    FakeDocker docker;
    // Megabytes of unknown kinds on both streams around the real lines.
    docker.install(std::string(FullListing)
        + "; yes 'Networks\t1B' | head -c 4000000; yes noise | head -c 4000000 >&2; echo;"
          " printf 'Images\\t2GB\\n'");
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment),
        (DiskUsage { 2'000'000'000, 1'500, 3'000'000, 1'200'000'000'000 }));
}

struct DockerPruneCase
{
    const char *name;
    bool (*prune)(const DockerEnvironment &);
    const char *arguments;
};

class DockerPrune : public ::testing::TestWithParam<DockerPruneCase>
{
};

TEST_P(DockerPrune, RunsItsFixedCommand)
{
    FakeDocker docker;
    docker.install("echo 'Total reclaimed space: 0B'");
    EXPECT_TRUE(GetParam().prune(docker.environment));
    EXPECT_EQ(docker.recordedArguments(), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DockerPrune,
    ::testing::Values(
        DockerPruneCase { "Images", &DockerService::pruneImages, "image\nprune\n-af\n" },
        DockerPruneCase { "Containers", &DockerService::pruneContainers, "container\nprune\n-f\n" },
        DockerPruneCase { "Volumes", &DockerService::pruneVolumes, "volume\nprune\n-af\n" },
        DockerPruneCase { "BuildCache", &DockerService::pruneBuildCache, "builder\nprune\n-af\n" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DockerService, PruneWithoutOutputStillSucceeds)
{
    FakeDocker docker;
    docker.install("true");
    EXPECT_TRUE(DockerService::pruneVolumes(docker.environment));
}

TEST(DockerService, StartsNothingWithoutAnExecutableTool)
{
    FakeDocker docker;
    docker.install(FullListing);
    docker.tree.chmod("usr/local/bin/docker", 0644);
    auto counting = std::make_shared<CountingRunner>();
    docker.environment.runner = counting;
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment), DiskUsage {});
    EXPECT_FALSE(DockerService::pruneContainers(docker.environment));
    docker.tree.remove("usr/local/bin/docker");
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment), DiskUsage {});
    EXPECT_FALSE(DockerService::pruneImages(docker.environment));
    EXPECT_EQ(counting->runs.load(), 0);
}

TEST(DockerService, UsesTheFirstFolderHoldingTheTool)
{
    FakeDocker docker;
    docker.install("printf 'Images\\t1kB\\n'", "usr/bin");
    docker.install("printf 'Images\\t2kB\\n'", "opt/homebrew/bin");
    EXPECT_EQ(DockerService::dockerDiskUsage(docker.environment).images, 2'000);
}
