#include "WaylandClientLoop.h"

#include <poll.h>
#include <wayland-client.h>

extern "C" void __lsan_disable() __attribute__((weak));

namespace kova {
namespace {

volatile std::sig_atomic_t terminated = 0;

void onTerminate(int) {
    terminated = 1;
}

// Returns the mask to wait with: the one before, with both signals let through.
sigset_t blockTerminateSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigaddset(&terminate, SIGINT);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &terminate, &previous);
    sigdelset(&previous, SIGTERM);
    sigdelset(&previous, SIGINT);
    return previous;
}

}  // namespace

WaylandClientLoop::WaylandClientLoop(wl_display* display)
    : m_display(display), m_waitMask(blockTerminateSignals()) {}

bool WaylandClientLoop::run(std::chrono::steady_clock::time_point deadline,
                            const std::function<bool()>& done) {
    while (terminated == 0 && !done()) {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) {
                return false;
            }
        }
        if (wl_display_flush(m_display) < 0) {
            wl_display_cancel_read(m_display);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            wl_display_cancel_read(m_display);
            return true;
        }
        if (!waitAndRead(deadline) || wl_display_dispatch_pending(m_display) < 0) {
            return false;
        }
    }
    return true;
}

// Waits for events until `deadline` or a signal and reads them; the read was prepared.
bool WaylandClientLoop::waitAndRead(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd connection{wl_display_get_fd(m_display), POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left.count() / 1000000000),
                           static_cast<long>(left.count() % 1000000000)};
    if (ppoll(&connection, 1, &timeout, &m_waitMask) > 0) {
        return wl_display_read_events(m_display) == 0;
    }
    wl_display_cancel_read(m_display);
    return true;
}

void ignoreLeaksOfThisClient() {
    // Weak: only a sanitizer build has LeakSanitizer's interface. The clients allocate on
    // their main thread only, which this covers.
    if (__lsan_disable != nullptr) {
        __lsan_disable();
    }
}

}  // namespace kova
