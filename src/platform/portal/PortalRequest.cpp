#include "platform/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

namespace kova {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Receives the Response signal; lives on the thread that waits.
class ResponseReceiver : public QObject {
    Q_OBJECT

  public:
    std::optional<PortalRequest::Response> response;
    QEventLoop* loop = nullptr;

  public Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results) {
        response = PortalRequest::Response{code, results};
        loop->quit();
    }
};

}  // namespace

QString PortalRequest::newToken() {
    return QStringLiteral("kova_%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                         QLatin1Char('0'));
}

QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, 1);  // the leading ':'
    sender.replace(u'.', u'_');
    return portalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

std::optional<PortalRequest::Response> PortalRequest::call(
    QDBusConnection bus, const QString& interface, const QString& method, QList<QVariant> arguments,
    std::chrono::milliseconds timeout, const std::atomic<bool>& interrupted) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const QString token = newToken();
    QVariantMap options = arguments.last().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.last() = options;

    ResponseReceiver receiver;
    const QString path = requestPath(bus, token);
    if (!bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), &receiver,
                     SLOT(onResponse(uint, QVariantMap)))) {
        return std::nullopt;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), &receiver,
                       SLOT(onResponse(uint, QVariantMap)));
        return std::nullopt;
    }
    QEventLoop loop;
    receiver.loop = &loop;
    QDeadlineTimer deadline(timeout);
    while (!receiver.response && !deadline.hasExpired() && !interrupted.load()) {
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), &receiver,
                   SLOT(onResponse(uint, QVariantMap)));
    return receiver.response;
}

}  // namespace kova

#include "PortalRequest.moc"
