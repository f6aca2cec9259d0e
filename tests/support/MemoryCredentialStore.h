#pragma once

#include <QMap>

#include "platform/CredentialStore.h"

namespace kova {

// A credential store in memory whose failures a test can switch on, to show that a store
// that does not answer never costs a stored pairing.
class MemoryCredentialStore : public CredentialStore {
  public:
    ReadResult read(const QString& key) override {
        ++reads;
        if (failReads) {
            return {ReadStatus::failed, {}};
        }
        if (!items.contains(key)) {
            return {ReadStatus::notFound, {}};
        }
        return {ReadStatus::found, items.value(key)};
    }

    bool write(const QString& key, const QByteArray& value) override {
        if (failWrites) {
            return false;
        }
        items.insert(key, value);
        return true;
    }

    bool remove(const QString& key) override {
        if (failWrites) {
            return false;
        }
        items.remove(key);
        return true;
    }

    QString description() const override { return QStringLiteral("memory"); }

    QMap<QString, QByteArray> items;
    bool failReads = false;
    bool failWrites = false;
    int reads = 0;
};

}  // namespace kova
