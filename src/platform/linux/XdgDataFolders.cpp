/*
 * Works out the user and system data folders from the environment afresh on each call, with fixed
 * defaults.
 */
#include "platform/linux/XdgDataFolders.h"

#include <QDir>

namespace kova {

QString xdgDataHome() {
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList xdgDataDirs() {
    QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    if (value.isEmpty()) {
        value = QStringLiteral("/usr/local/share:/usr/share");
    }
    QStringList dirs;
    // "/a::b:/c" gives /a and /c; a value with only relative entries gives an empty list.
    for (const QString& dir : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) {
            dirs.append(dir);
        }
    }
    return dirs;
}

}  // namespace kova
