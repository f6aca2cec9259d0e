#include "app/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "model/UserText.h"

namespace kova {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotifications::isAvailable() const {
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!m_bus.isConnected() || bus == nullptr) {
        return false;
    }
    return bus->isServiceRegistered(service).value() ||
           bus->activatableServiceNames().value().contains(service);
}

void DesktopNotifications::show(const QString& title, const QString& message) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("kovahub-companion")},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
    };
    call << QStringLiteral("KOVA.HUB Companion") << m_shown << QStringLiteral("kovahub-companion")
         << title << message << QStringList{defaultAction, userText("パネルを開く")} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid()) {
            m_shown = m_last = reply.value();
        }
        w->deleteLater();
    });
}

void DesktopNotifications::withdraw() {
    if (m_shown == 0) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << m_shown;
    m_bus.asyncCall(call);
    m_shown = 0;
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    if (id == m_last && id != 0 && action == defaultAction) {
        Q_EMIT activated();
    }
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    if (id == m_shown) {
        m_shown = 0;
    }
}

}  // namespace kova
