#include "platform/SessionBusCheck.h"

#include "platform/Logging.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace SessionBusCheck {

// A path below a file can never be connected to: every client fails with ENOTDIR at once.
const char *const WithheldAddress = "unix:path=/dev/null/session-bus-did-not-answer";
const char *const WithheldAccessibilityAddress
    = "unix:path=/dev/null/accessibility-bus-did-not-answer";

namespace {

std::atomic<bool> withheld { false };
std::atomic<int> connecting { 0 };

} // namespace

std::string sessionAddress(const std::function<std::string(const char *name)> &variable)
{
    const std::string address = variable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty())
        return address;
    // The bus library's default when the variable is unset.
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (runtime.empty())
        return {};
    const std::string socketPath = runtime + "/bus";
    struct stat seen
    {
    };
    if (::lstat(socketPath.c_str(), &seen) != 0 || !S_ISSOCK(seen.st_mode))
        return {};
    return "unix:path=" + socketPath;
}

namespace {

std::string environmentVariable(const char *name)
{
    const char *value = std::getenv(name);
    return std::string(value ? value : "");
}

// The accessibility bus as the check found it.
struct AccessibilityCheck
{
    std::string address; // empty: none to check
    bool fromSessionBus = false;
    Answer answer = Answer::Unchecked;
};

AccessibilityCheck checkAccessibilityBus(
    const std::string &variable, const std::string &sessionAddress, std::chrono::milliseconds limit)
{
    AccessibilityCheck check;
    if (!variable.empty()) {
        check.address = variable;
        check.answer = probe(variable, limit);
        return check;
    }
    if (sessionAddress.empty())
        return check;
    // One limit for both steps: asking the session bus, then trying the address it gives.
    const auto started = std::chrono::steady_clock::now();
    const AccessibilityLookup lookup = accessibilityAddress(sessionAddress, limit);
    check.fromSessionBus = true;
    check.address = lookup.address;
    if (lookup.answer != Answer::Answered) {
        check.answer = lookup.answer;
        return check;
    }
    if (lookup.address.empty())
        return check;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    check.answer = probe(lookup.address, std::max(limit - spent, std::chrono::milliseconds(0)));
    return check;
}

} // namespace

void prepareProcess(std::chrono::milliseconds limit)
{
    const std::string address = sessionAddress(environmentVariable);
    const std::string accessibilityVariable = environmentVariable("AT_SPI_BUS_ADDRESS");

    struct Outcome
    {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Answer> session;
        std::optional<AccessibilityCheck> accessibility;
    };
    const auto outcome = std::make_shared<Outcome>();
    // Detached: a probe stuck in a host name lookup is abandoned, not waited for. The two buses
    // are checked side by side, so the start waits for the limit once.
    if (!address.empty()) {
        std::thread([outcome, address, limit] {
            const Answer answer = probe(address, limit);
            std::lock_guard lock(outcome->lock);
            outcome->session = answer;
            outcome->done.notify_all();
        }).detach();
    }
    std::thread([outcome, accessibilityVariable, address, limit] {
        AccessibilityCheck check = checkAccessibilityBus(accessibilityVariable, address, limit);
        std::lock_guard lock(outcome->lock);
        outcome->accessibility = std::move(check);
        outcome->done.notify_all();
    }).detach();
    std::unique_lock lock(outcome->lock);
    // A little past the limit: the probes keep to it by themselves unless a lookup holds them.
    outcome->done.wait_for(lock, limit + std::chrono::milliseconds(250), [&] {
        return (address.empty() || outcome->session.has_value())
            && outcome->accessibility.has_value();
    });

    if (address.empty()) {
        // The bus library would fall back to starting a bus through dbus-launch: a fork from Qt's
        // bus thread while other threads run, which can deadlock (seen under the sanitizers), for
        // a new bus on which no desktop service listens anyway.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", WithheldAddress, 1);
        qCInfo(lcPlatform, "No session bus address; running without a session bus");
    } else if (outcome->session.value_or(Answer::Silent) == Answer::Silent) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", WithheldAddress, 1);
        withheld = true;
        qCCritical(lcPlatform,
            "The session bus at %s did not answer within %lld ms; running without it: no "
            "notifications, and items are shown by opening their folder",
            address.c_str(), static_cast<long long>(limit.count()));
    }

    // Without a session bus, Qt looks for the accessibility bus only in the variable.
    const AccessibilityCheck accessibility = outcome->accessibility.value_or(AccessibilityCheck {
        accessibilityVariable, accessibilityVariable.empty(), Answer::Silent });
    if (accessibility.answer != Answer::Silent
        || (accessibilityVariable.empty() && withheld.load()))
        return;
    ::setenv("AT_SPI_BUS_ADDRESS", WithheldAccessibilityAddress, 1);
    if (!accessibility.fromSessionBus) {
        qCCritical(lcPlatform,
            "The accessibility bus at %s did not answer within %lld ms; running without the "
            "accessibility bridge",
            accessibility.address.c_str(), static_cast<long long>(limit.count()));
    } else if (accessibility.address.empty()) {
        qCCritical(lcPlatform,
            "The session bus's accessibility service did not give its address within %lld ms; "
            "running without the accessibility bridge",
            static_cast<long long>(limit.count()));
    } else {
        qCCritical(lcPlatform,
            "The accessibility bus at %s (named by the session bus) did not answer within %lld "
            "ms; running without the accessibility bridge",
            accessibility.address.c_str(), static_cast<long long>(limit.count()));
    }
}

BusUse busUse()
{
    return withheld ? BusUse::Withheld : BusUse::Connect;
}

ConnectingScope::ConnectingScope()
{
    ++connecting;
}

ConnectingScope::~ConnectingScope()
{
    --connecting;
}

int finishProcess(int exitCode)
{
    if (connecting == 0)
        return exitCode;
    qCCritical(lcPlatform,
        "A connection to the session bus is still waiting for an answer; ending without "
        "waiting for it");
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace SessionBusCheck
