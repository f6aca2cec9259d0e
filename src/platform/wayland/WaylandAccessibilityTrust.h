#pragma once

#include <memory>

#include "platform/AccessibilityTrust.h"

namespace kova {

class WaylandDisplay;

// Key events may be posted when the compositor of $WAYLAND_DISPLAY answers and offers a seat
// and the virtual-keyboard manager. There is no permission to ask for (wlroots compositors
// let every local client have a virtual keyboard), so prompt() does nothing. The connection
// is kept between calls (one round trip per check) and opened again once it broke.
class WaylandAccessibilityTrust final : public AccessibilityTrust {
  public:
    WaylandAccessibilityTrust();
    ~WaylandAccessibilityTrust() override;

    bool isTrusted() override;
    void prompt() override {}

    // Whether the compositor now at $WAYLAND_DISPLAY offers what posting keys needs.
    static bool offeredBy(const WaylandDisplay& display);

  private:
    std::unique_ptr<WaylandDisplay> m_display;
};

}  // namespace kova
