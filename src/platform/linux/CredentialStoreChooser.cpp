#include "platform/linux/CredentialStoreChooser.h"

#include <QElapsedTimer>

#include "platform/linux/FileCredentialStore.h"
#include "platform/linux/KeychainCredentialStore.h"

namespace kova {

ChosenCredentialStore openCredentialStore(const QString& fallbackDirectory,
                                          std::chrono::milliseconds timeout) {
    auto keychain =
        std::make_unique<KeychainCredentialStore>(QStringLiteral("KOVAHubCompanion"), timeout);
    auto file = std::make_unique<FileCredentialStore>(fallbackDirectory);
    ChosenCredentialStore chosen;
    chosen.filePath = file->filePath();
    QElapsedTimer probing;
    probing.start();
    if (keychain->read(QStringLiteral("hub.probe")).status != CredentialStore::ReadStatus::failed) {
        chosen.store = std::move(keychain);
        chosen.fallbackFile = std::move(file);
        return chosen;
    }
    chosen.reason = keychain->lastProblem();
    chosen.store = std::move(file);
    chosen.usingFallback = true;
    chosen.fallback = std::chrono::milliseconds(probing.elapsed()) >= timeout
                          ? ChosenCredentialStore::Fallback::noAnswer
                          : ChosenCredentialStore::Fallback::refused;
    return chosen;
}

}  // namespace kova
