#include "hub/EventLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kova::EventLog {

namespace {

QString stateHome() {
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules ignore a relative path.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.local/state");
}

bool ensureFolder(const QString& folder) {
    if (QDir(folder).exists()) {
        return true;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    return QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString path() {
    return stateHome() + QStringLiteral("/KOVAHubCompanion/KOVAHubCompanion.log");
}

void append(const QString& text) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray entry = (stamp + u' ' + text + u'\n').toUtf8();
    QFile log(path());
    // The folder is looked at only when the file cannot be opened: the usual entry costs one
    // open, one write and one close.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!ensureFolder(QFileInfo(log.fileName()).absolutePath()) ||
            !log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return;
        }
    }
    log.write(entry);
}

}  // namespace kova::EventLog
