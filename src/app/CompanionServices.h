#pragma once

#include <memory>

#include <QSettings>
#include <QString>

#include "actions/ActionExecutor.h"
#include "app/CompanionOptions.h"
#include "app/TokenStorePlace.h"
#include "hub/HubListener.h"
#include "hub/PairedDevices.h"
#include "platform/AccessibilityTrust.h"
#include "platform/CredentialStore.h"
#include "platform/FrontApplicationSource.h"
#include "platform/KeyboardPoster.h"
#include "platform/ServiceAdvertiser.h"
#include "platform/ShortcutRunner.h"
#include "platform/Workspace.h"

namespace kova {

// The real desktop services the listener is built from, owned for the life of the process.
struct CompanionServices {
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<CredentialStore> tokenStore;
    std::unique_ptr<CredentialStore> previousTokenStore;
    std::unique_ptr<PairedDevices> pairedDevices;
    std::unique_ptr<ServiceAdvertiser> advertiser;
    std::unique_ptr<PortalConsent> portalConsent;  // before the poster and trust that share it
    std::unique_ptr<KeyboardPoster> keyboard;
    std::unique_ptr<AccessibilityTrust> trust;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ShortcutRunner> shortcuts;
    std::unique_ptr<ActionExecutor> executor;
    std::unique_ptr<FrontApplicationSource> frontApplications;  // none where the desktop has none
    QString inputDescription;         // which desktop the keys go to (InputBackend)
    QString tokenStoreDescription;    // where the tokens are kept, and why there
    TokenStorePlace tokenStorePlace;  // the same, for the panel
    QString computerName;

    // Opens the user defaults, the credential store (the Secret Service, or a 0600 file
    // when none answers in time), moves an old token table over, and makes the advertiser
    // and the desktop services the buttons act through (the input backend InputBackend
    // chooses, GIO, the shortcuts program), and the source of front-application reports.
    static CompanionServices open();

    // What the listener is built from: these services and the command line's choices.
    HubServices hubServices(const CompanionOptions& options) const;
};

}  // namespace kova
