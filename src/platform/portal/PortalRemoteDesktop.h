#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/PortalConsent.h"

namespace kova {

// A session of the desktop portal's org.freedesktop.portal.RemoteDesktop with a keyboard:
// CreateSession, SelectDevices (keyboard), Start, each answered through its Request object.
// Start is where the desktop asks the user (GNOME: "Allow remote interaction"); the session is
// kept for the rest of the run, and when the desktop or the user closes it, the next key asks
// again. Where the portal's version (2 and later) can remember the answer, the restore token
// it gives is kept in `restoreTokenFile` (0600) and handed back on the next run.
//
// Made, used and destroyed on one thread (the input thread), which it blocks while the user
// decides.
class PortalRemoteDesktop : public QObject {
    Q_OBJECT

  public:
    PortalRemoteDesktop(PortalConsent& consent, QString restoreTokenFile);
    ~PortalRemoteDesktop() override;

    // Whether the session bus has a portal offering a keyboard through RemoteDesktop.
    static bool offeredOn(const QDBusConnection& bus);

    // Starts the session unless one runs; false when the user refused, the portal failed, or
    // `interrupted` became true while waiting.
    bool ensureStarted(const std::atomic<bool>& interrupted);
    // One key of `keysym` going down or up; false when no session runs or the call failed.
    bool notifyKeysym(quint32 keysym, bool pressed);

  private Q_SLOTS:
    void onClosed();

  private:
    std::optional<QString> createSession(const std::atomic<bool>& interrupted);
    bool selectKeyboard(const QString& session, const std::atomic<bool>& interrupted);
    bool start(const QString& session, const std::atomic<bool>& interrupted);
    uint portalVersion() const;
    QString readRestoreToken() const;
    void keepRestoreToken(const QString& token) const;
    void forgetSession();

    QDBusConnection m_bus;
    PortalConsent& m_consent;
    QString m_restoreTokenFile;
    QString m_session;  // the session's object path, empty while none runs
};

}  // namespace kova
