// The phone's deck configuration kept in step between the phones and the editor, and the
// frontmost application reported to the phones. Everything goes to every authorized phone
// at once; nothing here is stored or logged.
#include <QCoreApplication>

#include "hub/HubListener.h"
#include "platform/FrontApplicationSource.h"
#include "scripts/ScriptScheduler.h"

namespace kova {

void HubListener::requestSettings() {
    broadcast(HubMessage::make(HubMessageKind::requestSettings));
}

void HubListener::handleSettingsDoc(const HubMessage& message, Client&) {
    if (message.profileDoc) {
        adoptProfiles(*message.profileDoc);
    }
    if (message.appearance) {
        adoptAppearance(*message.appearance);
    }
}

void HubListener::pushProfiles(const ProfileDocument& document) {
    adoptProfiles(document);
    broadcast(HubMessage::updateProfiles(document));
}

void HubListener::pushAppearance(const AppearanceSettings& appearance) {
    adoptAppearance(appearance);
    broadcast(HubMessage::updateAppearance(appearance));
}

// The document, then the schedules of its buttons.
void HubListener::adoptProfiles(const ProfileDocument& document) {
    m_latestProfileDoc = document;
    Q_EMIT latestProfileDocChanged();
    if (m_scheduler) {
        m_scheduler->syncAll(document.allButtons());
    }
}

void HubListener::adoptAppearance(const AppearanceSettings& appearance) {
    assign(m_latestAppearance, std::optional(appearance), &HubListener::latestAppearanceChanged);
}

void HubListener::watchFrontApplication() {
    if (m_services.frontApplications == nullptr) {
        return;
    }
    connect(m_services.frontApplications, &FrontApplicationSource::activated, this,
            [this](const QString& bundleId) {
                // A new main-thread task, whoever signalled.
                QMetaObject::invokeMethod(
                    this, [this, bundleId] { reportFrontApplication(bundleId); },
                    Qt::QueuedConnection);
            });
}

void HubListener::reportFrontApplication(const QString& bundleId) {
    if (bundleId.isEmpty() || m_lastFrontAppBundleId == bundleId) {
        return;
    }
    m_lastFrontAppBundleId = bundleId;
    HubMessage message = HubMessage::make(HubMessageKind::frontApp);
    message.bundleId = bundleId;
    broadcast(message);
}

}  // namespace kova
