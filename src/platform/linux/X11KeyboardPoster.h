#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/CodePointJoiner.h"
#include "platform/KeyboardPoster.h"
#include "platform/Keysyms.h"
#include "platform/linux/X11KeyboardLayout.h"

namespace kova {

class X11Connection;
class X11SpareKeys;

// Posts key events to the X display of $DISPLAY through XTEST, on a connection of its own.
// macOS key codes become the keysyms of the same keys, posted on the key and with the level
// modifiers (Shift, AltGr) the current layout and group need for them; Command is sent as
// Control, so "cmd+c" copies. Text is typed on the layout's keys where it has the characters;
// the rest, and keys the layout lacks, go onto spare keycodes. In text, "\n" and "\t" are the
// Return and Tab keys, and other control characters (a "\r" before "\n" too) type nothing.
// Without a display or XTEST every post returns false.
//
// Not thread-safe, and needs no event loop: used from one thread at a time, which it may block
// for a while (a lent key's rest, round trips). The companion makes it on the main thread and
// posts only on its input thread, which ends before the poster is destroyed.
class X11KeyboardPoster final : public KeyboardPoster {
  public:
    // How long a spare key rests after its last tap before it carries another character. A
    // client reads a remapped key with the map as it is when it gets round to the change, so
    // one that lags behind by longer than this could read a tap with the next character.
    // Under Xvfb on two cores kept busy by stress-ng, a client misread 40 of 20,000 mixed
    // characters with no rest and 31 with 20 ms, none of 80,000 with 50 ms; typing 1,000
    // characters of Japanese, emoji and ASCII then takes about 2 s (bench/README.md).
    static constexpr std::chrono::milliseconds defaultSpareKeyRest{50};

    explicit X11KeyboardPoster(std::chrono::milliseconds spareKeyRest = defaultSpareKeyRest);
    ~X11KeyboardPoster() override;

    [[nodiscard]] bool postKey(quint16 keyCode, quint64 flags, bool keyDown) override;
    [[nodiscard]] bool postModifier(quint16 keyCode, bool keyDown) override;
    [[nodiscard]] bool postMediaKey(int code, bool keyDown) override;
    [[nodiscard]] bool postText(std::u16string_view chunk) override;
    void pause(std::chrono::milliseconds duration) override;

  private:
    bool usable();
    void readLayout();
    std::optional<std::vector<unsigned char>> modifierKeys(const std::vector<Keysym>& keysyms);
    std::optional<X11KeyStroke> keyFor(Keysym keysym, bool keyDown);
    std::optional<X11KeyStroke> spareKeyFor(Keysym keysym);
    bool postStroke(std::vector<unsigned char> modifiers, Keysym keysym, bool keyDown);
    bool postChord(std::vector<unsigned char> modifiers, X11KeyStroke key, bool keyDown);
    bool postKeycodes(const std::vector<unsigned char>& keycodes, bool keyDown);
    std::size_t batchLength(std::span<const Keysym> keysyms) const;
    bool typeBatch(std::span<const Keysym> keysyms);
    void tap(X11KeyStroke stroke);

    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11SpareKeys> m_spareKeys;
    X11KeyboardLayout m_layout;
    bool m_layoutStale = true;
    CodePointJoiner m_joiner;
    std::map<Keysym, unsigned char> m_heldSpareKeys;  // keys down on spare keycodes
};

}  // namespace kova
