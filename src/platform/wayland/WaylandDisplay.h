#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_interface;

namespace kova {

// A connection to the Wayland compositor of $WAYLAND_DISPLAY (a socket name in
// $XDG_RUNTIME_DIR, or a full path) and the globals it offers. Not thread-safe: one thread
// at a time uses it.
class WaylandDisplay {
  public:
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };

    // Null when no compositor answers.
    static std::unique_ptr<WaylandDisplay> connect();
    ~WaylandDisplay();

    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    bool offers(const std::string& interface) const;
    // Binds the global of `interface` at the lower of its version and `maxVersion`; null when
    // it is not offered. The caller owns the proxy.
    void* bind(const wl_interface& interface, std::uint32_t maxVersion);
    // The version a proxy made by bind() got.
    std::uint32_t versionOf(const std::string& interface, std::uint32_t maxVersion) const;

    // Sends what is queued and waits until the compositor has handled it; false once the
    // connection is broken (the compositor ended, or it ended our connection for an error).
    bool roundtrip();
    // Sends what is queued without waiting; false once the connection is broken.
    bool flush();
    // Handles the events that have arrived, without blocking; false once broken.
    bool dispatchArrived();
    bool broken() const;

    wl_display* display() const { return m_display; }
    int descriptor() const;

  private:
    explicit WaylandDisplay(wl_display* display);
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void onGlobalRemoved(void* data, wl_registry* registry, std::uint32_t name);
    const Global* find(const std::string& interface) const;

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    std::vector<Global> m_globals;
};

}  // namespace kova
