#pragma once

#include <memory>

#include <QString>

#include "platform/AccessibilityTrust.h"
#include "platform/FrontApplicationSource.h"
#include "platform/KeyboardPoster.h"
#include "platform/PortalConsent.h"

namespace kova {

// What the session says about the desktops it has, read from the environment.
struct DesktopSession {
    bool wayland = false;  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
    bool x11 = false;      // DISPLAY set

    static DesktopSession fromEnvironment();
};

// The desktop the keyboard buttons post to and the front application is read from, chosen
// once at start: in a Wayland session, the compositor's virtual keyboard and foreign-toplevel
// management where it offers them (wlroots compositors), else the desktop portal's
// RemoteDesktop where the session bus has it (GNOME, KDE); otherwise the X display of
// $DISPLAY through XTEST (in a Wayland session that is XWayland, which reaches only X11
// windows); otherwise none, and keyboard buttons answer that keys cannot be posted.
struct InputBackend {
    enum class Kind { wayland, portal, x11, none };

    Kind kind = Kind::none;
    std::unique_ptr<KeyboardPoster> keyboard;  // null for none
    std::unique_ptr<AccessibilityTrust> trust;
    std::unique_ptr<FrontApplicationSource> frontApplications;  // null where there is none
    // The user's answer to the portal's question, which the poster and the trust share.
    std::unique_ptr<PortalConsent> portalConsent;

    static InputBackend choose(const DesktopSession& session);

    // "Wayland (virtual keyboard)", "Wayland (desktop portal)", "X11 (XTEST)" or "none", for
    // the console.
    QString description() const;
};

}  // namespace kova
