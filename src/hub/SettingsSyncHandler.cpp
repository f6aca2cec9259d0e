#include "hub/SettingsSyncHandler.h"

#include "hub/HubConnections.h"
#include "platform/FrontApplicationSource.h"

namespace kova {

SettingsSyncHandler::SettingsSyncHandler(HubConnections& connections,
                                         ProfilesAdopted profilesAdopted, QObject* parent)
    : QObject(parent), m_connections(connections), m_profilesAdopted(std::move(profilesAdopted)) {}

void SettingsSyncHandler::requestSettings() {
    m_connections.broadcast(HubMessage::make(HubMessageKind::requestSettings));
}

void SettingsSyncHandler::handleSettingsDoc(const HubMessage& message, Client&) {
    if (message.profileDoc) {
        adoptProfiles(*message.profileDoc);
    }
    if (message.appearance) {
        adoptAppearance(*message.appearance);
    }
}

void SettingsSyncHandler::pushProfiles(const ProfileDocument& document) {
    adoptProfiles(document);
    m_connections.broadcast(HubMessage::updateProfiles(document));
}

void SettingsSyncHandler::pushAppearance(const AppearanceSettings& appearance) {
    adoptAppearance(appearance);
    m_connections.broadcast(HubMessage::updateAppearance(appearance));
}

// The document, then the schedules of its buttons.
void SettingsSyncHandler::adoptProfiles(const ProfileDocument& document) {
    m_latestProfileDoc = document;
    Q_EMIT latestProfileDocChanged();
    if (m_profilesAdopted) {
        m_profilesAdopted(document);
    }
}

void SettingsSyncHandler::adoptAppearance(const AppearanceSettings& appearance) {
    if (m_latestAppearance != appearance) {
        m_latestAppearance = appearance;
        Q_EMIT latestAppearanceChanged();
    }
}

void SettingsSyncHandler::watchFrontApplication(FrontApplicationSource* source) {
    if (source == nullptr) {
        return;
    }
    connect(source, &FrontApplicationSource::activated, this, [this](const QString& bundleId) {
        // A new main-thread task, whoever signalled.
        QMetaObject::invokeMethod(
            this, [this, bundleId] { reportFrontApplication(bundleId); }, Qt::QueuedConnection);
    });
}

void SettingsSyncHandler::reportFrontApplication(const QString& bundleId) {
    if (bundleId.isEmpty() || m_lastFrontAppBundleId == bundleId) {
        return;
    }
    m_lastFrontAppBundleId = bundleId;
    HubMessage message = HubMessage::make(HubMessageKind::frontApp);
    message.bundleId = bundleId;
    m_connections.broadcast(message);
}

}  // namespace kova
