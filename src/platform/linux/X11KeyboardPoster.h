#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/KeyboardPoster.h"
#include "platform/linux/X11CodePointJoiner.h"
#include "platform/linux/X11KeyMap.h"

namespace kova {

class X11Connection;
class X11SpareKeys;

// Posts key events to the X display of $DISPLAY through XTEST. macOS key codes become the
// keysyms of the same keys, looked up on the display's keyboard; Command is sent as Control,
// so "cmd+c" copies. Text and media keys the keyboard has no key for go onto spare keycodes
// for as long as they are typed; in text, "\n" and "\t" are the Return and Tab keys, and other
// control characters (a "\r" before "\n" too) type nothing. Without a display or XTEST every
// post returns false.
class X11KeyboardPoster final : public KeyboardPoster {
  public:
    // The pause after a keyboard-map change before the keys are tapped, and after the taps
    // before the map goes back: clients read a remapped key only when they handle its event,
    // so one that lags behind longer reads nothing (or a later character). Under Xvfb 2 ms
    // was the least that lost nothing on an idle machine; 10 ms leaves room for a busy one.
    static constexpr std::chrono::milliseconds defaultSettle{10};

    explicit X11KeyboardPoster(std::chrono::milliseconds settle = defaultSettle);
    ~X11KeyboardPoster() override;

    [[nodiscard]] bool postKey(quint16 keyCode, quint64 flags, bool keyDown) override;
    [[nodiscard]] bool postModifier(quint16 keyCode, bool keyDown) override;
    [[nodiscard]] bool postMediaKey(int code, bool keyDown) override;
    [[nodiscard]] bool postText(std::u16string_view chunk) override;
    void pause(std::chrono::milliseconds duration) override;

  private:
    // One key typed for a character.
    struct Tap {
        X11KeySym keysym;
        bool onSpareKey;  // false: a key of the keyboard (Return, Tab)
    };

    bool usable();
    std::optional<std::vector<unsigned char>> keycodesFor(const std::vector<X11KeySym>& keysyms);
    bool postKeycodes(const std::vector<unsigned char>& keycodes, bool keyDown);
    bool postTemporaryKey(X11KeySym keysym, bool keyDown);
    std::vector<Tap> tapsFor(std::u16string_view chunk);
    bool typeBatch(std::span<const Tap> taps);
    void settle();

    std::chrono::milliseconds m_settle;
    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11SpareKeys> m_spareKeys;
    X11CodePointJoiner m_joiner;
    std::map<X11KeySym, unsigned char> m_heldTemporaryKeys;  // media keys down on spare keys
};

}  // namespace kova
