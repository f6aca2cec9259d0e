#include "platform/linux/X11KeyboardMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <span>

namespace kova {
namespace {

constexpr unsigned mapParts = XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask;

std::span<const KeySym> keysymsOf(XkbDescPtr xkb, int keycode) {
    return {XkbKeySymsPtr(xkb, keycode), static_cast<std::size_t>(XkbKeyNumSyms(xkb, keycode))};
}

}  // namespace

void X11KeyboardMap::Free::operator()(XkbDescPtr desc) const {
    XkbFreeKeyboard(desc, 0, True);
}

X11KeyboardMap::X11KeyboardMap(XkbDescPtr desc, unsigned group, unsigned lockedModifiers)
    : m_desc(desc), m_group(group), m_lockedModifiers(lockedModifiers) {}

std::optional<X11KeyboardMap> X11KeyboardMap::read(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return std::nullopt;
    }
    XkbDescPtr desc = XkbGetMap(display, mapParts, XkbUseCoreKbd);
    if (desc == nullptr) {
        return std::nullopt;
    }
    return X11KeyboardMap(desc, state.group, state.locked_mods);
}

int X11KeyboardMap::minKeycode() const {
    return m_desc->min_key_code;
}

int X11KeyboardMap::maxKeycode() const {
    return m_desc->max_key_code;
}

unsigned X11KeyboardMap::modifiersOf(int keycode) const {
    return m_desc->map->modmap[keycode];
}

bool X11KeyboardMap::isEmpty(int keycode) const {
    return std::ranges::all_of(keysymsOf(m_desc.get(), keycode),
                               [](KeySym keysym) { return keysym == NoSymbol; });
}

bool X11KeyboardMap::carriesOnly(int keycode, Keysym keysym) const {
    const auto keysyms = keysymsOf(m_desc.get(), keycode);
    return !keysyms.empty() &&
           std::ranges::all_of(keysyms, [keysym](KeySym other) { return other == keysym; });
}

}  // namespace kova
