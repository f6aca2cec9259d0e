#pragma once

#include <chrono>
#include <csignal>
#include <functional>

struct wl_display;

namespace kova {

// The event loop of the small Wayland test clients (kova_wayland_recorder,
// kova_wayland_seat_keyboard). SIGTERM and SIGINT stay blocked except while the loop waits
// for the display, so that neither can slip in between a check and the wait; either ends
// the loop.
class WaylandClientLoop {
  public:
    explicit WaylandClientLoop(wl_display* display);

    // Dispatches events until `deadline`, a signal, or `done()` after a dispatch; false when
    // the connection broke.
    bool run(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done);

  private:
    bool waitAndRead(std::chrono::steady_clock::time_point deadline);

    wl_display* m_display;
    sigset_t m_waitMask;
};

// Called first in main(): these clients end by a signal or their timeout and leave their
// Wayland objects to the end of the process, as short-lived clients do, so a sanitizer
// build's leak check is told to ignore what they allocate.
void ignoreLeaksOfThisClient();

}  // namespace kova
