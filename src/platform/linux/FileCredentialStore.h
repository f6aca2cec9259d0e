#pragma once

#include <QJsonObject>
#include <QString>

#include "platform/CredentialStore.h"

namespace kova {

// The credential store of last resort: one JSON file, credentials.json, in a directory of the
// user's own ({"key": "Base64 of the value"}). The directory is created 0700 when missing; the
// file is mode 0600 and always replaced whole (written beside it, then renamed over it). A file
// that cannot be read or parsed is never taken for an empty one: reads fail and writes refuse,
// so nothing in it is overwritten.
class FileCredentialStore final : public CredentialStore {
  public:
    explicit FileCredentialStore(const QString& directory);

    ReadResult read(const QString& key) override;
    [[nodiscard]] bool write(const QString& key, const QByteArray& value) override;
    [[nodiscard]] bool remove(const QString& key) override;
    QString description() const override;

    QString filePath() const { return m_path; }

  private:
    struct Table {
        bool readable = false;  // false: the file is there but unreadable or malformed
        bool exists = false;
        QJsonObject entries;
    };

    Table load() const;
    bool save(const QJsonObject& entries) const;

    QString m_directory;
    QString m_path;
};

}  // namespace kova
