#pragma once

#include <functional>
#include <string>

// Runs `body` on a thread of its own that has dropped the capabilities letting root read any
// folder (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that a folder with mode 000 is unreadable
// there as it is for a user, while the rest of the test process keeps them. Capabilities belong
// to a thread: work the body hands to other threads still reads everything, so run the engine
// with a pool budget of 1 (its walks then all run on the calling thread). Returns an empty string,
// or why the body could not run that way (the caller skips the test).
std::string runWithoutAccessOverride(const std::function<void()> &body);
