#include "x11/TestWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kova {
namespace {

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

}  // namespace

TestWindows::TestWindows() : m_display(XOpenDisplay(nullptr)) {}

TestWindows::~TestWindows() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);  // destroys the windows of this connection
    }
}

unsigned long TestWindows::create(const QByteArray& instance, const QByteArray& windowClass,
                                  const QByteArray& gtkApplicationId) {
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
    if (!instance.isEmpty() || !windowClass.isEmpty()) {
        QByteArray instanceText = instance;  // Xlib takes them as char*
        QByteArray classText = windowClass;
        XClassHint hint{instanceText.data(), classText.data()};
        XSetClassHint(m_display, window, &hint);
    }
    if (!gtkApplicationId.isEmpty()) {
        XChangeProperty(m_display, window, atom(m_display, "_GTK_APPLICATION_ID"),
                        atom(m_display, "UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(gtkApplicationId.constData()),
                        static_cast<int>(gtkApplicationId.size()));
    }
    XSync(m_display, False);
    return window;
}

void TestWindows::destroy(unsigned long window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

void TestWindows::activate(unsigned long window, Typed typed) {
    const long value = static_cast<long>(window);  // format 32 travels as longs in Xlib
    XChangeProperty(m_display, DefaultRootWindow(m_display), atom(m_display, "_NET_ACTIVE_WINDOW"),
                    typed == Typed::asWindow ? XA_WINDOW : XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(m_display, False);
}

void TestWindows::deactivate() {
    XDeleteProperty(m_display, DefaultRootWindow(m_display), atom(m_display, "_NET_ACTIVE_WINDOW"));
    XSync(m_display, False);
}

}  // namespace kova
