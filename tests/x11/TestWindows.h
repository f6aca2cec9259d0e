#pragma once

#include <QByteArray>

struct _XDisplay;  // Xlib's Display

namespace kova {

// Windows of the test's own on the X display at $DISPLAY, and the root window's
// _NET_ACTIVE_WINDOW set the way a window manager sets it (Xvfb runs none). Every call waits
// until the server has done it. The windows are destroyed when this goes.
class TestWindows {
  public:
    TestWindows();
    ~TestWindows();

    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A window with WM_CLASS "instance\0windowClass\0" (none when both are empty) and
    // _GTK_APPLICATION_ID (none when empty).
    unsigned long create(const QByteArray& instance, const QByteArray& windowClass,
                         const QByteArray& gtkApplicationId = {});
    void destroy(unsigned long window);

    // How _NET_ACTIVE_WINDOW is typed: window managers write WINDOW, tools such as xdotool
    // CARDINAL.
    enum class Typed { asWindow, asCardinal };
    void activate(unsigned long window, Typed typed = Typed::asWindow);
    // Deletes _NET_ACTIVE_WINDOW, as a window manager may when nothing has the focus.
    void deactivate();

  private:
    _XDisplay* m_display;
};

}  // namespace kova
