#include "platform/linux/X11KeyMap.h"

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <array>
#include <type_traits>
#include <utility>

static_assert(std::is_same_v<KeySym, kova::X11KeySym>);

namespace kova {
namespace {

using KeyEntry = std::pair<quint16, X11KeySym>;

// macOS virtual key codes (US ANSI) and the X keysyms of the same keys.
constexpr std::array keyTable{
    // letters
    KeyEntry{0, XK_a},
    KeyEntry{1, XK_s},
    KeyEntry{2, XK_d},
    KeyEntry{3, XK_f},
    KeyEntry{4, XK_h},
    KeyEntry{5, XK_g},
    KeyEntry{6, XK_z},
    KeyEntry{7, XK_x},
    KeyEntry{8, XK_c},
    KeyEntry{9, XK_v},
    KeyEntry{11, XK_b},
    KeyEntry{12, XK_q},
    KeyEntry{13, XK_w},
    KeyEntry{14, XK_e},
    KeyEntry{15, XK_r},
    KeyEntry{16, XK_y},
    KeyEntry{17, XK_t},
    KeyEntry{31, XK_o},
    KeyEntry{32, XK_u},
    KeyEntry{34, XK_i},
    KeyEntry{35, XK_p},
    KeyEntry{37, XK_l},
    KeyEntry{38, XK_j},
    KeyEntry{40, XK_k},
    KeyEntry{45, XK_n},
    KeyEntry{46, XK_m},
    // digits
    KeyEntry{18, XK_1},
    KeyEntry{19, XK_2},
    KeyEntry{20, XK_3},
    KeyEntry{21, XK_4},
    KeyEntry{22, XK_6},
    KeyEntry{23, XK_5},
    KeyEntry{25, XK_9},
    KeyEntry{26, XK_7},
    KeyEntry{28, XK_8},
    KeyEntry{29, XK_0},
    // punctuation
    KeyEntry{24, XK_equal},
    KeyEntry{27, XK_minus},
    KeyEntry{30, XK_bracketright},
    KeyEntry{33, XK_bracketleft},
    KeyEntry{39, XK_apostrophe},
    KeyEntry{41, XK_semicolon},
    KeyEntry{42, XK_backslash},
    KeyEntry{43, XK_comma},
    KeyEntry{44, XK_slash},
    KeyEntry{47, XK_period},
    KeyEntry{50, XK_grave},
    // named keys
    KeyEntry{36, XK_Return},
    KeyEntry{48, XK_Tab},
    KeyEntry{49, XK_space},
    KeyEntry{51, XK_BackSpace},
    KeyEntry{53, XK_Escape},
    KeyEntry{115, XK_Home},
    KeyEntry{119, XK_End},
    KeyEntry{116, XK_Prior},
    KeyEntry{121, XK_Next},
    KeyEntry{123, XK_Left},
    KeyEntry{124, XK_Right},
    KeyEntry{125, XK_Down},
    KeyEntry{126, XK_Up},
    // function keys
    KeyEntry{122, XK_F1},
    KeyEntry{120, XK_F2},
    KeyEntry{99, XK_F3},
    KeyEntry{118, XK_F4},
    KeyEntry{96, XK_F5},
    KeyEntry{97, XK_F6},
    KeyEntry{98, XK_F7},
    KeyEntry{100, XK_F8},
    KeyEntry{101, XK_F9},
    KeyEntry{109, XK_F10},
    KeyEntry{103, XK_F11},
    KeyEntry{111, XK_F12},
};

// Bare modifier keys 54–63; Command is Control here, as in chords.
constexpr std::array modifierKeyTable{
    KeyEntry{54, XK_Control_R}, KeyEntry{55, XK_Control_L}, KeyEntry{56, XK_Shift_L},
    KeyEntry{57, XK_Caps_Lock}, KeyEntry{58, XK_Alt_L},     KeyEntry{59, XK_Control_L},
    KeyEntry{60, XK_Shift_R},   KeyEntry{61, XK_Alt_R},     KeyEntry{62, XK_Control_R},
};
constexpr quint16 fnKeyCode = 63;

constexpr std::array mediaKeyTable{
    std::pair{0, X11KeySym{XF86XK_AudioRaiseVolume}},
    std::pair{1, X11KeySym{XF86XK_AudioLowerVolume}},
    std::pair{7, X11KeySym{XF86XK_AudioMute}},
    std::pair{16, X11KeySym{XF86XK_AudioPlay}},
    std::pair{17, X11KeySym{XF86XK_AudioNext}},
    std::pair{18, X11KeySym{XF86XK_AudioPrev}},
};

constexpr quint64 commandFlag = 0x100000;
constexpr quint64 controlFlag = 0x40000;
constexpr quint64 optionFlag = 0x80000;
constexpr quint64 shiftFlag = 0x20000;

template <typename Table, typename Key>
std::optional<X11KeySym> lookUp(const Table& table, Key key) {
    for (const auto& [code, keysym] : table) {
        if (code == key) {
            return keysym;
        }
    }
    return std::nullopt;
}

bool isLatin1Character(char32_t codePoint) {
    return (codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff);
}

}  // namespace

std::optional<X11KeySym> keysymForKeyCode(quint16 keyCode) {
    return lookUp(keyTable, keyCode);
}

std::vector<X11KeySym> keysymsForModifierFlags(quint64 flags) {
    std::vector<X11KeySym> keysyms;
    if (flags & (commandFlag | controlFlag)) {
        keysyms.push_back(XK_Control_L);
    }
    if (flags & optionFlag) {
        keysyms.push_back(XK_Alt_L);
    }
    if (flags & shiftFlag) {
        keysyms.push_back(XK_Shift_L);
    }
    return keysyms;
}

std::optional<std::vector<X11KeySym>> keysymsForModifierKey(quint16 keyCode) {
    if (keyCode == fnKeyCode) {
        return std::vector<X11KeySym>{};
    }
    if (const auto keysym = lookUp(modifierKeyTable, keyCode)) {
        return std::vector<X11KeySym>{*keysym};
    }
    return std::nullopt;
}

std::optional<X11KeySym> keysymForMediaKey(int code) {
    return lookUp(mediaKeyTable, code);
}

X11KeySym keysymForCodePoint(char32_t codePoint) {
    return isLatin1Character(codePoint) ? X11KeySym{codePoint} : 0x01000000 + codePoint;
}

}  // namespace kova
