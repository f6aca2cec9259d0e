#pragma once

#include <vector>

#include <QString>

namespace kova {

// The keyboard of the X display at $DISPLAY, read and changed through a connection of the
// test's own.

// The X name of a keysym ("Control_L", "U65E5"); empty for one without.
QString keysymName(unsigned long keysym);

// Every keycode's keysyms, as core clients see them; empty when the display does not open.
std::vector<unsigned long> keyboardMapping();

// Takes the keysym named `name` off every key that has it, and puts the keys back as they were
// when it goes.
class KeysymRemoval {
  public:
    explicit KeysymRemoval(const QString& name);
    ~KeysymRemoval();

    KeysymRemoval(const KeysymRemoval&) = delete;
    KeysymRemoval& operator=(const KeysymRemoval&) = delete;

    // How many keys had it.
    int removedKeys() const { return static_cast<int>(m_keycodes.size()); }

  private:
    std::vector<int> m_keycodes;
    std::vector<unsigned long> m_rows;  // their keysyms before, `m_perKeycode` each
    int m_perKeycode = 0;
};

}  // namespace kova
