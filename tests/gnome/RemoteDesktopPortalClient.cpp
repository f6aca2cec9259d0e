#include "gnome/RemoteDesktopPortalClient.h"

#include <atomic>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kova {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Tokens name the Request and Session objects under the connection's name, which all clients
// of a process share: unique in the process, they never meet an object still alive.
int nextToken() {
    static std::atomic<int> last{0};
    return ++last;
}

}  // namespace

RemoteDesktopPortalClient::RemoteDesktopPortalClient(const QDBusConnection& bus) : m_bus(bus) {}

RemoteDesktopPortalClient::~RemoteDesktopPortalClient() {
    if (!m_session.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(portalService, m_session, sessionInterface,
                                                  QStringLiteral("Close")));
    }
}

std::optional<PortalResponse> RemoteDesktopPortalClient::createSession(
    std::chrono::milliseconds timeout) {
    const QString token = QStringLiteral("kova_session_%1").arg(nextToken());
    auto response = request(QStringLiteral("CreateSession"), {},
                            {{QStringLiteral("session_handle_token"), token}}, timeout);
    if (response && response->code == 0) {
        m_session = response->results.value(QStringLiteral("session_handle")).toString();
    }
    return response;
}

std::optional<PortalResponse> RemoteDesktopPortalClient::selectDevices(
    uint types, std::chrono::milliseconds timeout) {
    return request(QStringLiteral("SelectDevices"),
                   {QVariant::fromValue(QDBusObjectPath(m_session))},
                   {{QStringLiteral("types"), types}}, timeout);
}

std::optional<PortalResponse> RemoteDesktopPortalClient::start(std::chrono::milliseconds timeout) {
    return request(QStringLiteral("Start"),
                   {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {}, timeout);
}

bool RemoteDesktopPortalClient::notifyKeysym(int keysym, bool pressed) {
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop,
                                                          QStringLiteral("NotifyKeyboardKeysym"));
    message.setArguments(
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), keysym, uint(pressed)});
    const QDBusMessage reply = m_bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = reply.errorMessage();
        return false;
    }
    return true;
}

uint RemoteDesktopPortalClient::version() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << remoteDesktop << QStringLiteral("version");
    const QDBusMessage reply = m_bus.call(get);
    return reply.arguments().isEmpty()
               ? 0
               : reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

void RemoteDesktopPortalClient::onResponse(uint code, const QVariantMap& results) {
    m_response = PortalResponse{code, results};
}

// Subscribes to the Response of the Request path the portal will use before calling, so that
// a quick answer cannot come before the subscription.
std::optional<PortalResponse> RemoteDesktopPortalClient::request(
    const QString& method, QVariantList arguments, QVariantMap options,
    std::chrono::milliseconds timeout) {
    const QString token = QStringLiteral("kova_request_%1").arg(nextToken());
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected = requestPath(token);
    m_response.reset();
    if (!subscribe(expected)) {
        m_error = QStringLiteral("cannot subscribe to %1").arg(expected);
        return std::nullopt;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop, method);
    arguments.append(options);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        unsubscribe(expected);
        m_error = QStringLiteral("%1: %2").arg(method, reply.errorMessage());
        return std::nullopt;
    }
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (handle != expected) {
        // Portals before version 0.9 chose the path themselves.
        subscribe(handle);
    }
    const QDeadlineTimer deadline(timeout);
    while (!m_response && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    unsubscribe(expected);
    unsubscribe(handle);
    if (!m_response) {
        // Closing the Request takes its dialog away.
        m_bus.call(QDBusMessage::createMethodCall(portalService, handle, requestInterface,
                                                  QStringLiteral("Close")));
        m_error = QStringLiteral("%1: no Response within %2 ms").arg(method).arg(timeout.count());
    }
    return m_response;
}

// /org/freedesktop/portal/desktop/request/SENDER/TOKEN, SENDER the unique name without its
// ':' and with '_' for each '.'.
QString RemoteDesktopPortalClient::requestPath(const QString& token) const {
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool RemoteDesktopPortalClient::subscribe(const QString& path) {
    return m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void RemoteDesktopPortalClient::unsubscribe(const QString& path) {
    m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
}

}  // namespace kova
