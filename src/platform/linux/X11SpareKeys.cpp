#include "platform/linux/X11SpareKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <memory>
#include <set>

namespace kova {
namespace {

struct XkbDescDeleter {
    void operator()(XkbDescPtr desc) const { XkbFreeKeyboard(desc, 0, True); }
};
using XkbDescHandle = std::unique_ptr<XkbDescRec, XkbDescDeleter>;

std::set<unsigned char> modifierKeycodes(Display* display) {
    std::set<unsigned char> keycodes;
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (modifiers == nullptr) {
        return keycodes;
    }
    for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        if (modifiers->modifiermap[i] != 0) {
            keycodes.insert(modifiers->modifiermap[i]);
        }
    }
    XFreeModifiermap(modifiers);
    return keycodes;
}

std::vector<unsigned char> findSpareKeycodes(Display* display) {
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* keysyms =
        XGetKeyboardMapping(display, minKeycode, maxKeycode - minKeycode + 1, &perKeycode);
    std::vector<unsigned char> spare;
    if (keysyms == nullptr) {
        return spare;
    }
    const std::set<unsigned char> modifiers = modifierKeycodes(display);
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
        const KeySym* row = keysyms + (keycode - minKeycode) * perKeycode;
        const bool empty = std::all_of(row, row + perKeycode, [](KeySym k) { return k == 0; });
        if (empty && !modifiers.contains(keycode)) {
            spare.push_back(static_cast<unsigned char>(keycode));
        }
    }
    XFree(keysyms);
    return spare;
}

// Two levels, both the keysym: Shift changes nothing, and core clients read a letter as written
// (a lone letter keysym they would read as its lower-case form).
bool putKeysym(XkbDescPtr xkb, unsigned char keycode, KeySym keysym) {
    KeySym* syms = XkbResizeKeySyms(xkb, keycode, 2);
    if (syms == nullptr) {
        return false;
    }
    syms[0] = keysym;
    syms[1] = keysym;
    XkbSymMapPtr map = &xkb->map->key_sym_map[keycode];
    map->kt_index[0] = XkbTwoLevelIndex;
    map->group_info = XkbSetGroupInfo(1, XkbWrapIntoRange, 0);
    map->width = 2;
    return true;
}

void emptyKey(XkbDescPtr xkb, unsigned char keycode) {
    XkbSymMapPtr map = &xkb->map->key_sym_map[keycode];
    map->kt_index[0] = XkbOneLevelIndex;
    map->group_info = XkbSetGroupInfo(0, XkbWrapIntoRange, 0);
    map->width = 0;
}

// Read fresh for every change, so that the real keys between the spare ones go back exactly
// as they are now.
XkbDescHandle readMap(Display* display) {
    return XkbDescHandle(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
}

// One XKB request for the keys from the lowest to the highest of `keycodes`.
bool sendChange(Display* display, XkbDescPtr xkb, std::span<const unsigned char> keycodes) {
    if (keycodes.empty()) {
        return true;
    }
    const auto [lowest, highest] = std::minmax_element(keycodes.begin(), keycodes.end());
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = *lowest;
    changes.num_key_syms = static_cast<unsigned char>(*highest - *lowest + 1);
    return XkbChangeMap(display, xkb, &changes) == True;
}

}  // namespace

X11SpareKeys::X11SpareKeys(Display* display)
    : m_display(display), m_free(findSpareKeycodes(display)) {}

std::size_t X11SpareKeys::available() const {
    return m_free.size();
}

std::vector<unsigned char> X11SpareKeys::lend(std::span<const X11KeySym> keysyms) {
    if (keysyms.empty()) {
        return {};
    }
    XkbDescHandle xkb = readMap(m_display);
    if (!xkb) {
        return {};
    }
    // A spare key that something else has filled since is no longer ours to use.
    std::erase_if(m_free,
                  [&xkb](unsigned char keycode) { return XkbKeyNumSyms(xkb.get(), keycode) != 0; });
    if (keysyms.size() > m_free.size()) {
        return {};
    }
    std::vector<unsigned char> keycodes(m_free.end() - keysyms.size(), m_free.end());
    for (std::size_t i = 0; i < keycodes.size(); ++i) {
        if (!putKeysym(xkb.get(), keycodes[i], keysyms[i])) {
            return {};
        }
    }
    if (!sendChange(m_display, xkb.get(), keycodes)) {
        return {};
    }
    m_free.resize(m_free.size() - keysyms.size());
    return keycodes;
}

void X11SpareKeys::giveBack(std::span<const unsigned char> keycodes) {
    if (XkbDescHandle xkb = readMap(m_display)) {
        for (const unsigned char keycode : keycodes) {
            emptyKey(xkb.get(), keycode);
        }
        sendChange(m_display, xkb.get(), keycodes);
    }
    m_free.insert(m_free.end(), keycodes.begin(), keycodes.end());
}

}  // namespace kova
