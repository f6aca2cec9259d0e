#pragma once

#include <memory>

struct _XDisplay;  // Xlib's Display

namespace kova {

// One connection to the X server named by $DISPLAY. When the server goes away, the
// connection turns broken instead of ending the process (Xlib's default), and every Xlib call
// on it fails harmlessly until it is closed.
class X11Connection {
  public:
    // Null when no display opens.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return m_display; }
    bool hasXTest() const { return m_hasXTest; }
    bool isBroken() const { return m_broken; }
    // A round trip to the server: false when the connection is (now) broken.
    bool ping();
    // Reads the events waiting for this connection; keyboard-map changes refresh Xlib's copy
    // of the map.
    void drainEvents();

  private:
    explicit X11Connection(_XDisplay* display);
    static void onConnectionLost(_XDisplay* display, void* self);

    _XDisplay* m_display;
    bool m_hasXTest = false;
    bool m_broken = false;
};

}  // namespace kova
