#pragma once

#include <memory>

#include <QSettings>
#include <QString>

#include "hub/PairedDevices.h"
#include "platform/CredentialStore.h"
#include "platform/ServiceAdvertiser.h"

namespace kova {

// The real desktop services the listener is built from, owned for the life of the process.
struct CompanionServices {
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<CredentialStore> tokenStore;
    std::unique_ptr<CredentialStore> previousTokenStore;
    std::unique_ptr<PairedDevices> pairedDevices;
    std::unique_ptr<ServiceAdvertiser> advertiser;
    QString tokenStoreDescription;  // where the tokens are kept, and why there
    QString computerName;

    // Opens the user defaults, the credential store (the Secret Service, or a 0600 file
    // when none answers in time), moves an old token table over, and makes the advertiser.
    static CompanionServices open();
};

}  // namespace kova
