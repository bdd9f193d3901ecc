#pragma once

#include <chrono>
#include <functional>
#include <string>

// Decides once, before Qt starts, whether the session bus and the accessibility bus answer. Qt asks
// for the bus on the GUI thread while the application and its first window are built (the
// accessibility bridge, the platform theme's global menu bar) and waits for it without a limit; a
// bus that accepts connections and never answers would keep the window from ever opening, and a
// connection still waiting at exit would keep the process from ending. So the check talks to the
// bus itself, off the calling thread and with a time limit; a bus that does not answer is taken
// away from the whole process (its address replaced by one that fails at once), and the notifier
// and the file manager reveal then fail with one log line per request. Qt's accessibility bridge
// connects to its own bus on the GUI thread too, as soon as the first widget reports a change: at
// the address in AT_SPI_BUS_ADDRESS, else at the one the session bus's "org.a11y.Bus" service
// gives; a silent accessibility bus is taken away the same way, and the program runs without the
// bridge. Plain functions; the process-wide decision is made on the main thread before any other
// thread exists.
namespace SessionBusCheck {

enum class Answer {
    Answered, // the bus answered the handshake and a call
    Silent, // a connection was accepted (or left waiting) but nothing answered within the limit
    Unreachable, // nothing listens there: a client fails at once, nothing to guard against
    Unchecked, // no address, or one of a kind only the bus library can reach
};

// Talks to the bus at `address` (a D-Bus address list, tried in order as the bus library does:
// entries it cannot use are skipped, the first one it connects to is the bus): connects,
// authenticates as the library would and says Hello, all within `limit`. What cannot be verified
// within the limit is Silent. Blocks the calling thread for at most about `limit`, except for a
// host name lookup of a "tcp:" address.
Answer probe(const std::string &address, std::chrono::milliseconds limit);

// What the session bus says the accessibility bus's address is: probe() of the session bus with
// a GetAddress call to "org.a11y.Bus" (which the bus is told not to start). `answer` is Answered
// once the call got its reply within `limit`; `address` is empty when the reply gave none (no such
// service).
struct AccessibilityLookup
{
    Answer answer = Answer::Unchecked;
    std::string address;
};
AccessibilityLookup accessibilityAddress(
    const std::string &sessionAddress, std::chrono::milliseconds limit);

// What the process would use as the session bus's address: DBUS_SESSION_BUS_ADDRESS, else the
// user's bus socket in XDG_RUNTIME_DIR. Empty when neither exists. `variable` reads the
// environment.
std::string sessionAddress(const std::function<std::string(const char *name)> &variable);

// Addresses that every client fails to connect to at once, for the session bus and for the
// accessibility bus.
extern const char *const WithheldAddress;
extern const char *const WithheldAccessibilityAddress;

// The check for this process: runs probe() on a thread of its own and waits for it at most
// `limit` (abandoning a probe stuck in a name lookup). When the bus is silent, or no address is
// known at all (the bus library would then try to start a bus of its own), points
// DBUS_SESSION_BUS_ADDRESS at WithheldAddress and logs one line. At the same time, and within the
// same limit, checks the accessibility bus (AT_SPI_BUS_ADDRESS, else the address the session bus
// gives); when it is silent (or the session bus's "org.a11y.Bus" does not give its address in
// time), points AT_SPI_BUS_ADDRESS at WithheldAccessibilityAddress, which keeps Qt's bridge from
// looking anywhere else, and logs one line. Call once, first thing in main, before any other
// thread starts and before Qt is initialised.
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
