#pragma once

#include <memory>

#include <QDBusConnection>
#include <QString>

#include "platform/FrontApplicationSource.h"
#include "platform/linux/WindowClassApplications.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace kova {

// The frontmost application of GNOME Shell, which offers ordinary clients no list of windows.
// The companion's shell extension (kovahub-front-app@kovahub.local) exports
// /io/kovahub/FrontApplication (io.kovahub.FrontApplication) on the shell's own bus
// connection: GetFocused answers the focused window's application id and WM class, and
// FocusChanged carries them on every change of focus. Only signals from org.gnome.Shell's
// current owner are taken, so no other client can pose as the shell. A window is reported by
// its application id, else by its WM class matched against the installed desktop files as a
// Wayland app_id is (see WaylandFrontApplicationSource); a window with neither (or no focused
// window) reports nothing. The window focused when the source opens is reported once, from
// the event loop; when the shell restarts (org.gnome.Shell changes owner) it is asked again.
//
// Make and use it on the main thread. Only open() waits for the shell, bounded by a short
// timeout; everything else arrives by D-Bus signals and asynchronous answers.
class GnomeShellFrontApplicationSource final : public FrontApplicationSource {
    Q_OBJECT

  public:
    // Null when `bus` has no org.gnome.Shell, or the shell does not answer GetFocused (the
    // extension is not enabled).
    static std::unique_ptr<GnomeShellFrontApplicationSource> open(
        const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~GnomeShellFrontApplicationSource() override;

  private Q_SLOTS:
    void focusChanged(const QString& appId, const QString& wmClass);

  private:
    explicit GnomeShellFrontApplicationSource(const QDBusConnection& bus);

    void askForFocused();
    void focusedAnswered(QDBusPendingCallWatcher* answer);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_shellWatcher = nullptr;  // a child
    WindowClassApplications m_applications;
};

}  // namespace kova
