#include "platform/linux/FileCredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>

namespace kova {
namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerOnlyDirectory =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `path` and any missing parent, each 0700 as the XDG base directory rules ask.
bool makeDirectory(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return true;
    }
    if (info.exists()) {
        return false;
    }
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makeDirectory(parent)) {
        return false;
    }
    return QDir().mkdir(info.absoluteFilePath(), ownerOnlyDirectory);
}

bool allValuesAreText(const QJsonObject& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isString()) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileCredentialStore::FileCredentialStore(const QString& directory)
    : m_directory(directory),
      m_path(QDir(directory).filePath(QStringLiteral("credentials.json"))) {}

CredentialStore::ReadResult FileCredentialStore::read(const QString& key) {
    const Table table = loadNoting();
    if (!table.readable) {
        return {ReadStatus::failed, {}};
    }
    const QJsonValue entry = table.entries.value(key);
    if (!entry.isString()) {
        return {ReadStatus::notFound, {}};
    }
    auto decoded = QByteArray::fromBase64Encoding(entry.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(QStringLiteral("%1 holds an item that is not Base64").arg(m_path));
        return {ReadStatus::failed, {}};
    }
    return {ReadStatus::found, std::move(decoded.decoded)};
}

bool FileCredentialStore::write(const QString& key, const QByteArray& value) {
    Table table = loadNoting();
    if (!table.readable) {
        return false;
    }
    table.entries.insert(key, QString::fromLatin1(value.toBase64()));
    return save(table.entries);
}

bool FileCredentialStore::remove(const QString& key) {
    Table table = loadNoting();
    if (!table.readable) {
        return false;
    }
    if (!table.entries.contains(key)) {
        return true;
    }
    table.entries.remove(key);
    if (table.entries.isEmpty()) {
        // Nothing secret is left to keep: no file at all says so best.
        return QFile::remove(m_path) || fail(QStringLiteral("cannot delete %1").arg(m_path));
    }
    return save(table.entries);
}

QString FileCredentialStore::description() const {
    return QStringLiteral("file %1 (mode 0600)").arg(m_path);
}

FileCredentialStore::Table FileCredentialStore::load() const {
    QFile file(m_path);
    if (!file.exists()) {
        return {true, false, {}, {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {
            false, true, {}, QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString())};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !allValuesAreText(document.object())) {
        return {false, true, {}, QStringLiteral("%1 is not a table of text items").arg(m_path)};
    }
    return {true, true, document.object(), {}};
}

FileCredentialStore::Table FileCredentialStore::loadNoting() {
    Table table = load();
    m_lastProblem = table.problem;
    return table;
}

bool FileCredentialStore::fail(const QString& problem) {
    m_lastProblem = problem;
    return false;
}

bool FileCredentialStore::save(const QJsonObject& entries) {
    if (!makeDirectory(m_directory)) {
        return fail(QStringLiteral("cannot create the folder %1").arg(m_directory));
    }
    QSaveFile file(m_path);
    // The permissions go on the new file before it replaces the old one: the secrets are
    // never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile)) {
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString()));
    }
    // A short write (disk full, file size limit) is no error to Qt, and commit() would put the
    // truncated file in place.
    const QByteArray contents = QJsonDocument(entries).toJson(QJsonDocument::Indented);
    if (file.write(contents) != contents.size()) {
        const QString problem =
            QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString());
        file.cancelWriting();
        return fail(problem);
    }
    if (!file.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString()));
    }
    return true;
}

}  // namespace kova
