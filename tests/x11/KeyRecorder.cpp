// kova_key_recorder [SECONDS] [--translated]
//
// A test X client that records the key events it receives. It opens a window, makes it the
// input focus and the root's _NET_ACTIVE_WINDOW (there is no window manager under Xvfb), and
// prints one line per event, flushed at once:
//
//   ready                                       once it has the focus
//   press <keysym name> <keycode> <state hex> [char <character>]
//   release <keysym name> <keycode> <state hex> [char <character>]
//
// The keysym is the key's first level, read when the event is handled, with the keyboard map
// as the last MappingNotify left it (so remapped keycodes print what they carried then);
// "char" follows for keysyms that type a printable character. It ends on SIGTERM, or after
// SECONDS (default 60).
//
// With --translated, the keysym that the key gives with the event's modifiers and group (what
// a client types: "dollar" for Shift and the key of 4 on a US layout) follows the state, and
// "char" is the character of that one:
//
//   press <keysym name> <keycode> <state hex> <translated keysym name> [char <character>]
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <string>
#include <xkbcommon/xkbcommon.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string characterOf(KeySym keysym) {
    const std::uint32_t codePoint = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    if (codePoint < 0x20 || codePoint == 0x7f) {
        return {};
    }
    std::array<char, 8> utf8{};
    if (xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8.data(), utf8.size()) <= 0) {
        return {};
    }
    return utf8.data();
}

// XKeysymToString makes the name of a Unicode keysym ("U65E5") anew on every call; each is
// kept here once, for as long as the process lives.
const char* nameOf(KeySym keysym) {
    static auto& names = *new std::map<KeySym, const char*>;
    const auto [it, added] = names.try_emplace(keysym, nullptr);
    if (added) {
        it->second = XKeysymToString(keysym);
    }
    return it->second;
}

const char* printableNameOf(KeySym keysym) {
    const char* name = nameOf(keysym);
    return name != nullptr ? name : "NoSymbol";
}

// The keysym a client reads for the key with the event's modifiers and group, Caps Lock's
// upper case included where the key's level does not take Lock up.
KeySym translated(XKeyEvent event) {
    std::array<char, 16> text{};
    KeySym keysym = NoSymbol;
    XLookupString(&event, text.data(), static_cast<int>(text.size()), &keysym, nullptr);
    return keysym;
}

bool translating = false;

void printKey(Display* display, const XKeyEvent& event) {
    const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.keycode), 0, 0);
    const KeySym typed = translating ? translated(event) : keysym;
    const std::string character = characterOf(typed);
    std::printf("%s %s %u 0x%x%s%s%s%s\n", event.type == KeyPress ? "press" : "release",
                printableNameOf(keysym), event.keycode, event.state, translating ? " " : "",
                translating ? printableNameOf(typed) : "", character.empty() ? "" : " char ",
                character.c_str());
    std::fflush(stdout);
}

// Xlib reads the keyboard map at the first key it translates and only then asks for its
// changes, so a change between the two would be missed for good. Toolkits read the map and
// ask for its changes when they start; so does this client, before it says "ready".
void loadKeyboardMap(Display* display) {
    XkbKeycodeToKeysym(display, 8, 0, 0);
    XSync(display, False);
}

Window openWindow(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 320, 200, 0, 0, 0);
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapWindow(display, window);
    return window;
}

void takeFocus(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XFlush(display);
}

void handle(Display* display, Window window, XEvent& event) {
    switch (event.type) {
        case MapNotify:
            takeFocus(display, window);
            break;
        case FocusIn:
            if (event.xfocus.window == window && event.xfocus.mode == NotifyNormal) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case KeyPress:
        case KeyRelease:
            printKey(display, event.xkey);
            break;
        default:
            break;
    }
}

// Waits for X input until `deadline`, with SIGTERM let through only meanwhile, so that it
// cannot slip in between a check and the wait.
bool waitForInput(Display* display, Clock::time_point deadline, const sigset_t& waitMask) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left.count() / 1000000000),
                           static_cast<long>(left.count() % 1000000000)};
    return ppoll(&connection, 1, &timeout, &waitMask) > 0;
}

volatile std::sig_atomic_t terminated = 0;

void onTerminate(int) {
    terminated = 1;
}

sigset_t blockTerminate() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &terminate, &previous);
    sigdelset(&previous, SIGTERM);
    return previous;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    translating = argc > 2 && std::string(argv[2]) == "--translated";
    const sigset_t waitMask = blockTerminate();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kova_key_recorder: cannot open the display\n");
        return 1;
    }
    loadKeyboardMap(display);
    const Window window = openWindow(display);
    const auto deadline = Clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 60);
    while (terminated == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(display, window, event);
        }
        if (!waitForInput(display, deadline, waitMask) && Clock::now() >= deadline) {
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
