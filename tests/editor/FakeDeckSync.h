#pragma once

#include <optional>

#include <QList>

#include "hub/DeckSync.h"

namespace kova {

// The phones as the editor sees them, in memory: a test sets the document, the appearance and
// whether a phone is connected, and reads back what the editor pushed and how often it asked
// for the settings. The change signals come as the listener sends them: for the appearance and
// the connection only when the value changes, for the document (which has no equality) on
// every document taken, received or pushed.
class FakeDeckSync : public DeckSync {
  public:
    const std::optional<ProfileDocument>& latestProfileDoc() const override { return m_document; }
    const std::optional<AppearanceSettings>& latestAppearance() const override {
        return m_appearance;
    }
    bool hasAuthorizedClient() const override { return m_connected; }

    // As the listener does: adopted first (its change notice included), then sent.
    void pushProfiles(const ProfileDocument& document) override {
        receiveProfiles(document);
        pushedProfiles.append(document);
    }
    void pushAppearance(const AppearanceSettings& appearance) override {
        receiveAppearance(appearance);
        pushedAppearances.append(appearance);
    }
    void requestSettings() override { ++settingsRequests; }

    // What a phone's "settingsDoc" does to the listener.
    void receiveProfiles(const ProfileDocument& document) {
        m_document = document;
        Q_EMIT latestProfileDocChanged();
    }
    void receiveAppearance(const AppearanceSettings& appearance) {
        if (m_appearance != appearance) {
            m_appearance = appearance;
            Q_EMIT latestAppearanceChanged();
        }
    }
    // A phone authorized, or the last one gone.
    void setConnected(bool connected) {
        if (m_connected != connected) {
            m_connected = connected;
            Q_EMIT hasAuthorizedClientChanged();
        }
    }

    // Everything pushed, oldest first; a test may take entries off the front.
    QList<ProfileDocument> pushedProfiles;
    QList<AppearanceSettings> pushedAppearances;
    int settingsRequests = 0;

  private:
    std::optional<ProfileDocument> m_document;
    std::optional<AppearanceSettings> m_appearance;
    bool m_connected = false;
};

}  // namespace kova
