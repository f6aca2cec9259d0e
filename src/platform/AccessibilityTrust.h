#pragma once

#include <optional>

#include "platform/PortalConsent.h"

namespace kova {

// Whether this process may post keyboard events to the desktop.
class AccessibilityTrust {
  public:
    virtual ~AccessibilityTrust() = default;

    virtual bool isTrusted() = 0;
    // Whether keys cannot be posted because the user said no to the desktop's question (the
    // portal's), rather than for want of a way in. Safe to call from any thread.
    virtual bool refusedByUser() const { return false; }
    // Where the user's answer stands, where the desktop asks (the portal); none elsewhere.
    virtual std::optional<PortalConsent::State> portalConsent() const { return std::nullopt; }
    // Asks the system to show its permission prompt; where there is none, does nothing.
    virtual void prompt() = 0;
};

}  // namespace kova
