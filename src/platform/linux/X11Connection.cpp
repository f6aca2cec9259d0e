#include "platform/linux/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <mutex>

namespace kova {
namespace {

// Xlib's default handler for a lost connection ends the process; this one returns, so that
// Xlib then calls the per-connection exit handler. Connections without one of their own still
// end the process there, as before.
int returnFromIoError(Display*) {
    return 0;
}

void installIoErrorHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] { XSetIOErrorHandler(returnFromIoError); });
}

bool queryXTest(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == True;
}

// Changes of the effective group and of locked modifiers, not the modifiers held down: the
// poster's own Shift presses would wake it up otherwise.
constexpr unsigned long watchedStateChanges = XkbGroupStateMask | XkbModifierLockMask;
constexpr unsigned long watchedMapChanges = XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask;

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open() {
    installIoErrorHandler();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : m_display(display) {
    XSetIOErrorExitHandler(m_display, &X11Connection::onConnectionLost, this);
    m_hasXTest = queryXTest(m_display);
}

X11Connection::~X11Connection() {
    XCloseDisplay(m_display);
}

void X11Connection::onConnectionLost(Display*, void* self) {
    static_cast<X11Connection*>(self)->m_broken = true;
}

bool X11Connection::ping() {
    if (!m_broken) {
        XSync(m_display, False);
    }
    return !m_broken;
}

bool X11Connection::flush() {
    if (!m_broken) {
        XFlush(m_display);
    }
    return !m_broken;
}

bool X11Connection::watchKeyboard() {
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (m_broken ||
        !XkbQueryExtension(m_display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        return false;
    }
    const unsigned int device = XkbUseCoreKbd;
    const bool selected =
        XkbSelectEvents(m_display, device, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask) &&
        XkbSelectEventDetails(m_display, device, XkbMapNotify, watchedMapChanges,
                              watchedMapChanges) &&
        XkbSelectEventDetails(m_display, device, XkbStateNotify, watchedStateChanges,
                              watchedStateChanges);
    if (selected) {
        m_xkbEventType = eventBase;
    }
    return selected && ping();
}

bool X11Connection::drainEvents() {
    bool keyboardChanged = false;
    while (!m_broken && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
        keyboardChanged = keyboardChanged || isKeyboardChange(event);
    }
    return keyboardChanged;
}

bool X11Connection::isKeyboardChange(const XEvent& event) const {
    return event.type == MappingNotify || (m_xkbEventType >= 0 && event.type == m_xkbEventType);
}

}  // namespace kova
