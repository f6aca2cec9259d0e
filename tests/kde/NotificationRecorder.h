#pragma once

#include <chrono>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kova {

// A notification server on the session bus (org.freedesktop.Notifications) that shows
// nothing and keeps the summary and body of each notification it gets, so that a test sees
// what the desktop told the user. KDE programs look the server up when they notify, so one
// that comes up during a run is used from then on.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit NotificationRecorder(const QDBusConnection& bus);
    ~NotificationRecorder() override;

    // Whether it owns the server's name.
    bool serving() const { return m_serving; }
    // "summary: body" of each notification, in order of arrival.
    const QStringList& notifications() const { return m_notifications; }
    // Serves the bus until `count` notifications have come or `timeout` passed.
    bool waitForNotifications(qsizetype count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5));

  public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& icon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints,
                             int expireTimeout);
    Q_SCRIPTABLE QStringList GetCapabilities() const;
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version,
                                              QString& specVersion) const;

  private:
    QDBusConnection m_bus;
    bool m_serving = false;
    QStringList m_notifications;
};

}  // namespace kova
