#pragma once

#include <QByteArray>
#include <QString>

namespace kova {

// Launch at login as the desktop does it: an XDG autostart entry
// `kovahub-companion.desktop` in `$XDG_CONFIG_HOME/autostart`.
class AutostartEntry {
  public:
    static constexpr auto fileName = "kovahub-companion.desktop";

    // An entry in `directory` that starts `command` (a program path, quoted as needed).
    AutostartEntry(QString directory, QString command);
    // `$XDG_CONFIG_HOME/autostart` (~/.config/autostart when unset).
    static QString defaultDirectory();

    QString filePath() const;
    // The desktop starts the companion at login: the entry exists and is neither hidden nor
    // switched off for GNOME.
    bool isEnabled() const;
    // Writes the entry, atomically, or removes it; false when that failed.
    [[nodiscard]] bool setEnabled(bool enabled);

    // The entry's text.
    QByteArray contents() const;

  private:
    QString m_directory;
    QString m_command;
};

}  // namespace kova
