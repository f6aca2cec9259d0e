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
    const Table table = load();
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
        return {ReadStatus::failed, {}};
    }
    return {ReadStatus::found, std::move(decoded.decoded)};
}

bool FileCredentialStore::write(const QString& key, const QByteArray& value) {
    Table table = load();
    if (!table.readable) {
        return false;
    }
    table.entries.insert(key, QString::fromLatin1(value.toBase64()));
    return save(table.entries);
}

bool FileCredentialStore::remove(const QString& key) {
    Table table = load();
    if (!table.readable) {
        return false;
    }
    if (!table.entries.contains(key)) {
        return true;
    }
    table.entries.remove(key);
    return save(table.entries);
}

QString FileCredentialStore::description() const {
    return QStringLiteral("file %1 (mode 0600)").arg(m_path);
}

FileCredentialStore::Table FileCredentialStore::load() const {
    QFile file(m_path);
    if (!file.exists()) {
        return {true, false, {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {false, true, {}};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !allValuesAreText(document.object())) {
        return {false, true, {}};
    }
    return {true, true, document.object()};
}

bool FileCredentialStore::save(const QJsonObject& entries) const {
    if (!makeDirectory(m_directory)) {
        return false;
    }
    QSaveFile file(m_path);
    // The permissions go on the new file before it replaces the old one: the secrets are
    // never readable by others, not even for a moment.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile)) {
        return false;
    }
    // A short write (disk full, file size limit) is no error to Qt, and commit() would put the
    // truncated file in place.
    const QByteArray contents = QJsonDocument(entries).toJson(QJsonDocument::Indented);
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace kova
