#pragma once

#include <memory>

#include "platform/AccessibilityTrust.h"

namespace kova {

class X11Connection;

// Key events may be posted when the X display of $DISPLAY opens and offers XTEST. There is no
// permission to ask for, so prompt() does nothing. The connection is kept between calls (one
// round trip per check) and opened again once it broke.
class X11AccessibilityTrust final : public AccessibilityTrust {
  public:
    X11AccessibilityTrust();
    ~X11AccessibilityTrust() override;

    bool isTrusted() override;
    void prompt() override {}

  private:
    std::unique_ptr<X11Connection> m_connection;
};

}  // namespace kova
