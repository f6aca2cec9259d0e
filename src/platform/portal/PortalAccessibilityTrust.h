#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/PortalConsent.h"

namespace kova {

// Keys go through the desktop portal, which asks the user at the first keyboard button of a
// run: trusted until the user says no. prompt() lets the next keyboard button ask again.
class PortalAccessibilityTrust final : public AccessibilityTrust {
  public:
    explicit PortalAccessibilityTrust(PortalConsent& consent) : m_consent(consent) {}

    bool isTrusted() override { return m_consent.state() != PortalConsent::State::refused; }
    bool refusedByUser() const override {
        return m_consent.state() == PortalConsent::State::refused;
    }
    void prompt() override {
        if (refusedByUser()) {
            m_consent.set(PortalConsent::State::notAsked);
        }
    }
    std::optional<PortalConsent::State> portalConsent() const override { return m_consent.state(); }

  private:
    PortalConsent& m_consent;
};

}  // namespace kova
