#pragma once

namespace kova {

// Whether this process may post keyboard events to the desktop.
class AccessibilityTrust {
  public:
    virtual ~AccessibilityTrust() = default;

    virtual bool isTrusted() = 0;
    // Asks the system to show its permission prompt; where there is none, does nothing.
    virtual void prompt() = 0;
};

}  // namespace kova
