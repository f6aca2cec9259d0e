// kova_wayland_seat_keyboard [--seconds N]
//
// Gives the compositor's seat a keyboard when it has none, as a desktop's seat always has. A
// headless compositor's seat starts without input devices, and a seat without a keyboard
// gives no client keyboard focus: no wl_keyboard, no "enter". This client makes one virtual
// keyboard (zwp_virtual_keyboard_v1) with the default xkb keymap (XKB_DEFAULT_LAYOUT..., else
// us) and holds it, never typing, until SIGTERM or SIGINT, until the compositor goes away, or
// for N seconds (default 600).
//
// It prints "holding" once the keyboard is there, or "present" and exits 0 when the seat had a
// keyboard already; it exits 1 with a message when the display does not connect or lacks
// wl_seat or zwp_virtual_keyboard_manager_v1.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "WaylandClientLoop.h"
#include "seat-keyboard-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    std::uint32_t capabilities = 0;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "kova_wayland_seat_keyboard: %s\n", message.c_str());
    std::exit(1);
}

void onCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<Globals*>(data)->capabilities = capabilities;
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{onCapabilities, onSeatName};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals.seat == nullptr) {
        globals.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(globals.seat, &seatListener, &globals);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals.manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// The default keymap as text in a memory file, the way the protocol takes it.
int keymapFile(std::uint32_t& size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = context != nullptr ? xkb_keymap_new_from_names(context, nullptr,
                                                                        XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    if (keymap == nullptr) {
        fail("cannot compile the default keymap");
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    size = static_cast<std::uint32_t>(std::strlen(text) + 1);
    const int fd = memfd_create("kova-seat-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
        fail("cannot write the keymap");
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return fd;
}

int secondsFrom(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0 && std::atoi(argv[2]) > 0) {
        return std::atoi(argv[2]);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: kova_wayland_seat_keyboard [--seconds N]\n");
        std::exit(2);
    }
    return 600;
}

}  // namespace

int main(int argc, char** argv) {
    kova::ignoreLeaksOfThisClient();
    const int seconds = secondsFrom(argc, argv);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        fail("cannot connect to the Wayland display");
    }
    kova::WaylandClientLoop loop(display);
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    // The first roundtrip binds the globals, the second brings the seat's capabilities.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        fail("the Wayland display does not answer");
    }
    if (globals.seat == nullptr || globals.manager == nullptr) {
        fail(globals.seat == nullptr ? "the compositor offers no wl_seat"
                                     : "the compositor offers no zwp_virtual_keyboard_manager_v1");
    }
    if ((globals.capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0) {
        std::printf("present\n");
        return 0;
    }
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    std::uint32_t size = 0;
    const int fd = keymapFile(size);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    close(fd);
    if (wl_display_roundtrip(display) < 0) {
        fail("the compositor refused the keyboard");
    }
    std::printf("holding\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    loop.run(deadline, [] { return false; });
    wl_display_disconnect(display);
    return 0;
}
