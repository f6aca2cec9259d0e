#include "platform/wayland/WaylandLayoutCharacters.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/wayland/WaylandDisplay.h"

namespace kova {

namespace {

struct KeymapWait {
    std::string text;
    bool noKeyboard = false;
};

void onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* wait = static_cast<KeymapWait*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            wait->text.assign(static_cast<const char*>(mapped),
                              ::strnlen(static_cast<const char*>(mapped), size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
}

void onEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void onLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void onKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener{
    .keymap = onKeymap,
    .enter = onEnter,
    .leave = onLeave,
    .key = onKey,
    .modifiers = onModifiers,
    .repeat_info = onRepeatInfo,
};

struct Capabilities {
    uint32_t value = 0;
    bool known = false;
};

void onCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* known = static_cast<Capabilities*>(data);
    known->value = capabilities;
    known->known = true;
}
void onName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{.capabilities = onCapabilities, .name = onName};

// The keymap text of the seat's keyboard; empty without one.
std::string seatKeymap(WaylandDisplay& display) {
    auto* seat = static_cast<wl_seat*>(display.bind(wl_seat_interface, 5));
    if (seat == nullptr) {
        return {};
    }
    Capabilities capabilities;
    wl_seat_add_listener(seat, &seatListener, &capabilities);
    KeymapWait wait;
    if (display.roundtrip() && (capabilities.value & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        wl_keyboard* keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, &wait);
        display.roundtrip();
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(keyboard);
        } else {
            wl_keyboard_destroy(keyboard);
        }
    }
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(seat);
    } else {
        wl_seat_destroy(seat);
    }
    display.flush();
    return wait.text;
}

bool hasKeysym(xkb_keymap* keymap, xkb_keysym_t wanted) {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &syms);
            if (std::find(syms, syms + count, wanted) != syms + count) {
                return true;
            }
        }
    }
    return false;
}

// The levels a key can be typed at: the first two (Shift), the third and fourth where a key
// gives AltGr (ISO_Level3_Shift), the rest where one gives ISO_Level5_Shift. A level no key
// reaches is on the keymap but not on the keyboard.
xkb_level_index_t reachableLevels(xkb_keymap* keymap) {
    if (!hasKeysym(keymap, XKB_KEY_ISO_Level3_Shift)) {
        return 2;
    }
    return hasKeysym(keymap, XKB_KEY_ISO_Level5_Shift) ? 8 : 4;
}

}  // namespace

std::optional<WaylandLayoutCharacters> WaylandLayoutCharacters::read() {
    const auto display = WaylandDisplay::connect();
    if (!display) {
        return std::nullopt;
    }
    const std::string text = seatKeymap(*display);
    return text.empty() ? std::nullopt : fromKeymap(text.c_str());
}

std::optional<WaylandLayoutCharacters> WaylandLayoutCharacters::fromKeymap(const char* text) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        context ? xkb_keymap_new_from_string(context.get(), text, XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr,
        &xkb_keymap_unref);
    if (!keymap) {
        return std::nullopt;
    }
    WaylandLayoutCharacters layout;
    const xkb_level_index_t reachable = reachableLevels(keymap.get());
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get()); keycode <= last; ++keycode) {
        const xkb_level_index_t levels =
            std::min(reachable, xkb_keymap_num_levels_for_key(keymap.get(), keycode, 0));
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count =
                xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0, level, &syms);
            for (int i = 0; i < count; ++i) {
                if (const char32_t character = xkb_keysym_to_utf32(syms[i]); character != 0) {
                    layout.m_keysyms.try_emplace(character, syms[i]);
                }
            }
        }
    }
    return layout;
}

std::optional<Keysym> WaylandLayoutCharacters::keysymFor(char32_t character) const {
    const auto it = m_keysyms.find(character);
    return it == m_keysyms.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace kova
