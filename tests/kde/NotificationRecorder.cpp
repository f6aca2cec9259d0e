#include "kde/NotificationRecorder.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kova {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

NotificationRecorder::NotificationRecorder(const QDBusConnection& bus) : m_bus(bus) {
    m_serving = m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots) &&
                m_bus.registerService(serviceName);
}

NotificationRecorder::~NotificationRecorder() {
    if (m_serving) {
        m_bus.unregisterService(serviceName);
    }
    m_bus.unregisterObject(objectPath);
}

bool NotificationRecorder::waitForNotifications(qsizetype count,
                                                std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (m_notifications.size() < count && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_notifications.size() >= count;
}

uint NotificationRecorder::Notify(const QString&, uint, const QString&, const QString& summary,
                                  const QString& body, const QStringList&, const QVariantMap&,
                                  int) {
    m_notifications << summary + QStringLiteral(": ") + body;
    return static_cast<uint>(m_notifications.size());
}

QStringList NotificationRecorder::GetCapabilities() const {
    return {QStringLiteral("body")};
}

void NotificationRecorder::CloseNotification(uint) {}

QString NotificationRecorder::GetServerInformation(QString& vendor, QString& version,
                                                   QString& specVersion) const {
    vendor = QStringLiteral("KOVA tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("kova-notification-recorder");
}

}  // namespace kova
