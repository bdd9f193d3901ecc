// The real program under an X server (Xvfb in CI): it opens its window at the default size and
// ends, with exit code 0, once that window is closed the way a window manager closes it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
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

TEST(ProgramUnderX11, ShowsItsWindowAndQuitsWhenTheWindowCloses)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X server: run under xvfb-run";
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "DISPLAY is set but the X server cannot be reached";

    // A home of its own, so the run reads and writes nothing of the user's.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QB_QUILLBAY_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10'000));

    std::optional<Window> window;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!window && Clock::now() < deadline && program.state() == QProcess::Running) {
        window = findProgramWindow(display);
        if (!window)
            QThread::msleep(50);
    }
    ASSERT_TRUE(window.has_value()) << "the program showed no window";

    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(display, *window, &attributes));
    EXPECT_EQ(attributes.width, 880);
    EXPECT_EQ(attributes.height, 600);
    char *title = nullptr;
    if (XFetchName(display, *window, &title) && title) {
        EXPECT_STREQ(title, "Quillbay");
        XFree(title);
    }

    sendCloseRequest(display, *window);
    const bool finished = program.waitForFinished(30'000);
    if (!finished)
        program.kill();
    XCloseDisplay(display);
    ASSERT_TRUE(finished) << "the program kept running without a window";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
