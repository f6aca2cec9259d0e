#pragma once

#include <chrono>

#include <QString>

#include "platform/CredentialStore.h"
#include "platform/linux/KeychainWorker.h"

namespace kova {

// Secrets in the desktop's Secret Service (gnome-keyring, KeePassXC, …) through qtkeychain,
// each item under `service` and its key. Every call returns within `timeout`: the jobs run on
// KeychainWorker's thread while the calling thread waits, without running its event loop. A
// call that runs out of time fails, and so does every later call while that job is still stuck
// (at once, without waiting again).
class KeychainCredentialStore final : public CredentialStore {
  public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("KOVAHubCompanion"),
                                     std::chrono::milliseconds timeout = std::chrono::seconds(3));

    ReadResult read(const QString& key) override;
    [[nodiscard]] bool write(const QString& key, const QByteArray& value) override;
    [[nodiscard]] bool remove(const QString& key) override;
    QString description() const override;

    // Why the last call failed, in one line for the user; empty after a success.
    QString lastProblem() const override { return m_lastProblem; }

  private:
    KeychainWorker::Outcome run(KeychainWorker::JobFactory makeJob);

    QString m_service;
    std::chrono::milliseconds m_timeout;
    QString m_lastProblem;
};

}  // namespace kova
