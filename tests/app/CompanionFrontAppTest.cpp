// The frontmost application reaches a paired phone end to end: windows of a real X server
// become active the way a window manager makes them active (it sets _NET_ACTIVE_WINDOW on the
// root window), and `kovahub-phone watch` prints what the companion reports. Runs inside
// with-xvfb.sh with the other desktop tests.
#include <csignal>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "CompanionProcess.h"

// The phone program run in the background, as the client tests run it.
#define KOVAHUB_PHONE_PATH KOVA_PHONE_PATH
#include "support/PhoneProgram.h"

// Xlib last: its macros (Status, Bool, None) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#undef Bool
#undef None

namespace kova {
namespace {

using namespace std::chrono_literals;

// Plays the window manager on the display of $DISPLAY.
class WindowManagerStandIn {
  public:
    WindowManagerStandIn() : m_display(XOpenDisplay(nullptr)) {}
    ~WindowManagerStandIn() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A window of the application with this GTK id, or of this WM_CLASS class when no id.
    Window window(const char* gtkApplicationId, const char* windowClass) {
        const Window window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
        if (windowClass != nullptr) {
            XClassHint hint{const_cast<char*>("instance"), const_cast<char*>(windowClass)};
            XSetClassHint(m_display, window, &hint);
        }
        if (gtkApplicationId != nullptr) {
            XChangeProperty(m_display, window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(gtkApplicationId),
                            static_cast<int>(std::strlen(gtkApplicationId)));
        }
        XFlush(m_display);
        return window;
    }

    void activate(Window window) {
        XChangeProperty(m_display, DefaultRootWindow(m_display), atom("_NET_ACTIVE_WINDOW"),
                        XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&window), 1);
        XSync(m_display, 0);
    }

  private:
    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    Display* m_display;
};

TEST(CompanionFrontApp, PhoneHearsOfEachChangeOfTheFrontmostApplicationOnce) {
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "run inside with-xvfb.sh";
    QTemporaryDir home;
    QProcessEnvironment environment = scratchEnvironment(home, true);
    // A desktop file that names the class of the second application's windows.
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/applications"));
    QFile entry(data + QStringLiteral("/applications/org.example.Viewer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n"
        "StartupWMClass=ExampleViewer\n");
    entry.close();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), data);

    CompanionProcess companion(environment);
    ASSERT_TRUE(companion.start({QStringLiteral("--pairing-window"), QStringLiteral("600")}));
    const auto status =
        companion.waitForStatus([](const auto& s) { return s.port != 0 && s.code.size() == 6; });
    ASSERT_TRUE(status) << companion.output().toStdString();
    ASSERT_EQ(companion
                  .runPhone(addressed(status->port, {QStringLiteral("pair"),
                                                     QStringLiteral("--code"), status->code}))
                  .exitCode,
              0);
    PhoneProcess watch(addressed(status->port, {QStringLiteral("watch")}),
                       home.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(companion.waitForStatus([](const CompanionProcess::Status& s) {
        return !s.connected.isEmpty() && s.connected != QStringLiteral("なし");
    })) << companion.output().toStdString();

    WindowManagerStandIn windowManager;
    ASSERT_TRUE(windowManager.isOpen());
    const Window editor = windowManager.window("org.example.Editor", "Editor");
    const Window secondEditor = windowManager.window("org.example.Editor", "Editor");
    const Window viewer = windowManager.window(nullptr, "ExampleViewer");
    const Window unknown = windowManager.window(nullptr, "NobodyKnowsMe");
    for (const Window window : {editor, secondEditor, unknown, viewer, editor}) {
        windowManager.activate(window);
        // One change at a time: the companion reads the property when it hears of a change.
        QThread::msleep(100);
    }

    ASSERT_TRUE(watch.waitForOutput(
        QStringLiteral("frontApp org.example.Editor\nfrontApp org.example.Viewer\n"
                       "frontApp org.example.Editor\n"),
        10s))
        << companion.output().toStdString();
    ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
    const PhoneRun run = watch.finish();
    EXPECT_EQ(run.out.count(QStringLiteral("frontApp")), 3) << run.out.toStdString();
}

}  // namespace
}  // namespace kova
