#pragma once

#include <QJsonObject>
#include <QString>

#include "platform/CredentialStore.h"

namespace kova {

// The credential store of last resort: one JSON file, credentials.json, in a directory of the
// user's own ({"key": "Base64 of the value"}). The directory is created 0700 when missing; the
// file is mode 0600 and always replaced whole (written beside it, then renamed over it), and
// deleted when its last item is removed. A file that cannot be read or parsed is never taken
// for an empty one: reads fail and writes refuse, so nothing in it is overwritten.
class FileCredentialStore final : public CredentialStore {
  public:
    explicit FileCredentialStore(const QString& directory);

    ReadResult read(const QString& key) override;
    [[nodiscard]] bool write(const QString& key, const QByteArray& value) override;
    [[nodiscard]] bool remove(const QString& key) override;
    QString lastProblem() const override { return m_lastProblem; }
    QString description() const override;

    QString filePath() const { return m_path; }

  private:
    struct Table {
        bool readable = false;  // false: the file is there but unreadable or malformed
        bool exists = false;
        QJsonObject entries;
        QString problem;  // why it is not readable
    };

    Table load() const;
    // Loads the table, noting why when it is not readable.
    Table loadNoting();
    bool save(const QJsonObject& entries);
    bool fail(const QString& problem);

    QString m_directory;
    QString m_path;
    QString m_lastProblem;
};

}  // namespace kova
