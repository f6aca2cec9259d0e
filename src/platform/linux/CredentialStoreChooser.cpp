#include "platform/linux/CredentialStoreChooser.h"

#include "platform/linux/FileCredentialStore.h"
#include "platform/linux/KeychainCredentialStore.h"

namespace kova {

ChosenCredentialStore openCredentialStore(const QString& fallbackDirectory,
                                          std::chrono::milliseconds timeout) {
    auto keychain =
        std::make_unique<KeychainCredentialStore>(QStringLiteral("KOVAHubCompanion"), timeout);
    auto file = std::make_unique<FileCredentialStore>(fallbackDirectory);
    ChosenCredentialStore chosen;
    if (keychain->read(QStringLiteral("hub.probe")).status != CredentialStore::ReadStatus::failed) {
        chosen.store = std::move(keychain);
        chosen.fallbackFile = std::move(file);
        return chosen;
    }
    chosen.reason = keychain->lastProblem();
    chosen.store = std::move(file);
    chosen.usingFallback = true;
    return chosen;
}

}  // namespace kova
