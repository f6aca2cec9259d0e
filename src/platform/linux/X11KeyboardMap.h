#pragma once

#include <memory>
#include <optional>

#include "platform/Keysyms.h"

struct _XDisplay;
struct _XkbDesc;

namespace kova {

// A copy of the server's keyboard as XKB describes it, read in one go: the key types, every
// key's keysyms by group and level, which keys are modifiers, and the keyboard's state (the
// effective group and the locked modifiers) at that moment.
class X11KeyboardMap {
  public:
    // None when the server does not answer (no XKB, a lost connection).
    static std::optional<X11KeyboardMap> read(_XDisplay* display);

    // The XKB description, for XKBlib's accessor macros.
    _XkbDesc* desc() const { return m_desc.get(); }
    int minKeycode() const;
    int maxKeycode() const;
    unsigned group() const { return m_group; }
    unsigned lockedModifiers() const { return m_lockedModifiers; }

    // The real modifiers the key sets when held (its modifier-map entry).
    unsigned modifiersOf(int keycode) const;
    // Whether the key carries no keysym at all.
    bool isEmpty(int keycode) const;
    // Whether every one of the key's keysyms, and at least one, is `keysym`.
    bool carriesOnly(int keycode, Keysym keysym) const;

  private:
    struct Free {
        void operator()(_XkbDesc* desc) const;
    };

    X11KeyboardMap(_XkbDesc* desc, unsigned group, unsigned lockedModifiers);

    std::unique_ptr<_XkbDesc, Free> m_desc;
    unsigned m_group;
    unsigned m_lockedModifiers;
};

}  // namespace kova
