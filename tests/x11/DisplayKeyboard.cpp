#include "x11/DisplayKeyboard.h"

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

}  // namespace kova
