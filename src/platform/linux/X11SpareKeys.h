#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/linux/X11KeyMap.h"

struct _XDisplay;

namespace kova {

// The keycodes that carry no keysym on the display's keyboard, lent out for a while to type
// characters (or press keys) the keyboard has no key for.
//
// One batch of keysyms goes onto its keycodes with a single change of the keyboard map, made
// through XKB: the spare keycodes lie scattered between real keys, and a single core
// XChangeKeyboardMapping over that range would rewrite the real keys in between from their
// core form, which loses XKB details of the layout (key types, groups). XKB takes the keys in
// between back exactly as they were.
class X11SpareKeys {
  public:
    // Finds the spare keycodes (no keysyms, not a modifier) once.
    explicit X11SpareKeys(_XDisplay* display);

    // How many spare keycodes are not lent out.
    std::size_t available() const;
    // Puts each keysym (at most available()) on a spare keycode; the keycodes, in the same
    // order, or none when the map cannot be changed.
    std::vector<unsigned char> lend(std::span<const X11KeySym> keysyms);
    // Empties lent keycodes again.
    void giveBack(std::span<const unsigned char> keycodes);

  private:
    _XDisplay* m_display;
    std::vector<unsigned char> m_free;
};

}  // namespace kova
