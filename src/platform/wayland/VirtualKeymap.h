#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Keysyms.h"

namespace kova {

// An XKB keymap of the companion's own, for a virtual keyboard: one group, every key of a
// deck (letters, digits, punctuation, named and function keys, modifiers, XF86Audio media
// keys) on the keycode of the same key of a US keyboard with its Shift level, and up to
// `characterCapacity` further characters, each alone on a free keycode. Clients read the
// keys from this keymap, so a character that is on it arrives as itself whatever layout the
// user has.
class VirtualKeymap {
  public:
    // Where a keysym is: the XKB keycode (evdev code + 8) and whether Shift gives it.
    struct Place {
        std::uint32_t keycode = 0;
        bool shifted = false;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // The real modifiers' bits, as a virtual keyboard sends them.
    static constexpr std::uint32_t shiftMask = 1u << 0;
    static constexpr std::uint32_t lockMask = 1u << 1;
    static constexpr std::uint32_t controlMask = 1u << 2;
    static constexpr std::uint32_t altMask = 1u << 3;  // Mod1

    // The deck's keys only.
    VirtualKeymap();
    // The deck's keys, then `characters` in order on free keycodes (those already on the
    // keymap once; at most characterCapacity() of them).
    explicit VirtualKeymap(std::span<const Keysym> characters);

    std::size_t characterCapacity() const;
    const std::vector<Keysym>& characters() const { return m_characters; }

    std::optional<Place> placeOf(Keysym keysym) const;
    bool holds(std::span<const Keysym> keysyms) const;
    // The modifier bit a modifier key sets (Shift, Control, Alt; Caps Lock: Lock); 0 for others.
    static std::uint32_t modifierMaskOf(Keysym keysym);

    // The keymap in the XKB text format (XKB_KEYMAP_FORMAT_TEXT_V1), NUL-terminated.
    const std::string& text() const { return m_text; }

  private:
    struct Key {
        std::uint32_t keycode = 0;
        std::vector<Keysym> levels;  // one or two
    };

    void placeDeckKeys();
    void placeCharacter(Keysym keysym);
    std::uint32_t nextFreeKeycode();
    void writeText();

    std::vector<Key> m_keys;
    std::map<Keysym, Place> m_places;
    std::vector<Keysym> m_characters;
    std::uint32_t m_nextFree = minimumKeycode;
    std::size_t m_characterCapacity = 0;
    std::string m_text;

    static constexpr std::uint32_t minimumKeycode = 9;    // 8 is evdev's reserved code 0
    static constexpr std::uint32_t maximumKeycode = 255;  // the highest X11 clients take
};

}  // namespace kova
