#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/Keysyms.h"

namespace kova {

class X11KeyboardMap;

// A key of the keyboard and the level modifiers (an X modifier mask: Shift, the Mod bit of
// ISO_Level3_Shift, …) to hold so that it gives a keysym.
struct X11KeyStroke {
    unsigned char keycode = 0;
    unsigned levelModifiers = 0;

    friend bool operator==(const X11KeyStroke&, const X11KeyStroke&) = default;
};

// Where each keysym sits on the current layout, in the current group: which key, and which
// level modifiers reach its level. Built from a keyboard map, again whenever it changes.
class X11KeyboardLayout {
  public:
    // Reads the layout from `map`, leaving out the keys `skip` names (keys lent to other
    // keysyms for a while).
    void update(const X11KeyboardMap& map, const std::function<bool(int keycode)>& skip);

    // The key for a keyboard shortcut: the layout's level as if no modifier were locked (Caps
    // Lock does not turn cmd+a into cmd+shift+a).
    std::optional<X11KeyStroke> strokeFor(Keysym keysym) const;
    // The key that types `keysym` as a character with the modifiers locked now: with Caps Lock
    // on, "a" is typed with Shift.
    std::optional<X11KeyStroke> strokeForText(Keysym keysym) const;

    // The keys to hold for `modifiers` (bits of level modifiers that strokes name).
    std::vector<unsigned char> keysFor(unsigned modifiers) const;
    // The modifiers the key sets when held.
    unsigned modifiersOf(unsigned char keycode) const;

  private:
    using Strokes = std::map<Keysym, X11KeyStroke>;

    std::map<unsigned, unsigned char> m_levelKeys;  // one modifier bit → the key that sets it
    std::map<unsigned char, unsigned> m_modifierMap;
    Strokes m_strokes;
    Strokes m_textStrokes;
};

}  // namespace kova
