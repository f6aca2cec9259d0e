#pragma once

#include "platform/AccessibilityTrust.h"

namespace kova {

// Where no desktop takes posted keys (no X display with XTEST, no Wayland keyboard access):
// never trusted, and nothing to ask for.
class NoAccessibilityTrust final : public AccessibilityTrust {
  public:
    bool isTrusted() override { return false; }
    void prompt() override {}
};

}  // namespace kova
