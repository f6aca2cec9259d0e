#pragma once

#include <map>
#include <optional>

#include "platform/Keysyms.h"

namespace kova {

// The characters the keyboard layout of the compositor at $WAYLAND_DISPLAY can type, each with
// the keysym of its key (the layout's own: "EuroSign" for €, not U20AC), read from the keymap
// the compositor hands its clients' keyboards; every level of the first group counts. Nothing
// when no compositor answers or its seat has no keyboard.
//
// Compositors that post keys by keysym (mutter, KWin through the portal) find the key of a
// keysym on this layout and drop keysyms it lacks.
class WaylandLayoutCharacters {
  public:
    static std::optional<WaylandLayoutCharacters> read();

    // The keysym that types `character` on the layout; none where the layout lacks it.
    std::optional<Keysym> keysymFor(char32_t character) const;

    // A layout from a keymap in the XKB text format, for tests.
    static std::optional<WaylandLayoutCharacters> fromKeymap(const char* text);

  private:
    std::map<char32_t, Keysym> m_keysyms;
};

}  // namespace kova
