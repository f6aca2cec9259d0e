#include "app/AutostartEntry.h"

#include <glib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kova {

namespace {

// A program path as the Exec key wants it: quoted when it holds a reserved character, with
// the quoting's backslashes escaped again for the key file's string syntax.
QString execValue(const QString& command) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString value = command;
    value.replace(u'%', QStringLiteral("%%"));
    const bool quote = std::any_of(value.begin(), value.end(),
                                   [](QChar character) { return reserved.contains(character); });
    if (quote) {
        QString quoted;
        for (const QChar character : value) {
            if (character == u'"' || character == u'`' || character == u'$' || character == u'\\') {
                quoted += u'\\';
            }
            quoted += character;
        }
        value = u'"' + quoted + u'"';
    }
    value.replace(u'\\', QStringLiteral("\\\\"));
    return value;
}

bool booleanKey(GKeyFile* file, const char* key, bool absent) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
    if (error != nullptr) {
        g_error_free(error);
        return absent;
    }
    return value != FALSE;
}

}  // namespace

AutostartEntry::AutostartEntry(QString directory, QString command)
    : m_directory(std::move(directory)), m_command(std::move(command)) {}

QString AutostartEntry::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString AutostartEntry::filePath() const {
    return m_directory + u'/' + QLatin1String(fileName);
}

bool AutostartEntry::isEnabled() const {
    if (!QFileInfo(filePath()).isFile()) {
        return false;
    }
    GKeyFile* file = g_key_file_new();
    const QByteArray path = QFile::encodeName(filePath());
    const bool loaded = g_key_file_load_from_file(file, path.constData(), G_KEY_FILE_NONE, nullptr);
    const bool enabled = loaded && !booleanKey(file, G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) &&
                         booleanKey(file, "X-GNOME-Autostart-enabled", true);
    g_key_file_free(file);
    return enabled;
}

bool AutostartEntry::setEnabled(bool enabled) {
    if (!enabled) {
        return !QFileInfo::exists(filePath()) || QFile::remove(filePath());
    }
    if (!QDir().mkpath(m_directory)) {
        return false;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray text = contents();
    return file.write(text) == text.size() && file.commit();
}

QByteArray AutostartEntry::contents() const {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=KOVA.HUB Companion\n"
               "Comment=Pairs with KOVA.HUB phones and carries out their buttons\n"
               "Exec=%1\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(m_command))
        .toUtf8();
}

}  // namespace kova
