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
    // The same reason as a value, for a view to say in its own words.
    enum class Fallback {
        none,      // the Secret Service is used
        noAnswer,  // no Secret Service answered within the time limit
        refused,   // a Secret Service answered with an error, or none could be reached
    };
    Fallback fallback = Fallback::none;
    QString filePath;  // the credentials file, whether it is used or only read for moving over
};

// The Secret Service when it answers one probing read within `timeout` (found or not found),
// else the credentials file in `fallbackDirectory`. A probe that took the whole time limit is
// taken for one that got no answer.
ChosenCredentialStore openCredentialStore(const QString& fallbackDirectory,
                                          std::chrono::milliseconds timeout);

}  // namespace kova
