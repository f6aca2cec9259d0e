#pragma once

#include <memory>

struct _XDisplay;  // Xlib's Display
union _XEvent;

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
    // Sends what is queued without waiting for an answer: false when the connection is (now)
    // broken.
    bool flush();
    // From now on, the XKB events that tell of a changed keyboard reach this connection: a
    // new layout or map, another group, a modifier locked or unlocked. False without XKB.
    bool watchKeyboard();
    // Reads the events waiting for this connection; core keyboard-map changes refresh Xlib's
    // copy of the map. True when one of them told of a changed keyboard.
    bool drainEvents();

  private:
    explicit X11Connection(_XDisplay* display);
    static void onConnectionLost(_XDisplay* display, void* self);
    bool isKeyboardChange(const _XEvent& event) const;

    _XDisplay* m_display;
    bool m_hasXTest = false;
    bool m_broken = false;
    int m_xkbEventType = -1;  // -1 until watchKeyboard()
};

}  // namespace kova
