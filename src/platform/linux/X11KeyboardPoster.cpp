#include "platform/linux/X11KeyboardPoster.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <ranges>
#include <set>
#include <thread>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11SpareKeys.h"

namespace kova {
namespace {

bool isControlCharacter(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0);
}

// Where a batch that starts at `begin` ends: before the first character that would need more
// than `spareKeys` distinct spare keys. Keyboard keys (Return, Tab) need none.
template <typename Iterator>
Iterator batchEnd(Iterator begin, Iterator end, std::size_t spareKeys) {
    std::set<X11KeySym> characters;
    for (auto it = begin; it != end; ++it) {
        if (it->onSpareKey && !characters.contains(it->keysym)) {
            if (characters.size() == spareKeys) {
                return it;
            }
            characters.insert(it->keysym);
        }
    }
    return end;
}

}  // namespace

X11KeyboardPoster::X11KeyboardPoster(std::chrono::milliseconds settle)
    : m_settle(settle), m_connection(X11Connection::open()) {
    if (m_connection && m_connection->hasXTest()) {
        m_spareKeys = std::make_unique<X11SpareKeys>(m_connection->display());
    } else {
        m_connection.reset();
    }
}

X11KeyboardPoster::~X11KeyboardPoster() {
    // A media key left down on a spare key: release it and empty the key again.
    for (const auto& [keysym, keycode] : m_heldTemporaryKeys) {
        if (usable()) {
            XTestFakeKeyEvent(m_connection->display(), keycode, False, CurrentTime);
            XSync(m_connection->display(), False);
            m_spareKeys->giveBack(std::vector{keycode});
            XSync(m_connection->display(), False);
        }
    }
}

// A lost connection stays lost: the X session it belonged to is over.
bool X11KeyboardPoster::usable() {
    if (!m_connection || m_connection->isBroken()) {
        return false;
    }
    m_connection->drainEvents();
    return !m_connection->isBroken();
}

std::optional<std::vector<unsigned char>> X11KeyboardPoster::keycodesFor(
    const std::vector<X11KeySym>& keysyms) {
    std::vector<unsigned char> keycodes;
    for (const X11KeySym keysym : keysyms) {
        const KeyCode keycode = XKeysymToKeycode(m_connection->display(), keysym);
        if (keycode == 0) {
            return std::nullopt;
        }
        keycodes.push_back(keycode);
    }
    return keycodes;
}

bool X11KeyboardPoster::postKeycodes(const std::vector<unsigned char>& keycodes, bool keyDown) {
    Display* display = m_connection->display();
    for (const unsigned char keycode : keycodes) {
        XTestFakeKeyEvent(display, keycode, keyDown ? True : False, CurrentTime);
    }
    return m_connection->ping();
}

bool X11KeyboardPoster::postKey(quint16 keyCode, quint64 flags, bool keyDown) {
    const auto keysym = keysymForKeyCode(keyCode);
    if (!keysym || !usable()) {
        return false;
    }
    const auto modifiers = keycodesFor(keysymsForModifierFlags(flags));
    const auto key = keycodesFor({*keysym});
    if (!modifiers || !key) {
        return false;
    }
    // Down: the modifiers, then the key; up: the key, then the modifiers in reverse.
    std::vector<unsigned char> sequence = *modifiers;
    sequence.push_back(key->front());
    if (!keyDown) {
        std::ranges::reverse(sequence);
    }
    return postKeycodes(sequence, keyDown);
}

bool X11KeyboardPoster::postModifier(quint16 keyCode, bool keyDown) {
    const auto keysyms = keysymsForModifierKey(keyCode);
    if (!keysyms || !usable()) {
        return false;
    }
    // Fn has no key on X: nothing to press, and nothing went wrong.
    const auto keycodes = keycodesFor(*keysyms);
    return keycodes && postKeycodes(*keycodes, keyDown);
}

