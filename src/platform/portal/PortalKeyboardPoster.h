#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

#include "platform/CodePointJoiner.h"
#include "platform/KeyboardPoster.h"
#include "platform/Keysyms.h"
#include "platform/PortalConsent.h"
#include "platform/wayland/WaylandLayoutCharacters.h"

namespace kova {

class PortalRemoteDesktop;

// Posts keys to GNOME and KDE Wayland sessions through the desktop portal's RemoteDesktop
// (PortalRemoteDesktop), by keysym: the compositor finds the key on the user's layout and adds
// Shift where the layout needs it. Command is sent as Control and Option as Alt. The session
// is asked for at the first post of a run, which waits until the user answers the desktop's
// question.
//
// These compositors drop a keysym that is on no key of the layout, so a text is typed only
// when the layout has every character of it (untypableCharacters() says which it lacks); the
// layout is read from the compositor (WaylandLayoutKeysyms). In text, "\n" and "\t" are
// Return and Tab, and other control characters type nothing.
//
// Made on the main thread and used on the input thread only, but for interrupt(); its portal
// session lives on the input thread and ends there (threadEnding()).
class PortalKeyboardPoster final : public KeyboardPoster {
  public:
    PortalKeyboardPoster(PortalConsent& consent, QString restoreTokenFile);
    ~PortalKeyboardPoster() override;

    [[nodiscard]] bool postKey(quint16 keyCode, quint64 flags, bool keyDown) override;
    [[nodiscard]] bool postModifier(quint16 keyCode, bool keyDown) override;
    [[nodiscard]] bool postMediaKey(int code, bool keyDown) override;
    [[nodiscard]] bool postText(std::u16string_view chunk) override;
    std::u16string untypableCharacters(std::u16string_view text) override;
    void pause(std::chrono::milliseconds duration) override;
    void interrupt() override;
    void threadEnding() override;

  private:
    PortalRemoteDesktop& session();
    bool started();
    bool postKeysyms(const std::vector<Keysym>& keysyms, bool pressed);
    std::optional<Keysym> keysymFor(char32_t character) const;

    PortalConsent& m_consent;
    QString m_restoreTokenFile;
    std::unique_ptr<PortalRemoteDesktop> m_session;  // made on the input thread
    CodePointJoiner m_joiner;
    std::optional<WaylandLayoutCharacters> m_layout;  // read at the start of each text
    std::atomic<bool> m_interrupted{false};
};

}  // namespace kova
