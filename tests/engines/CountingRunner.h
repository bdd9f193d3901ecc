#pragma once

#include "platform/ProcessRunner.h"

#include <atomic>

// A process runner that starts nothing and counts the runs it was asked for.
struct CountingRunner final : ProcessRunner
{
    mutable std::atomic<int> runs { 0 };
    ProcessResult run(const ProcessRequest &) const override
    {
        ++runs;
        return {};
    }
};
