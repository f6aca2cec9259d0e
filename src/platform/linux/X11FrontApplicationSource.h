#pragma once

#include <cstdint>
#include <memory>

#include "platform/FrontApplicationSource.h"
#include "platform/linux/WindowClassApplications.h"

struct xcb_connection_t;
class QSocketNotifier;

namespace kova {

// The frontmost application of the X display at $DISPLAY: the window the window manager names
// in the root window's _NET_ACTIVE_WINDOW, watched on a connection of its own whose socket the
// main thread's event loop listens to. Every change of that property reports the application
// of the window active when it is read: its _GTK_APPLICATION_ID, else the installed desktop
// file matching its WM_CLASS class (see WindowClassApplications). A window that names no
// installed application, or that is gone before it is read, reports nothing. The window
// active when the source opens is not reported: the first report comes with the first change.
// Make and use it on the main thread.
class X11FrontApplicationSource final : public FrontApplicationSource {
    Q_OBJECT

  public:
    // Null when no X display opens ($DISPLAY unset, or no server answers there).
    static std::unique_ptr<X11FrontApplicationSource> open();
    ~X11FrontApplicationSource() override;

  private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;
    struct Atoms {
        std::uint32_t activeWindow = 0;
        std::uint32_t gtkApplicationId = 0;
        std::uint32_t utf8String = 0;
    };

    X11FrontApplicationSource(Connection connection, std::uint32_t root, Atoms atoms);

    void readEvents();
    void reportActiveWindow();

    Connection m_connection;
    std::uint32_t m_root;
    Atoms m_atoms;
    WindowClassApplications m_applications;
    // A child too, but deleted here, before the connection whose socket it listens to.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kova
