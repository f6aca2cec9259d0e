#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace kova {

// Desktop notifications through the notification daemon of the session bus
// (org.freedesktop.Notifications), as "KOVA.HUB Companion" with the icon "kovahub-companion".
// A click on a notification (its default action) signals activated(). A new notification
// replaces the one still shown.
class DesktopNotifications : public QObject {
    Q_OBJECT

  public:
    explicit DesktopNotifications(QDBusConnection bus, QObject* parent = nullptr);

    // A daemon owns the name, or the bus would start one on the first call.
    bool isAvailable() const;
    void show(const QString& title, const QString& message);
    // Takes the notification shown last off the screen, if one is still there.
    void withdraw();

  Q_SIGNALS:
    void activated();

  private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

  private:
    QDBusConnection m_bus;
    uint m_shown = 0;  // the daemon's id of the notification on screen; 0: none
    // The notification shown last, even once closed: daemons may tell of the closing before
    // they tell of the click that closed it.
    uint m_last = 0;
};

}  // namespace kova
