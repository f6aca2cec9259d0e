#include "x11/DisplayKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <memory>

namespace kova {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

struct Mapping {
    int minKeycode = 0;
    int perKeycode = 0;
    std::vector<unsigned long> keysyms;
};

Mapping readMapping(Display* display) {
    Mapping mapping;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &mapping.minKeycode, &maxKeycode);
    const int count = maxKeycode - mapping.minKeycode + 1;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(mapping.minKeycode), count,
                                          &mapping.perKeycode);
    if (keysyms != nullptr) {
        mapping.keysyms.assign(keysyms, keysyms + count * mapping.perKeycode);
        XFree(keysyms);
    }
    return mapping;
}

void writeRow(Display* display, int keycode, int perKeycode, const unsigned long* row) {
    std::vector<KeySym> keysyms(row, row + perKeycode);
    XChangeKeyboardMapping(display, keycode, perKeycode, keysyms.data(), 1);
}

}  // namespace

QString keysymName(unsigned long keysym) {
    const char* name = XKeysymToString(keysym);
    return name != nullptr ? QString::fromLatin1(name) : QString();
}

std::vector<unsigned long> keyboardMapping() {
    const DisplayHandle display(XOpenDisplay(nullptr));
    return display ? readMapping(display.get()).keysyms : std::vector<unsigned long>{};
}

KeysymRemoval::KeysymRemoval(const QString& name) {
    const DisplayHandle display(XOpenDisplay(nullptr));
    const KeySym keysym = XStringToKeysym(name.toLatin1().constData());
    if (!display || keysym == NoSymbol) {
        return;
    }
    const Mapping mapping = readMapping(display.get());
    m_perKeycode = mapping.perKeycode;
    const std::vector<unsigned long> empty(m_perKeycode, NoSymbol);
    for (std::size_t row = 0; row * m_perKeycode < mapping.keysyms.size(); ++row) {
        const auto begin = mapping.keysyms.begin() + row * m_perKeycode;
        if (std::find(begin, begin + m_perKeycode, keysym) != begin + m_perKeycode) {
            const int keycode = mapping.minKeycode + static_cast<int>(row);
            m_keycodes.push_back(keycode);
            m_rows.insert(m_rows.end(), begin, begin + m_perKeycode);
            writeRow(display.get(), keycode, m_perKeycode, empty.data());
        }
    }
    XSync(display.get(), False);
}

KeysymRemoval::~KeysymRemoval() {
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        return;
    }
    for (std::size_t i = 0; i < m_keycodes.size(); ++i) {
        writeRow(display.get(), m_keycodes[i], m_perKeycode, m_rows.data() + i * m_perKeycode);
    }
    XSync(display.get(), False);
}

bool lockGroup(int group) {
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display || !XkbLockGroup(display.get(), XkbUseCoreKbd, group)) {
        return false;
    }
    XSync(display.get(), False);
    return true;
}

LockedModifiers::LockedModifiers(unsigned modifiers) : m_modifiers(modifiers) {
    if (const DisplayHandle display{XOpenDisplay(nullptr)}) {
        XkbLockModifiers(display.get(), XkbUseCoreKbd, m_modifiers, m_modifiers);
        XSync(display.get(), False);
    }
}

LockedModifiers::~LockedModifiers() {
    if (const DisplayHandle display{XOpenDisplay(nullptr)}) {
        XkbLockModifiers(display.get(), XkbUseCoreKbd, m_modifiers, 0);
        XSync(display.get(), False);
    }
}

KeyboardMapChanges::KeyboardMapChanges() : m_display(XOpenDisplay(nullptr)) {
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (m_display == nullptr ||
        !XkbQueryExtension(m_display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        return;
    }
    const unsigned int events = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    if (XkbSelectEvents(m_display, XkbUseCoreKbd, events, events)) {
        XSync(m_display, False);
        m_eventBase = eventBase;
    }
}

KeyboardMapChanges::~KeyboardMapChanges() {
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

int KeyboardMapChanges::count() {
    if (!isWatching()) {
        return -1;
    }
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        m_count += event.type == m_eventBase ? 1 : 0;
    }
    return m_count;
}

}  // namespace kova
