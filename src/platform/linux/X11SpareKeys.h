#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/Keysyms.h"

namespace kova {

class X11Connection;
class X11KeyboardMap;

// The keycodes that carry no keysym on the display's keyboard, lent out to type characters
// (or press keys) the layout has no key for.
//
// Other clients read a key event with their own copy of the map, which they refresh when they
// handle the map-change notification; a client that lags behind then reads the map as it is
// by then. So a lent key keeps its keysym until the key is needed for another one, the keys
// used longest ago are taken first, and a key is only taken once it has rested for a while:
// a map change is rare and far from the taps it serves. Every change is read back from the
// server before the keys are tapped. The keys are emptied again when this goes away.
//
// A change of the map goes through XKB: the spare keycodes lie scattered between real keys,
// and a single core XChangeKeyboardMapping over that range would rewrite the real keys in
// between from their core form, which loses XKB details of the layout (key types, groups).
// XKB takes the keys in between back exactly as they were.
class X11SpareKeys {
  public:
    // `rest`: how long a key stays untouched after its last tap before it may carry another
    // keysym.
    X11SpareKeys(X11Connection& connection, std::chrono::milliseconds rest);
    ~X11SpareKeys();

    X11SpareKeys(const X11SpareKeys&) = delete;
    X11SpareKeys& operator=(const X11SpareKeys&) = delete;

    // Takes the keyboard as it is now (after a new layout, say): keeps the keys that still
    // carry what they were lent for; every other key without keysyms that is no modifier
    // counts as spare.
    void update(const X11KeyboardMap& map);
    bool isSpare(int keycode) const;
    // How many keysyms can be on spare keys at once: the keys not held down.
    std::size_t capacity() const;

    // The key lent to `keysym`, if one is.
    std::optional<unsigned char> keycodeFor(Keysym keysym) const;
    // Puts each of `keysyms` (not lent yet) on a spare key with one change of the map, read
    // back before it returns; the keys of `keep` stay as they are. Waits until the keys it
    // takes have rested. The keycodes in the same order, or none when that cannot be done.
    std::vector<unsigned char> lend(std::span<const Keysym> keysyms, std::span<const Keysym> keep);
    // The key was just tapped.
    void markUsed(unsigned char keycode);
    // A held key is not taken for another keysym until it is released.
    void setHeld(unsigned char keycode, bool held);

  private:
    using Clock = std::chrono::steady_clock;
    struct Key {
        unsigned char keycode = 0;
        Keysym keysym = 0;  // 0 while empty
        Clock::time_point lastUsed{};
        bool held = false;
    };
    using Assignment = std::pair<unsigned char, Keysym>;  // keysym 0 empties the key

    template <typename Self>
    static auto find(Self& self, int keycode) -> decltype(&self.m_keys.front());
    std::vector<Key*> takeKeys(std::size_t count, std::span<const Keysym> keep);
    void waitUntilRested(const std::vector<Key*>& keys) const;
    bool change(std::span<const Assignment> assignments);
    void giveBackAll();

    X11Connection& m_connection;
    std::chrono::milliseconds m_rest;
    std::vector<Key> m_keys;  // by keycode
};

}  // namespace kova
