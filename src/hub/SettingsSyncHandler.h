#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "hub/Client.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"
#include "protocol/HubMessage.h"

namespace kova {

class FrontApplicationSource;
class HubConnections;

// The phone's deck configuration kept in step between the phones and the editor, and the
// frontmost application reported to the phones. Everything goes to every authorized phone
// at once; nothing here is stored or logged.
class SettingsSyncHandler : public QObject {
    Q_OBJECT

  public:
    // Called with every document adopted, after it is published.
    using ProfilesAdopted = std::function<void(const ProfileDocument&)>;

    SettingsSyncHandler(HubConnections& connections, ProfilesAdopted profilesAdopted,
                        QObject* parent = nullptr);

    const std::optional<ProfileDocument>& latestProfileDoc() const { return m_latestProfileDoc; }
    const std::optional<AppearanceSettings>& latestAppearance() const { return m_latestAppearance; }

    void handleSettingsDoc(const HubMessage& message, Client& client);
    void requestSettings();
    void pushProfiles(const ProfileDocument& document);
    void pushAppearance(const AppearanceSettings& appearance);
    // Tells the phones of each new frontmost application; none: they are never told.
    void watchFrontApplication(FrontApplicationSource* source);

  Q_SIGNALS:
    void latestProfileDocChanged();
    void latestAppearanceChanged();

  private:
    void adoptProfiles(const ProfileDocument& document);
    void adoptAppearance(const AppearanceSettings& appearance);
    void reportFrontApplication(const QString& bundleId);

    HubConnections& m_connections;
    ProfilesAdopted m_profilesAdopted;
    std::optional<ProfileDocument> m_latestProfileDoc;
    std::optional<AppearanceSettings> m_latestAppearance;
    std::optional<QString> m_lastFrontAppBundleId;
};

}  // namespace kova
