#include "platform/linux/X11KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>
#include <bit>

#include "platform/linux/X11KeyboardMap.h"

namespace kova {
namespace {

// The keys that shift levels, in the order they are preferred for their modifier bit. Not
// Mode_switch: it often sits in the same modifier row but switches the group instead.
constexpr std::array levelShiftKeysyms{Keysym{XK_Shift_L}, Keysym{XK_Shift_R},
                                       Keysym{XK_ISO_Level3_Shift}, Keysym{XK_ISO_Level5_Shift}};

// The group a key reads while the keyboard is in `group`: a key with fewer groups brings it
// into range the way its group info says. None for a key without keysyms.
std::optional<int> effectiveGroup(XkbDescPtr xkb, int keycode, unsigned group) {
    const int groups = XkbKeyNumGroups(xkb, keycode);
    if (groups == 0) {
        return std::nullopt;
    }
    if (static_cast<int>(group) < groups) {
        return static_cast<int>(group);
    }
    const unsigned char info = XkbKeyGroupInfo(xkb, keycode);
    switch (XkbOutOfRangeGroupAction(info)) {
        case XkbClampIntoRange:
            return groups - 1;
        case XkbRedirectIntoRange:
            return XkbOutOfRangeGroupNumber(info) < groups ? XkbOutOfRangeGroupNumber(info) : 0;
        default:
            return static_cast<int>(group) % groups;
    }
}

// The level a key of `type` gives with the modifiers `state` in effect.
int levelOf(const XkbKeyTypeRec& type, unsigned state) {
    const unsigned relevant = state & type.mods.mask;
    for (int i = 0; i < type.map_count; ++i) {
        if (type.map[i].active && type.map[i].mods.mask == relevant) {
            return type.map[i].level;
        }
    }
    return 0;
}

Keysym keysymAt(XkbDescPtr xkb, int keycode, int group, int level) {
    return level < XkbKeyGroupWidth(xkb, keycode, group)
               ? XkbKeySymEntry(xkb, keycode, level, group)
               : NoSymbol;
}

// Every keysym the key gives with some of the `pressable` modifiers held on top of the
// `locked` ones; for each, the fewest modifiers to hold, on the lowest keycode.
template <typename Strokes>
void addStrokes(Strokes& strokes, XkbDescPtr xkb, int keycode, unsigned group, unsigned pressable,
                unsigned locked) {
    const auto keyGroup = effectiveGroup(xkb, keycode, group);
    if (!keyGroup) {
        return;
    }
    const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, keycode, *keyGroup);
    const unsigned choosable = type.mods.mask & pressable;
    for (unsigned held = choosable;; held = (held - 1) & choosable) {
        const Keysym keysym = keysymAt(xkb, keycode, *keyGroup, levelOf(type, held | locked));
        const X11KeyStroke stroke{static_cast<unsigned char>(keycode), held};
        if (keysym != NoSymbol) {
            const auto [it, added] = strokes.try_emplace(keysym, stroke);
            if (!added && std::popcount(held) < std::popcount(it->second.levelModifiers)) {
                it->second = stroke;
            }
        }
        if (held == 0) {
            return;
        }
    }
}

}  // namespace

void X11KeyboardLayout::update(const X11KeyboardMap& map,
                               const std::function<bool(int keycode)>& skip) {
    XkbDescPtr xkb = map.desc();
    m_levelKeys.clear();
    m_modifierMap.clear();
    m_strokes.clear();
    m_textStrokes.clear();
    for (const Keysym shiftKeysym : levelShiftKeysyms) {
        for (int keycode = map.minKeycode(); keycode <= map.maxKeycode(); ++keycode) {
            const auto keyGroup = effectiveGroup(xkb, keycode, map.group());
            if (skip(keycode) || !keyGroup || keysymAt(xkb, keycode, *keyGroup, 0) != shiftKeysym) {
                continue;
            }
            for (unsigned bits = map.modifiersOf(keycode); bits != 0; bits &= bits - 1) {
                m_levelKeys.try_emplace(bits & -bits, static_cast<unsigned char>(keycode));
            }
        }
    }
    unsigned pressable = 0;
    for (const auto& [bit, keycode] : m_levelKeys) {
        pressable |= bit;
    }
    for (int keycode = map.minKeycode(); keycode <= map.maxKeycode(); ++keycode) {
        if (skip(keycode)) {
            continue;
        }
        if (const unsigned modifiers = map.modifiersOf(keycode); modifiers != 0) {
            m_modifierMap.emplace(static_cast<unsigned char>(keycode), modifiers);
        }
        addStrokes(m_strokes, xkb, keycode, map.group(), pressable, 0);
        addStrokes(m_textStrokes, xkb, keycode, map.group(), pressable, map.lockedModifiers());
    }
}

std::optional<X11KeyStroke> X11KeyboardLayout::strokeFor(Keysym keysym) const {
    const auto it = m_strokes.find(keysym);
    return it != m_strokes.end() ? std::optional(it->second) : std::nullopt;
}

std::optional<X11KeyStroke> X11KeyboardLayout::strokeForText(Keysym keysym) const {
    const auto it = m_textStrokes.find(keysym);
    return it != m_textStrokes.end() ? std::optional(it->second) : std::nullopt;
}

std::vector<unsigned char> X11KeyboardLayout::keysFor(unsigned modifiers) const {
    std::vector<unsigned char> keys;
    for (const auto& [bit, keycode] : m_levelKeys) {
        if ((modifiers & bit) != 0) {
            keys.push_back(keycode);
        }
    }
    return keys;
}

unsigned X11KeyboardLayout::modifiersOf(unsigned char keycode) const {
    const auto it = m_modifierMap.find(keycode);
    return it != m_modifierMap.end() ? it->second : 0;
}

}  // namespace kova
