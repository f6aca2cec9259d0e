#pragma once

#include <QByteArray>
#include <QString>

namespace kova {

// A protected per-user store of small secret items, each a byte string under a key. Every
// operation returns within the store's own time limit, so the caller may use it on the main
// thread.
class CredentialStore {
  public:
    enum class ReadStatus {
        found,
        notFound,  // the store answered and holds nothing under the key
        failed,    // the store did not answer in time or reported an error
    };

    struct ReadResult {
        ReadStatus status = ReadStatus::failed;
        QByteArray value;  // set when found
    };

    virtual ~CredentialStore() = default;

    virtual ReadResult read(const QString& key) = 0;
    // All or nothing: when it returns false the item holds what it held before.
    [[nodiscard]] virtual bool write(const QString& key, const QByteArray& value) = 0;
    // Removing an item that is not there succeeds.
    [[nodiscard]] virtual bool remove(const QString& key) = 0;

    // Why the last call failed, in one line for the user and without any secret (for example
    // "no Secret Service answered within 3 s"); empty after a success or when the store cannot
    // tell.
    virtual QString lastProblem() const { return {}; }

    // For the user, saying where the secrets are kept, for example "Secret Service
    // (gnome-keyring)" or "file ~/.local/share/KOVAHubCompanion/credentials (mode 0600)".
    virtual QString description() const = 0;
};

}  // namespace kova
