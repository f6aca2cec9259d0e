#pragma once

#include <vector>

#include <QString>

struct _XDisplay;  // Xlib's Display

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

// Locks the group `group` (0 the first layout) and waits until the server has done it: once
// it has answered, it has also written out what the change sent to the other clients. False
// without a display.
bool lockGroup(int group);

// Locks (Caps Lock: LockMask) or unlocks modifiers for as long as it lives.
class LockedModifiers {
  public:
    explicit LockedModifiers(unsigned modifiers);
    ~LockedModifiers();

    LockedModifiers(const LockedModifiers&) = delete;
    LockedModifiers& operator=(const LockedModifiers&) = delete;

  private:
    unsigned m_modifiers;
};

// Counts the changes of the keyboard map the server announces from its making on.
class KeyboardMapChanges {
  public:
    KeyboardMapChanges();
    ~KeyboardMapChanges();

    KeyboardMapChanges(const KeyboardMapChanges&) = delete;
    KeyboardMapChanges& operator=(const KeyboardMapChanges&) = delete;

    bool isWatching() const { return m_eventBase >= 0; }
    // The changes announced so far, up to everything the server has done by now.
    int count();

  private:
    _XDisplay* m_display;
    int m_eventBase = -1;
    int m_count = 0;
};

}  // namespace kova
