#pragma once

// What the cleaner does with a folder handed to it as project garbage, for the tests of the rules
// it deletes by.

#include "engines/CleanerService.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

// The cleaner's error line, or "" when it deleted the folder (`relative` to the tree); a folder it
// kept must still be there.
inline std::string projectCleaning(
    const TempTree &tree, const std::string &relative, const CleanerEnvironment &environment)
{
    const std::string folder = tree.path(relative);
    const std::string name = folder.substr(folder.rfind('/') + 1);
    LogCapture log("Cleaner");
    const CleanOutcome outcome
        = CleanerService::deleteProjectGarbage({ "p", name, folder, 5000 }, {}, environment);
    const std::vector<std::string> errors = log.errors();
    if (outcome.isGone())
        return {};
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(folder.c_str(), &info), 0) << relative;
    return errors.empty() ? "kept without a word" : errors.front();
}
