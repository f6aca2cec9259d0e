#pragma once

#include <QMap>

#include "platform/CredentialStore.h"

namespace kova {

// A credential store in memory whose failures a test can switch on, to show that a store
// that does not answer never costs a stored pairing, and that a store that lies is caught.
class MemoryCredentialStore : public CredentialStore {
  public:
    ReadResult read(const QString& key) override {
        ++reads;
        if (failReads) {
            problem = QStringLiteral("the memory store is locked");
            return {ReadStatus::failed, {}};
        }
        problem.clear();
        if (!items.contains(key)) {
            return {ReadStatus::notFound, {}};
        }
        return {ReadStatus::found, items.value(key)};
    }

    bool write(const QString& key, const QByteArray& value) override {
        if (failWrites) {
            problem = QStringLiteral("the memory store refused the write");
            return false;
        }
        problem.clear();
        if (!silentWrites) {
            items.insert(key, value);
        }
        return true;
    }

    bool remove(const QString& key) override {
        if (failWrites) {
            problem = QStringLiteral("the memory store refused the write");
            return false;
        }
        problem.clear();
        if (!silentWrites) {
            items.remove(key);
        }
        return true;
    }

    QString lastProblem() const override { return problem; }
    QString description() const override { return QStringLiteral("memory"); }

    QMap<QString, QByteArray> items;
    bool failReads = false;
    bool failWrites = false;
    // Writes and removals report success and change nothing, as a keyring that drops them.
    bool silentWrites = false;
    int reads = 0;
    QString problem;
};

}  // namespace kova
