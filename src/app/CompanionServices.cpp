#include "app/CompanionServices.h"

#include <QStandardPaths>

#include "platform/linux/AbandonedSettingsLock.h"
#include "platform/linux/AvahiServiceAdvertiser.h"
#include "platform/linux/ComputerName.h"
#include "platform/linux/CredentialStoreChooser.h"
#include "platform/linux/GioWorkspace.h"
#include "platform/linux/ProcessShortcutRunner.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11FrontApplicationSource.h"
#include "platform/linux/X11KeyboardPoster.h"

namespace kova {

namespace {

// A Secret Service that has not answered by then is taken to be missing.
constexpr std::chrono::seconds credentialTimeout{3};

QString dataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KOVAHubCompanion");
}

}  // namespace

CompanionServices CompanionServices::open() {
    CompanionServices services;
    services.settings = std::make_unique<QSettings>();
    removeAbandonedSettingsLock(services.settings->fileName());
    auto chosen = openCredentialStore(dataDirectory(), credentialTimeout);
    services.tokenStoreDescription = chosen.store->description();
    if (chosen.usingFallback) {
        services.tokenStoreDescription += QStringLiteral(" — ") + chosen.reason;
    }
    services.tokenStore = std::move(chosen.store);
    services.previousTokenStore = std::move(chosen.fallbackFile);
    services.pairedDevices = std::make_unique<PairedDevices>(
        *services.tokenStore, *services.settings, services.previousTokenStore.get());
    services.pairedDevices->migrate();
    services.advertiser = std::make_unique<AvahiServiceAdvertiser>();
    services.computerName = kova::computerName();
    services.keyboard = std::make_unique<X11KeyboardPoster>();
    services.trust = std::make_unique<X11AccessibilityTrust>();
    services.workspace = std::make_unique<GioWorkspace>();
    services.shortcuts = std::make_unique<ProcessShortcutRunner>();
    services.frontApplications = X11FrontApplicationSource::open();
    services.executor = std::make_unique<ActionExecutor>(
        ActionServices{services.keyboard.get(), services.trust.get(), services.workspace.get(),
                       services.shortcuts.get()});
    return services;
}

HubServices CompanionServices::hubServices(const CompanionOptions& options) const {
    HubServices hub;
    hub.pairedDevices = pairedDevices.get();
    hub.settings = settings.get();
    hub.advertiser = advertiser.get();
    hub.serviceName = computerName;
    hub.executor = executor.get();
    hub.trust = trust.get();
    hub.frontApplications = frontApplications.get();
    hub.port = options.port;
    hub.pairingWindow = std::chrono::seconds(options.pairingWindowSeconds);
    return hub;
}

}  // namespace kova
