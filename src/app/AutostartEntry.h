#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kova {

// Launch at login as the desktop does it: an XDG autostart entry
// `kovahub-companion.desktop` in `$XDG_CONFIG_HOME/autostart`, with the names and the icon of
// the menu entry.
class AutostartEntry {
  public:
    static constexpr auto fileName = "kovahub-companion.desktop";
    // The installed program's name, as the menu entry starts it.
    static constexpr auto programName = "kovahub-companion";

    // An entry in `directory` for the companion that runs from `runningProgram` (an absolute
    // path: QCoreApplication::applicationFilePath()) and listens on `port` (0: on a port the
    // system chooses at every start, so the entry names none).
    AutostartEntry(QString directory, QString runningProgram, quint16 port = 0);
    // `$XDG_CONFIG_HOME/autostart` (~/.config/autostart when unset).
    static QString defaultDirectory();

    // Where an installed kovahub-companion is looked for: the folders of PATH unless set; none:
    // nothing is installed.
    void setProgramSearchPath(QStringList folders);

    QString filePath() const;
    // The desktop starts the companion at login: the entry exists and is neither hidden nor
    // switched off for GNOME.
    bool isEnabled() const;
    // Writes the entry, atomically, or removes it; false when that failed.
    [[nodiscard]] bool setEnabled(bool enabled);

    // What the entry starts: the installed program by name, as the menu entry does, when one
    // is on the search path (the running one, or another when this one runs from a build
    // tree, which may be gone by the next login); otherwise the running program's path, the
    // only one there is.
    QString program() const;
    // The options of this start that the next one needs: `--port N` when a port was given.
    QStringList arguments() const;

    // The entry's text.
    QByteArray contents() const;

  private:
    QString m_directory;
    QString m_runningProgram;
    quint16 m_port = 0;
    QStringList m_searchPath;
};

}  // namespace kova
