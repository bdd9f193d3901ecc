// The real program under an X server (Xvfb in CI): it opens its window at the default size and
// ends, with exit code 0, once that window is closed the way a window manager closes it, with a
// session bus or with one that never answers.
#include "../platform/AccessibilityBusService.h"
#include "../platform/PrivateBus.h"
#include "support/TempTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

// The program's viewable top-level window, found by its class name.
std::optional<Window> findProgramWindow(Display *display)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint {};
        if (!XGetClassHint(display, children[i], &hint))
            continue;
        const std::string name = hint.res_name ? hint.res_name : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes attributes {};
        if (name == "quillbay" && XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            found = children[i];
    }
    XFree(children);
    return found;
}

// What a window manager sends when the user clicks the window's close button.
void sendCloseRequest(Display *display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// One run of the program with a home of its own, so it reads and writes nothing of the user's.
class ProgramRun
{
public:
    explicit ProgramRun(Display *display, const QProcessEnvironment &extra = {})
        : m_display(display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(
            QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(
            QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(
            QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The desktop's accessibility bus is no part of a run unless the test gives one.
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        environment.insert(extra);
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    }
    ~ProgramRun()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10'000);
        }
        // Shown with the test's own output, as a forwarded channel would be.
        std::fputs(errorOutput().c_str(), stderr);
    }

    // What the program wrote to its standard error (its log) so far.
    const std::string &errorOutput()
    {
        m_errors += m_program.readAllStandardError().toStdString();
        return m_errors;
    }

    // The lines of the log that hold `text`.
    std::size_t countLogLines(const std::string &text)
    {
        std::size_t count = 0;
        std::size_t at = 0;
        const std::string &log = errorOutput();
        while ((at = log.find(text, at)) != std::string::npos) {
            ++count;
            at += text.size();
        }
        return count;
    }

    bool start()
    {
        m_program.start(QStringLiteral(QB_QUILLBAY_EXECUTABLE), {});
        return m_home.isValid() && m_program.waitForStarted(10'000);
    }

    // The program's window once it is on screen, within `limit` of this call.
    std::optional<Window> waitForWindow(std::chrono::milliseconds limit)
    {
        std::optional<Window> window;
        const auto deadline = Clock::now() + limit;
        while (!window && Clock::now() < deadline && m_program.state() == QProcess::Running) {
            window = findProgramWindow(m_display);
            if (!window)
                QThread::msleep(50);
        }
        return window;
    }

    // Closes the window as a window manager does; true when the program ended within `limit`.
    bool closeAndWait(Window window, std::chrono::milliseconds limit)
    {
        sendCloseRequest(m_display, window);
        return m_program.waitForFinished(static_cast<int>(limit.count()));
    }

    const QProcess &process() const { return m_program; }

private:
    Display *m_display; // not owned
    QTemporaryDir m_home;
    QProcess m_program;
    std::string m_errors;
};

class ProgramUnderX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server: run under xvfb-run";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "DISPLAY is set but the X server cannot be reached";
    }
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    Display *m_display = nullptr;
};

TEST_F(ProgramUnderX11, ShowsItsWindowAndQuitsWhenTheWindowCloses)
{
    ProgramRun run(m_display);
    ASSERT_TRUE(run.start());
    const std::optional<Window> window = run.waitForWindow(std::chrono::seconds(30));
    ASSERT_TRUE(window.has_value()) << "the program showed no window";

    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(m_display, *window, &attributes));
    EXPECT_EQ(attributes.width, 880);
    EXPECT_EQ(attributes.height, 600);
    char *title = nullptr;
    if (XFetchName(m_display, *window, &title) && title) {
        EXPECT_STREQ(title, "Quillbay");
        XFree(title);
    }

    ASSERT_TRUE(run.closeAndWait(*window, std::chrono::seconds(30)))
        << "the program kept running without a window";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
}

// A session bus that accepts connections and never answers (its daemon stopped): Qt asks for the
// bus while it builds the application and the window, and would wait for it without end.
TEST_F(ProgramUnderX11, OpensAndQuitsWhileTheSessionBusNeverAnswers)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus bus(tree);
    if (!bus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    bus.freeze();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    ProgramRun run(m_display, environment);
    ASSERT_TRUE(run.start());
    const std::optional<Window> window = run.waitForWindow(std::chrono::seconds(5));
    ASSERT_TRUE(window.has_value()) << "no window within 5 s";
    ASSERT_TRUE(run.closeAndWait(*window, std::chrono::seconds(5)))
        << "the program did not end within 5 s of the close request";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process().exitCode(), 0);
}

// Qt's accessibility bridge connects to its bus on the GUI thread, as soon as the first widget
// reports a change, and waits for it without a limit: a stopped accessibility bus at the address
// desktop sessions and sandboxes export would keep the window from ever opening.
TEST_F(ProgramUnderX11, OpensWhileTheAccessibilityBusNeverAnswers)
{
    TempTree tree { TempTree::Holds::Sockets };
    PrivateBus accessibilityBus(tree);
    if (!accessibilityBus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    accessibilityBus.freeze();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), accessibilityBus.address());

    ProgramRun run(m_display, environment);
    ASSERT_TRUE(run.start());
    const std::optional<Window> window = run.waitForWindow(std::chrono::seconds(5));
    ASSERT_TRUE(window.has_value()) << "no window within 5 s";
    ASSERT_TRUE(run.closeAndWait(*window, std::chrono::seconds(5)))
        << "the program did not end within 5 s of the close request";
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(run.countLogLines("running without the accessibility bridge"), 1u)
        << run.errorOutput();
}

// Without the variable, the bridge asks the session bus's "org.a11y.Bus" for the address, and
// connects there once the service says a screen reader is on.
TEST_F(ProgramUnderX11, OpensWhileTheAccessibilityBusTheSessionBusNamesNeverAnswers)
{
    TempTree sessionTree { TempTree::Holds::Sockets };
    TempTree accessibilityTree { TempTree::Holds::Sockets };
    PrivateBus sessionBus(sessionTree);
    PrivateBus accessibilityBus(accessibilityTree);
    if (!sessionBus.isRunning() || !accessibilityBus.isRunning())
        GTEST_SKIP() << "dbus-daemon is not installed";
    accessibilityBus.freeze();
    AccessibilityBusService service(sessionBus, accessibilityBus.address());
    ASSERT_TRUE(service.isServing());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus.address());

    ProgramRun run(m_display, environment);
    ASSERT_TRUE(run.start());
    const std::optional<Window> window = run.waitForWindow(std::chrono::seconds(5));
    ASSERT_TRUE(window.has_value()) << "no window within 5 s";
    ASSERT_TRUE(run.closeAndWait(*window, std::chrono::seconds(5)))
        << "the program did not end within 5 s of the close request";
    EXPECT_EQ(run.process().exitCode(), 0);
    EXPECT_EQ(run.countLogLines("(named by the session bus) did not answer"), 1u)
        << run.errorOutput();
}

} // namespace
