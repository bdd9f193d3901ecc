#pragma once

// Collects what a folder scan reports, from any thread, and notes any call that arrives after the
// scan returned.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

template <typename Find> struct ScanRecorder
{
    std::mutex mutex;
    std::vector<Find> finds;
    std::vector<std::pair<std::string, std::int64_t>> progress; // walk order
    std::atomic<bool> returned { false };
    std::atomic<int> lateCalls { 0 };

    auto onItem()
    {
        return [this](const Find &find) {
            if (returned)
                ++lateCalls;
            std::lock_guard lock(mutex);
            finds.push_back(find);
        };
    }
    auto onProgress()
    {
        return [this](const std::string &projectPath, std::int64_t count) {
            if (returned)
                ++lateCalls;
            std::lock_guard lock(mutex);
            progress.emplace_back(projectPath, count);
        };
    }
};
