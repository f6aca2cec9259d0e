#pragma once

#include <QtGlobal>

namespace kova {

// Modifier flag masks, as the keys of deck buttons name them.
namespace ModifierFlag {
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 function = 0x800000;
}  // namespace ModifierFlag

// One keystroke: a key (macOS virtual key code, US ANSI layout) with the modifier flags held
// while it is pressed, or one bare press of a modifier key.
struct Stroke {
    quint16 keyCode = 0;
    quint64 flags = 0;            // 0 for a modifier-only stroke
    bool isModifierOnly = false;  // a bare modifier key, posted as a modifier change

    friend bool operator==(const Stroke&, const Stroke&) = default;
};

}  // namespace kova
