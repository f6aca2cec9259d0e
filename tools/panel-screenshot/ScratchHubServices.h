#pragma once

#include <QHostAddress>
#include <QSettings>
#include <QTemporaryDir>

#include "hub/HubServices.h"
#include "hub/PairedDevices.h"
#include "platform/linux/FileCredentialStore.h"
#include "platform/linux/X11AccessibilityTrust.h"

namespace kova {

// The services of a screenshot tool's listener: settings, tokens and paired phones in a scratch
// folder of its own, the X display's trust, and the name "studio" on loopback.
struct ScratchHubServices {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FileCredentialStore tokens{folder.filePath(QStringLiteral("tokens"))};
    PairedDevices paired{tokens, settings};
    X11AccessibilityTrust trust;

    HubServices services() {
        HubServices services;
        services.pairedDevices = &paired;
        services.settings = &settings;
        services.trust = &trust;
        services.serviceName = QStringLiteral("studio");
        services.address = QHostAddress::LocalHost;
        return services;
    }
};

}  // namespace kova
