#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "platform/CredentialStore.h"

namespace kova {

struct ChosenCredentialStore {
    std::unique_ptr<CredentialStore> store;
    // The file store when `store` is the keychain, so that a table an earlier session left in
    // the file can be moved over; null when `store` is the file store itself.
    std::unique_ptr<CredentialStore> fallbackFile;
    bool usingFallback = false;
    QString reason;  // why the file is used, e.g. "no Secret Service answered within 3 s"
};

// The Secret Service when it answers one probing read within `timeout` (found or not found),
// else the credentials file in `fallbackDirectory`.
ChosenCredentialStore openCredentialStore(const QString& fallbackDirectory,
                                          std::chrono::milliseconds timeout);

}  // namespace kova
