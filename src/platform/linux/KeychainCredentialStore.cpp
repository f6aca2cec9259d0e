#include "platform/linux/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

namespace kova {
namespace {

QString durationText(std::chrono::milliseconds duration) {
    if (duration.count() % 1000 == 0) {
        return QStringLiteral("%1 s").arg(duration.count() / 1000);
    }
    return QStringLiteral("%1 ms").arg(duration.count());
}

bool succeeded(const KeychainWorker::Outcome& outcome) {
    return outcome.status == KeychainWorker::Outcome::Status::finished &&
           outcome.error == QKeychain::NoError;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

CredentialStore::ReadResult KeychainCredentialStore::read(const QString& key) {
    const auto outcome = run([service = m_service, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (succeeded(outcome)) {
        return {ReadStatus::found, outcome.data};
    }
    if (outcome.status == KeychainWorker::Outcome::Status::finished &&
        outcome.error == QKeychain::EntryNotFound) {
        m_lastProblem.clear();
        return {ReadStatus::notFound, {}};
    }
    return {ReadStatus::failed, {}};
}

bool KeychainCredentialStore::write(const QString& key, const QByteArray& value) {
    return succeeded(run([service = m_service, key, value] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setBinaryData(value);
        return job;
    }));
}

bool KeychainCredentialStore::remove(const QString& key) {
    const auto outcome = run([service = m_service, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (outcome.status == KeychainWorker::Outcome::Status::finished &&
        outcome.error == QKeychain::EntryNotFound) {
        m_lastProblem.clear();
        return true;  // nothing was there
    }
    return succeeded(outcome);
}

QString KeychainCredentialStore::description() const {
    return QStringLiteral("Secret Service");
}

KeychainWorker::Outcome KeychainCredentialStore::run(KeychainWorker::JobFactory makeJob) {
    auto outcome = KeychainWorker::instance().run(std::move(makeJob), m_timeout);
    switch (outcome.status) {
        case KeychainWorker::Outcome::Status::finished:
            m_lastProblem =
                outcome.error == QKeychain::NoError
                    ? QString()
                    : QStringLiteral("the Secret Service failed: %1").arg(outcome.errorText);
            break;
        case KeychainWorker::Outcome::Status::timedOut:
            m_lastProblem =
                QStringLiteral("no Secret Service answered within %1").arg(durationText(m_timeout));
            break;
        case KeychainWorker::Outcome::Status::busy:
            m_lastProblem =
                QStringLiteral("the Secret Service has not answered an earlier request yet");
            break;
    }
    return outcome;
}

}  // namespace kova
