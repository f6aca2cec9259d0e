#include "platform/wayland/WaylandDisplay.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <wayland-client.h>

namespace kova {

std::unique_ptr<WaylandDisplay> WaylandDisplay::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<WaylandDisplay> connection(new WaylandDisplay(display));
    if (!connection->roundtrip()) {
        return nullptr;
    }
    return connection;
}

WaylandDisplay::WaylandDisplay(wl_display* display) : m_display(display) {
    static const wl_registry_listener listener{
        .global = &WaylandDisplay::onGlobal,
        .global_remove = &WaylandDisplay::onGlobalRemoved,
    };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
}

WaylandDisplay::~WaylandDisplay() {
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    wl_display_disconnect(m_display);
}

void WaylandDisplay::onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
    static_cast<WaylandDisplay*>(data)->m_globals.push_back({name, interface, version});
}

void WaylandDisplay::onGlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
    auto& globals = static_cast<WaylandDisplay*>(data)->m_globals;
    std::erase_if(globals, [name](const Global& global) { return global.name == name; });
}

const WaylandDisplay::Global* WaylandDisplay::find(const std::string& interface) const {
    const auto it = std::find_if(m_globals.begin(), m_globals.end(), [&](const Global& global) {
        return global.interface == interface;
    });
    return it == m_globals.end() ? nullptr : &*it;
}

bool WaylandDisplay::offers(const std::string& interface) const {
    return find(interface) != nullptr;
}

std::uint32_t WaylandDisplay::versionOf(const std::string& interface,
                                        std::uint32_t maxVersion) const {
    const Global* global = find(interface);
    return global == nullptr ? 0 : std::min(global->version, maxVersion);
}

void* WaylandDisplay::bind(const wl_interface& interface, std::uint32_t maxVersion) {
    const Global* global = find(interface.name);
    if (global == nullptr) {
        return nullptr;
    }
    return wl_registry_bind(m_registry, global->name, &interface,
                            std::min(global->version, maxVersion));
}

bool WaylandDisplay::roundtrip() {
    return wl_display_roundtrip(m_display) >= 0;
}

bool WaylandDisplay::flush() {
    // A full socket buffer (EAGAIN) waits until the compositor has read some of it.
    while (wl_display_flush(m_display) < 0) {
        if (errno != EAGAIN) {
            return false;
        }
        pollfd socket{.fd = descriptor(), .events = POLLOUT, .revents = 0};
        if (::poll(&socket, 1, 1000) <= 0) {
            return false;
        }
    }
    return !broken();
}

bool WaylandDisplay::dispatchArrived() {
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            return false;
        }
    }
    pollfd socket{.fd = descriptor(), .events = POLLIN, .revents = 0};
    if (::poll(&socket, 1, 0) > 0) {
        if (wl_display_read_events(m_display) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(m_display);
    }
    return wl_display_dispatch_pending(m_display) >= 0;
}

bool WaylandDisplay::broken() const {
    return wl_display_get_error(m_display) != 0;
}

int WaylandDisplay::descriptor() const {
    return wl_display_get_fd(m_display);
}

}  // namespace kova
