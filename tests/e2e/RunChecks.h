#pragma once

#include "DiskState.h"
#include "FixtureHome.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What one cleaning was asked to remove: items that must be gone entirely, and items holding the
// fixture's unremovable file, of which exactly that file and the folders above it must stay.
struct CleanRequest
{
    std::vector<std::string> gone;
    std::vector<std::string> partly;
};

// Checks the disk after one cleaning against the state before it (gtest expectations): exactly
// the requested entries are gone, nothing else in the fixture changed (the trap targets outside
// the home are byte-identical), and returns the bytes the removal released (the `gone` items and
// what went of the `partly` ones), which is what the program must report as freed.
std::int64_t checkCleaning(
    const FixtureHome &home, const DiskState &before, const CleanRequest &request);

// Handles the GUI thread's events until `done` holds; false after `seconds`.
bool waitUntil(const std::function<bool()> &done, int seconds = 30);
