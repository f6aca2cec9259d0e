#pragma once

#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>

#include "platform/FrontApplicationSource.h"
#include "platform/linux/WindowClassApplications.h"

class QDBusServiceWatcher;

namespace kova {

class KWinActivationReceiver;

// The frontmost application of KDE Plasma's KWin, which offers ordinary clients no
// foreign-toplevel management but runs scripts loaded over D-Bus (org.kde.KWin /Scripting).
// The source registers a receiver object on its bus connection, writes a KWin script to a
// private file (0600, in a folder of its own under $XDG_RUNTIME_DIR, else the temp folder)
// that calls the receiver with the activated window's desktopFileName and resourceClass on
// every activation and once at start, and loads and runs it under a plugin name of its own.
// Calls from anyone but org.kde.KWin's current owner are ignored. A window is reported by
// its desktopFileName without ".desktop", else its resourceClass, matched against the
// installed desktop files as a Wayland app_id is (see WaylandFrontApplicationSource); a
// window with neither reports nothing. When KWin restarts (org.kde.KWin changes owner) the
// script is loaded again; destroying the source unloads it and removes the file.
//
// Make and use it on the main thread. Only open() and the destructor wait for KWin, each
// call bounded by a short timeout; everything else arrives by D-Bus calls and signals.
class KWinFrontApplicationSource final : public FrontApplicationSource {
    Q_OBJECT

  public:
    // Null when `bus` has no org.kde.KWin offering /Scripting, or the script cannot be
    // written or loaded.
    static std::unique_ptr<KWinFrontApplicationSource> open(
        const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~KWinFrontApplicationSource() override;

    // What a window that KWin reports is matched by: desktopFileName without ".desktop",
    // else resourceClass; nothing when both are empty.
    static std::optional<QString> windowClassFor(const QString& desktopFileName,
                                                 const QString& resourceClass);

    // The plugin name the script is loaded under, its file, and the receiver's object path
    // on the bus connection.
    const QString& pluginName() const { return m_pluginName; }
    const QString& objectPath() const { return m_objectPath; }
    QString scriptPath() const;

  private:
    explicit KWinFrontApplicationSource(const QDBusConnection& bus);

    bool writeScript();
    bool loadScriptNow();
    void loadScriptLater();
    void runScriptLater(int scriptId, bool kwin6Path);
    void kwinOwnerChanged(const QString& owner);
    void report(const QString& desktopFileName, const QString& resourceClass);

    QDBusConnection m_bus;
    QString m_objectPath;
    QString m_pluginName;
    QString m_kwinOwner;
    QTemporaryDir m_scriptFolder;
    bool m_loadRequested = false;                  // KWin may have the script: unload it at the end
    KWinActivationReceiver* m_receiver = nullptr;  // a child
    QDBusServiceWatcher* m_kwinWatcher = nullptr;  // a child
    WindowClassApplications m_applications;
};

}  // namespace kova
