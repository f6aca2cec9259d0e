#include "app/AutostartEntry.h"

#include <algorithm>
#include <glib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kova {

namespace {

// One argument of the Exec key (the program or an option): quoted when it holds a reserved
// character, with the quoting's backslashes escaped again for the key file's string syntax.
QString execArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString value = argument;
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
    // A line break would end the key: the key file writes it as an escape.
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

QString execValue(const QString& program, const QStringList& arguments) {
    QStringList values{execArgument(program)};
    for (const QString& argument : arguments) {
        values << execArgument(argument);
    }
    return values.join(u' ');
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

AutostartEntry::AutostartEntry(QString directory, QString runningProgram, quint16 port)
    : m_directory(std::move(directory)),
      m_runningProgram(std::move(runningProgram)),
      m_port(port),
      m_searchPath(qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {}

void AutostartEntry::setProgramSearchPath(QStringList folders) {
    m_searchPath = std::move(folders);
}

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

QString AutostartEntry::program() const {
    const QString name = QLatin1String(programName);
    // Looked up when the entry is written: the program may have been installed since the start.
    const bool installed =
        !m_searchPath.isEmpty() && !QStandardPaths::findExecutable(name, m_searchPath).isEmpty();
    return installed ? name : m_runningProgram;
}

QStringList AutostartEntry::arguments() const {
    if (m_port == 0) {
        return {};
    }
    return {QStringLiteral("--port"), QString::number(m_port)};
}

// The names, the comment and the icon are the menu entry's (packaging/kovahub-companion.desktop).
QByteArray AutostartEntry::contents() const {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=KOVA.HUB Companion\n"
               "Name[ja]=KOVA.HUB コンパニオン\n"
               "Comment=Pairs with KOVA.HUB phones and carries out their buttons\n"
               "Comment[ja]=KOVA.HUB の iPhone とペアリングし、そのボタンの操作を実行します\n"
               "Exec=%1\n"
               "Icon=kovahub-companion\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(program(), arguments()))
        .toUtf8();
}

}  // namespace kova
