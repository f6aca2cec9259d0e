#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <QtGlobal>

namespace kova {

// Posts keyboard events to the desktop as if typed. Keys are named by macOS virtual key codes
// and modifier flags (the phone's and the deck's vocabulary); the poster maps them to the
// desktop's own keys. Every call posts at once and returns whether the event could be made.
class KeyboardPoster {
  public:
    virtual ~KeyboardPoster() = default;

    // One key going down or up with the modifiers of `flags` held (Command 0x100000, Shift
    // 0x20000, Option 0x80000, Control 0x40000, Fn 0x800000). On key-down the modifiers go
    // down first; on key-up they are released after the key.
    [[nodiscard]] virtual bool postKey(quint16 keyCode, quint64 flags, bool keyDown) = 0;
    // A bare modifier key (key code 54–63) going down or up by itself.
    [[nodiscard]] virtual bool postModifier(quint16 keyCode, bool keyDown) = 0;
    // A media key going down or up; `code`: 0 volume up, 1 volume down, 7 mute, 16 play/pause,
    // 17 next track, 18 previous track.
    [[nodiscard]] virtual bool postMediaKey(int code, bool keyDown) = 0;
    // Types one chunk of text (UTF-16 code units; a surrogate pair may be split across two
    // chunks, the poster joins them) as key presses.
    [[nodiscard]] virtual bool postText(std::u16string_view chunk) = 0;

    // The characters of `text` (one each, in order) that this desktop cannot type; empty when
    // it can type them all. Asked before a text is posted, so that none of a text is typed
    // when part of it cannot be.
    virtual std::u16string untypableCharacters(std::u16string_view text) {
        (void)text;
        return {};
    }

    // The fixed pauses between strokes and text chunks; a test poster records them.
    virtual void pause(std::chrono::milliseconds duration) = 0;

    // Called from another thread when the input thread stops: a post that waits (for the
    // user's answer to the desktop's question) gives up.
    virtual void interrupt() {}
    // Called on the input thread after its last job, for what must end on that thread.
    virtual void threadEnding() {}
};

}  // namespace kova