bool X11KeyboardPoster::postMediaKey(int code, bool keyDown) {
    const auto keysym = keysymForMediaKey(code);
    if (!keysym || !usable()) {
        return false;
    }
    if (const auto keycodes = keycodesFor({*keysym});
        keycodes && !m_heldTemporaryKeys.contains(*keysym)) {
        return postKeycodes(*keycodes, keyDown);
    }
    return postTemporaryKey(*keysym, keyDown);
}

// A key the keyboard lacks: lent a spare keycode from key-down until key-up.
bool X11KeyboardPoster::postTemporaryKey(X11KeySym keysym, bool keyDown) {
    const auto held = m_heldTemporaryKeys.find(keysym);
    if (!keyDown) {
        if (held == m_heldTemporaryKeys.end()) {
            return false;
        }
        const unsigned char keycode = held->second;
        m_heldTemporaryKeys.erase(held);
        const bool posted = postKeycodes({keycode}, false);
        settle();
        m_spareKeys->giveBack(std::vector{keycode});
        return m_connection->ping() && posted;
    }
    if (held != m_heldTemporaryKeys.end()) {
        return postKeycodes({held->second}, true);  // down again, as a held key repeats
    }
    const std::vector<unsigned char> lent = m_spareKeys->lend(std::vector{keysym});
    if (lent.empty() || !m_connection->ping()) {
        return false;
    }
    m_heldTemporaryKeys.emplace(keysym, lent.front());
    settle();
    return postKeycodes(lent, true);
}

bool X11KeyboardPoster::postText(std::u16string_view chunk) {
    if (!usable()) {
        return false;
    }
    const std::vector<Tap> taps = tapsFor(chunk);
    auto begin = taps.begin();
    while (begin != taps.end()) {
        const auto end = batchEnd(begin, taps.end(), m_spareKeys->available());
        if (end == begin || !typeBatch({begin, end})) {
            return false;
        }
        begin = end;
    }
    return true;
}

std::vector<X11KeyboardPoster::Tap> X11KeyboardPoster::tapsFor(std::u16string_view chunk) {
    std::vector<Tap> taps;
    for (const char32_t codePoint : m_joiner.join(chunk)) {
        if (codePoint == U'\n') {
            taps.push_back({XK_Return, false});
        } else if (codePoint == U'\t') {
            taps.push_back({XK_Tab, false});
        } else if (!isControlCharacter(codePoint)) {  // no key makes the others
            taps.push_back({keysymForCodePoint(codePoint), true});
        }
    }
    return taps;
}

// Maps the batch's characters onto spare keys with one change, lets the change reach the
// other clients, taps the keys, lets the taps be read with that map, and empties the keys.
bool X11KeyboardPoster::typeBatch(std::span<const Tap> taps) {
    std::vector<X11KeySym> characters;
    std::vector<X11KeySym> keyboardKeys;
    for (const Tap& tap : taps) {
        if (!tap.onSpareKey) {
            keyboardKeys.push_back(tap.keysym);
        } else if (std::ranges::find(characters, tap.keysym) == characters.end()) {
            characters.push_back(tap.keysym);
        }
    }
    const auto keyboardKeycodes = keycodesFor(keyboardKeys);
    if (!keyboardKeycodes) {
        return false;
    }
    const std::vector<unsigned char> lent = m_spareKeys->lend(characters);
    if (lent.size() != characters.size()) {
        return false;
    }
    if (!lent.empty()) {
        m_connection->ping();
        settle();
    }
    Display* display = m_connection->display();
    auto nextKeyboardKeycode = keyboardKeycodes->begin();
    for (const Tap& tap : taps) {
        const unsigned char keycode =
            tap.onSpareKey ? lent[std::ranges::find(characters, tap.keysym) - characters.begin()]
                           : *nextKeyboardKeycode++;
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    }
    const bool typed = m_connection->ping();
    if (!lent.empty()) {
        settle();
        m_spareKeys->giveBack(lent);
    }
    return m_connection->ping() && typed;
}

void X11KeyboardPoster::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void X11KeyboardPoster::settle() {
    std::this_thread::sleep_for(m_settle);
}

}  // namespace kova
