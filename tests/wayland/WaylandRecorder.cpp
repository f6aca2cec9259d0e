// kova_wayland_recorder [--app-id ID] [--title T] [--seconds N]
// kova_wayland_recorder --list-globals
//
// A test Wayland client that records the key events it receives. It shows one plain window
// (an xdg_toplevel with app_id ID, default "kova.recorder") so that the compositor maps and
// focuses it, and prints one line per event, flushed at once:
//
//   keymap                       each time the compositor sends a keymap
//   enter / leave                the window gets or loses the keyboard focus
//   ready                        after the first "enter"
//   press <keysym name> <keycode> <modifiers> [char <character>]
//   release <keysym name> <keycode> <modifiers> [char <character>]
//
// The keysym is the one a client reads for the key with the current modifiers ("U65E5" for a
// character without a name), the keycode the xkb one (evdev + 8), the modifiers the active
// real modifiers of the keymap joined by '+' ("Shift+Mod1"), or '-' for none. "char" follows
// for keysyms that type a printable character. It ends on SIGTERM or SIGINT, or after N
// seconds (default 60); it exits 1 with a message when the display does not connect, a global
// it needs is missing, or the connection breaks.
//
// With --list-globals it prints "global <interface> <version>" for each global of the
// registry and exits.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "WaylandClientLoop.h"
#include "xdg-shell-client-protocol.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string appId = "kova.recorder";
    std::string title = "KOVA recorder";
    int seconds = 60;
    bool listGlobals = false;
};

struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
};

struct Recorder {
    std::vector<Global> globals;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    bool entered = false;
    bool closed = false;
};

void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "kova_wayland_recorder: %s\n", message.c_str());
    std::exit(1);
}

// --- key events ---

std::string nameOf(xkb_keysym_t keysym) {
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0) {
        return "NoSymbol";
    }
    return name.data();
}

std::string characterOf(xkb_keysym_t keysym) {
    const std::uint32_t codePoint = xkb_keysym_to_utf32(keysym);
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) {
        return {};
    }
    std::array<char, 8> utf8{};
    if (xkb_keysym_to_utf8(keysym, utf8.data(), utf8.size()) <= 0) {
        return {};
    }
    return utf8.data();
}

// Only the eight real modifiers, which every keymap has first and in this order: whether a
// virtual one (Alt, NumLock) reads as active differs between xkbcommon versions.
std::string modifiersOf(const Recorder& recorder) {
    std::string names;
    const xkb_mod_index_t count =
        std::min<xkb_mod_index_t>(xkb_keymap_num_mods(recorder.keymap), 8);
    for (xkb_mod_index_t index = 0; index < count; ++index) {
        if (xkb_state_mod_index_is_active(recorder.state, index, XKB_STATE_MODS_EFFECTIVE) > 0) {
            names += (names.empty() ? "" : "+");
            names += xkb_keymap_mod_get_name(recorder.keymap, index);
        }
    }
    return names.empty() ? "-" : names;
}

void printKey(const Recorder& recorder, std::uint32_t evdevCode, bool press) {
    const xkb_keycode_t keycode = evdevCode + 8;
    const xkb_keysym_t keysym =
        recorder.state != nullptr ? xkb_state_key_get_one_sym(recorder.state, keycode) : 0;
    std::string line = std::string(press ? "press " : "release ") + nameOf(keysym) + " " +
                       std::to_string(keycode) + " " +
                       (recorder.state != nullptr ? modifiersOf(recorder) : "-");
    const std::string character = characterOf(keysym);
    if (!character.empty()) {
        line += " char " + character;
    }
    printLine(line);
}

// --- wl_keyboard ---

void loadKeymap(Recorder& recorder, std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        std::fprintf(stderr, "kova_wayland_recorder: keymap of unknown format %u\n", format);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED) {
        std::fprintf(stderr, "kova_wayland_recorder: cannot map the keymap\n");
        return;
    }
    const auto* chars = static_cast<const char*>(text);
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(recorder.xkb, chars, strnlen(chars, size),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) {
        std::fprintf(stderr, "kova_wayland_recorder: the keymap does not compile\n");
        return;
    }
    xkb_state_unref(recorder.state);
    xkb_keymap_unref(recorder.keymap);
    recorder.keymap = keymap;
    recorder.state = xkb_state_new(keymap);
    printLine("keymap");
}

void onKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    loadKeymap(*static_cast<Recorder*>(data), format, fd, size);
    close(fd);
}

void onEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    auto& recorder = *static_cast<Recorder*>(data);
    printLine("enter");
    if (!recorder.entered) {
        recorder.entered = true;
        printLine("ready");
    }
}

void onLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    printLine("leave");
}

void onKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t keyState) {
    printKey(*static_cast<Recorder*>(data), key, keyState == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void onModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    auto& recorder = *static_cast<Recorder*>(data);
    if (recorder.state != nullptr) {
        xkb_state_update_mask(recorder.state, depressed, latched, locked, 0, 0, group);
    }
}

void onRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener{onKeymap, onEnter,     onLeave,
                                            onKey,    onModifiers, onRepeatInfo};

// --- wl_seat ---

void onCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& recorder = *static_cast<Recorder*>(data);
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && recorder.keyboard == nullptr) {
        recorder.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(recorder.keyboard, &keyboardListener, &recorder);
    } else if (!hasKeyboard && recorder.keyboard != nullptr) {
        wl_keyboard_release(recorder.keyboard);
        recorder.keyboard = nullptr;
    }
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{onCapabilities, onSeatName};

