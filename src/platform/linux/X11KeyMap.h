#pragma once

#include <optional>
#include <vector>

#include <QtGlobal>

namespace kova {

// An X keysym (the X headers' KeySym), kept out of this header so that the X macros (None,
// KeyPress, Bool…) do not reach code that includes it.
using X11KeySym = unsigned long;

// The keysym of a macOS virtual key code (US ANSI layout: letters, digits, punctuation, the
// named keys and f1–f12); none for a code without one here.
std::optional<X11KeySym> keysymForKeyCode(quint16 keyCode);

// The modifier keys to hold for `flags`, in the order they go down: Command and Control both
// give Control_L (once), Option gives Alt_L, Shift gives Shift_L; Fn adds nothing.
std::vector<X11KeySym> keysymsForModifierFlags(quint64 flags);

// What a bare modifier key (54–63) presses. An empty vector for Fn (63): X has no key for it,
// so nothing is pressed. None for a code outside 54–63.
std::optional<std::vector<X11KeySym>> keysymsForModifierKey(quint16 keyCode);

// The XF86Audio keysym of a media-key code (0, 1, 7, 16, 17, 18); none for another.
std::optional<X11KeySym> keysymForMediaKey(int code);

// The keysym that types `codePoint`: Latin-1 characters are their own keysyms, every other
// character is 0x01000000 + its code point.
X11KeySym keysymForCodePoint(char32_t codePoint);

}  // namespace kova
