#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/CodePointJoiner.h"
#include "platform/KeyboardPoster.h"
#include "platform/wayland/VirtualKeymap.h"

struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace kova {

class WaylandDisplay;

// Posts key events to the Wayland compositor of $WAYLAND_DISPLAY through a virtual keyboard
// (zwp_virtual_keyboard_manager_v1, offered by wlroots compositors: sway, Hyprland, river,
// labwc, Wayfire), on a connection of its own. The keyboard carries a keymap of our own
// (VirtualKeymap): macOS key codes become the keys of the same name on it, Command is sent as
// Control and Option as Alt, so "cmd+c" copies. Text is typed key by key; a character the
// keymap lacks gets a key on a new keymap, uploaded before the keys that need it, so any
// script arrives exactly whatever layout the user has. In text, "\n" and "\t" are Return and
// Tab, and other control characters type nothing. Without the compositor or its virtual
// keyboard every post returns false.
//
// Not thread-safe, and needs no event loop: used from one thread at a time. The companion
// makes it on the main thread and posts only on its input thread.
class WaylandKeyboardPoster final : public KeyboardPoster {
  public:
    WaylandKeyboardPoster();
    ~WaylandKeyboardPoster() override;

    // Whether the compositor gave us a virtual keyboard that still works.
    bool usable() const;

    [[nodiscard]] bool postKey(quint16 keyCode, quint64 flags, bool keyDown) override;
    [[nodiscard]] bool postModifier(quint16 keyCode, bool keyDown) override;
    [[nodiscard]] bool postMediaKey(int code, bool keyDown) override;
    [[nodiscard]] bool postText(std::u16string_view chunk) override;
    void pause(std::chrono::milliseconds duration) override;

  private:
    bool createKeyboard();
    void release();
    bool upload(VirtualKeymap keymap);
    std::size_t batchLength(std::span<const Keysym> keysyms) const;
    bool makeRoomFor(std::span<const Keysym> keysyms);
    bool typeBatch(std::span<const Keysym> keysyms);
    bool postModifierKeys(const std::vector<Keysym>& keysyms, bool keyDown);
    bool postKeysym(Keysym keysym, bool keyDown);
    void sendKey(std::uint32_t keycode, bool keyDown);
    void sendModifiers(std::uint32_t extra = 0);
    std::uint32_t depressedMask() const;

    std::unique_ptr<WaylandDisplay> m_display;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    VirtualKeymap m_keymap;
    CodePointJoiner m_joiner;
    std::map<Keysym, int> m_heldModifiers;  // modifier keysym -> how many holds
    std::uint32_t m_locked = 0;             // Caps Lock, toggled by its key
};

}  // namespace kova
