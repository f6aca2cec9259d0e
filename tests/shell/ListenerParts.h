#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

#include "hub/HubListener.h"
#include "hub/PairedDevices.h"
#include "support/FakeDesktop.h"
#include "support/MemoryCredentialStore.h"

namespace kova {

// What a real listener on loopback is built from in these tests: its tables in memory and in a
// scratch settings file, the event log and the XDG folders in a scratch home.
struct ListenerParts {
    ListenerParts() {
        qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        settings = std::make_unique<QSettings>(home.filePath(QStringLiteral("settings.ini")),
                                               QSettings::IniFormat);
        paired = std::make_unique<PairedDevices>(tokens, *settings);
    }

    HubServices services() {
        HubServices hub;
        hub.pairedDevices = paired.get();
        hub.settings = settings.get();
        hub.serviceName = QStringLiteral("Test Desk");
        hub.address = QHostAddress::LocalHost;
        hub.trust = &trust;
        return hub;
    }

    QTemporaryDir home;
    MemoryCredentialStore tokens;
    FakeAccessibilityTrust trust;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<PairedDevices> paired;
};

}  // namespace kova
