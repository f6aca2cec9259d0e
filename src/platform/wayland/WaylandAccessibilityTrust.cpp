#include "platform/wayland/WaylandAccessibilityTrust.h"

#include <wayland-client.h>

#include "platform/wayland/WaylandDisplay.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace kova {

WaylandAccessibilityTrust::WaylandAccessibilityTrust() : m_display(WaylandDisplay::connect()) {}

WaylandAccessibilityTrust::~WaylandAccessibilityTrust() = default;

bool WaylandAccessibilityTrust::offeredBy(const WaylandDisplay& display) {
    return display.offers(wl_seat_interface.name) &&
           display.offers(zwp_virtual_keyboard_manager_v1_interface.name);
}

bool WaylandAccessibilityTrust::isTrusted() {
    if (!m_display || !m_display->roundtrip()) {
        m_display = WaylandDisplay::connect();
    }
    return m_display && offeredBy(*m_display);
}

}  // namespace kova