// --- xdg-shell ---

void onPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) {
    xdg_wm_base_pong(wmBase, serial);
}

const xdg_wm_base_listener wmBaseListener{onPing};

void onSurfaceConfigure(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
    auto& recorder = *static_cast<Recorder*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    wl_surface_attach(recorder.surface, recorder.buffer, 0, 0);
    wl_surface_damage(recorder.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(recorder.surface);
}

const xdg_surface_listener xdgSurfaceListener{onSurfaceConfigure};

void onToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}

void onToplevelClose(void* data, xdg_toplevel*) {
    static_cast<Recorder*>(data)->closed = true;
}

void onConfigureBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}

void onWmCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener{onToplevelConfigure, onToplevelClose,
                                             onConfigureBounds, onWmCapabilities};

// --- registry ---

void onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    static_cast<Recorder*>(data)->globals.push_back({name, interface, version});
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// Binds the global of `interface` at the highest version both sides know, at most `newest`:
// the listeners here handle the events up to that version.
template <typename Proxy>
Proxy* bind(const Recorder& recorder, wl_registry* registry, const wl_interface& interface,
            std::uint32_t newest) {
    for (const Global& global : recorder.globals) {
        if (global.interface == interface.name) {
            const std::uint32_t version =
                std::min({global.version, static_cast<std::uint32_t>(interface.version), newest});
            return static_cast<Proxy*>(
                wl_registry_bind(registry, global.name, &interface, version));
        }
    }
    fail(std::string("the compositor offers no ") + interface.name);
}

// --- window ---

// One colour, 320x240: all a compositor needs to map the window.
wl_buffer* makeBuffer(wl_shm* shm) {
    constexpr int width = 320;
    constexpr int height = 240;
    constexpr int stride = width * 4;
    constexpr int size = stride * height;
    const int fd = memfd_create("kova-wayland-recorder", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) {
        fail("cannot make a shared-memory buffer");
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        fail("cannot map the shared-memory buffer");
    }
    auto* words = static_cast<std::uint32_t*>(pixels);
    std::fill(words, words + width * height, 0xff2d6a9fu);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void openWindow(Recorder& recorder, wl_registry* registry, const Options& options) {
    recorder.compositor = bind<wl_compositor>(recorder, registry, wl_compositor_interface, 4);
    recorder.shm = bind<wl_shm>(recorder, registry, wl_shm_interface, 1);
    recorder.wmBase = bind<xdg_wm_base>(recorder, registry, xdg_wm_base_interface, 5);
    // From version 7 on the keymap must be mapped privately, as loadKeymap does.
    recorder.seat = bind<wl_seat>(recorder, registry, wl_seat_interface, 7);
    xdg_wm_base_add_listener(recorder.wmBase, &wmBaseListener, &recorder);
    wl_seat_add_listener(recorder.seat, &seatListener, &recorder);
    recorder.buffer = makeBuffer(recorder.shm);
    recorder.surface = wl_compositor_create_surface(recorder.compositor);
    recorder.xdgSurface = xdg_wm_base_get_xdg_surface(recorder.wmBase, recorder.surface);
    xdg_surface_add_listener(recorder.xdgSurface, &xdgSurfaceListener, &recorder);
    recorder.toplevel = xdg_surface_get_toplevel(recorder.xdgSurface);
    xdg_toplevel_add_listener(recorder.toplevel, &toplevelListener, &recorder);
    xdg_toplevel_set_app_id(recorder.toplevel, options.appId.c_str());
    xdg_toplevel_set_title(recorder.toplevel, options.title.c_str());
    // The first commit carries no buffer; the compositor answers with a configure.
    wl_surface_commit(recorder.surface);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--list-globals") {
            options.listGlobals = true;
        } else if (argument == "--app-id" && hasValue) {
            options.appId = argv[++i];
        } else if (argument == "--title" && hasValue) {
            options.title = argv[++i];
        } else if (argument == "--seconds" && hasValue) {
            options.seconds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: kova_wayland_recorder [--app-id ID] [--title T] [--seconds N]\n"
                         "       kova_wayland_recorder --list-globals\n");
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    kova::ignoreLeaksOfThisClient();
    const Options options = parse(argc, argv);
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        fail("cannot connect to the Wayland display");
    }
    Recorder recorder;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &recorder);
    if (wl_display_roundtrip(display) < 0) {
        fail("the Wayland display does not answer");
    }
    if (options.listGlobals) {
        for (const Global& global : recorder.globals) {
            std::printf("global %s %u\n", global.interface.c_str(), global.version);
        }
        wl_display_disconnect(display);
        return 0;
    }
    kova::WaylandClientLoop loop(display);
    recorder.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    openWindow(recorder, registry, options);
    const auto deadline =
        Clock::now() + std::chrono::seconds(options.seconds > 0 ? options.seconds : 60);
    if (!loop.run(deadline, [&recorder] { return recorder.closed; })) {
        fail("the connection to the Wayland display broke");
    }
    wl_display_disconnect(display);
    return 0;
}
