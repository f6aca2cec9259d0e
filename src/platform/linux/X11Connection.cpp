#include "platform/linux/X11Connection.h"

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

void X11Connection::drainEvents() {
    while (!m_broken && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

}  // namespace kova
