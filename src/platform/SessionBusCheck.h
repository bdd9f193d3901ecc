#pragma once

#include <chrono>
#include <functional>
#include <string>

// Decides once, before Qt starts, whether the session bus answers. Qt asks for the bus on the GUI
// thread while the application and its first window are built (the accessibility bridge, the
// platform theme's global menu bar) and waits for it without a limit; a bus that accepts
// connections and never answers would keep the window from ever opening, and a connection still
// waiting at exit would keep the process from ending. So the check talks to the bus itself, off
// the calling thread and with a time limit; a bus that does not answer is taken away from the
// whole process (its address replaced by one that fails at once), and the notifier and the file
// manager reveal then fail with one log line per request. Plain functions; the process-wide
// decision is made on the main thread before any other thread exists.
namespace SessionBusCheck {

enum class Answer {
    Answered, // the bus answered the handshake and a call
    Silent, // a connection was accepted (or left waiting) but nothing answered within the limit
    Unreachable, // nothing listens there: a client fails at once, nothing to guard against
    Unchecked, // no address, or one of a kind only the bus library can reach
};

// Talks to the bus at `address` (a D-Bus address list, tried in order as the bus library does):
// connects, authenticates and says Hello, all within `limit`. Blocks the calling thread for at
// most about `limit`, except for a host name lookup of a "tcp:" address.
Answer probe(const std::string &address, std::chrono::milliseconds limit);

// What the process would use as the session bus's address: DBUS_SESSION_BUS_ADDRESS, else the
// user's bus socket in XDG_RUNTIME_DIR. Empty when neither exists. `variable` reads the
// environment.
std::string sessionAddress(const std::function<std::string(const char *name)> &variable);

// An address that every client fails to connect to at once.
extern const char *const WithheldAddress;

// The check for this process: runs probe() on a thread of its own and waits for it at most
// `limit` (abandoning a probe stuck in a name lookup). When the bus is silent, or no address is
// known at all (the bus library would then try to start a bus of its own), points
// DBUS_SESSION_BUS_ADDRESS at WithheldAddress and logs one line. Call once, first thing in main,
// before any other thread starts and before Qt is initialised.
void prepareProcess(std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

// Whether a client of the session bus may connect to it: Withheld once prepareProcess() took a
// silent bus away from this process.
enum class BusUse { Connect, Withheld };
BusUse busUse();

// Counts a connection to the session bus being made on a background thread for as long as it
// lives. A connection that never finishes holds Qt's bus thread, which the process would wait
// for at exit.
class ConnectingScope
{
public:
    ConnectingScope();
    ~ConnectingScope();
    ConnectingScope(const ConnectingScope &) = delete;
    ConnectingScope &operator=(const ConnectingScope &) = delete;
};

// Ends the process with `exitCode` once main's own work is done. While a background connection
// to the bus is still stuck, the process ends at once without running the library teardown that
// would wait for it (one log line); everything of ours is saved by then. Otherwise returns
// `exitCode` for main to return.
int finishProcess(int exitCode);

} // namespace SessionBusCheck
