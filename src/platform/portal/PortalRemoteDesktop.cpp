#include "platform/portal/PortalRemoteDesktop.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/portal/PortalRequest.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint keyboardDevice = 1;
constexpr uint persistUntilRevoked = 2;
// The portal answers these at once; Start waits for the user, who may take a while.
constexpr auto portalAnswer = 30s;
constexpr auto userAnswer = 30min;

QVariant portalProperty(const QDBusConnection& bus, const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    message.setArguments({remoteDesktop, name});
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

}  // namespace

PortalRemoteDesktop::PortalRemoteDesktop(PortalConsent& consent, QString restoreTokenFile)
    : m_bus(QDBusConnection::sessionBus()),
      m_consent(consent),
      m_restoreTokenFile(std::move(restoreTokenFile)) {}

PortalRemoteDesktop::~PortalRemoteDesktop() {
    if (!m_session.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(portalService, m_session, sessionInterface,
                                                  QStringLiteral("Close")),
                   QDBus::Block, 2000);
    }
}

bool PortalRemoteDesktop::offeredOn(const QDBusConnection& bus) {
    return bus.isConnected() &&
           (portalProperty(bus, QStringLiteral("AvailableDeviceTypes")).toUInt() &
            keyboardDevice) != 0;
}

uint PortalRemoteDesktop::portalVersion() const {
    return portalProperty(m_bus, QStringLiteral("version")).toUInt();
}

bool PortalRemoteDesktop::ensureStarted(const std::atomic<bool>& interrupted) {
    if (!m_session.isEmpty()) {
        return true;
    }
    const auto session = createSession(interrupted);
    if (!session || !selectKeyboard(*session, interrupted) || !start(*session, interrupted)) {
        if (session) {
            m_bus.call(QDBusMessage::createMethodCall(portalService, *session, sessionInterface,
                                                      QStringLiteral("Close")),
                       QDBus::Block, 2000);
        }
        if (!interrupted.load()) {
            m_consent.set(PortalConsent::State::refused);
        }
        return false;
    }
    m_session = *session;
    m_bus.connect(portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(onClosed()));
    m_consent.set(PortalConsent::State::allowed);
    return true;
}

std::optional<QString> PortalRemoteDesktop::createSession(const std::atomic<bool>& interrupted) {
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    const auto response = PortalRequest::call(m_bus, remoteDesktop, QStringLiteral("CreateSession"),
                                              {options}, portalAnswer, interrupted);
    if (!response || response->code != PortalRequest::success) {
        return std::nullopt;
    }
    const QString session = response->results.value(QStringLiteral("session_handle")).toString();
    return session.isEmpty() ? std::nullopt : std::optional(session);
}

bool PortalRemoteDesktop::selectKeyboard(const QString& session,
                                         const std::atomic<bool>& interrupted) {
    QVariantMap options{{QStringLiteral("types"), keyboardDevice}};
    if (portalVersion() >= 2) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        if (const QString token = readRestoreToken(); !token.isEmpty()) {
            options.insert(QStringLiteral("restore_token"), token);
        }
    }
    const auto response = PortalRequest::call(
        m_bus, remoteDesktop, QStringLiteral("SelectDevices"),
        {QVariant::fromValue(QDBusObjectPath(session)), options}, portalAnswer, interrupted);
    return response && response->code == PortalRequest::success;
}

bool PortalRemoteDesktop::start(const QString& session, const std::atomic<bool>& interrupted) {
    const auto response = PortalRequest::call(
        m_bus, remoteDesktop, QStringLiteral("Start"),
        {QVariant::fromValue(QDBusObjectPath(session)), QString(), QVariantMap()}, userAnswer,
        interrupted);
    if (!response || response->code != PortalRequest::success ||
        (response->results.value(QStringLiteral("devices")).toUInt() & keyboardDevice) == 0) {
        return false;
    }
    if (const QString token = response->results.value(QStringLiteral("restore_token")).toString();
        !token.isEmpty()) {
        keepRestoreToken(token);
    }
    return true;
}

bool PortalRemoteDesktop::notifyKeysym(quint32 keysym, bool pressed) {
    if (m_session.isEmpty()) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop,
                                                          QStringLiteral("NotifyKeyboardKeysym"));
    message.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(),
                          static_cast<int>(keysym), pressed ? 1u : 0u});
    return m_bus.call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void PortalRemoteDesktop::onClosed() {
    forgetSession();
    m_consent.set(PortalConsent::State::notAsked);
}

void PortalRemoteDesktop::forgetSession() {
    m_bus.disconnect(portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onClosed()));
    m_session.clear();
}

QString PortalRemoteDesktop::readRestoreToken() const {
    QFile file(m_restoreTokenFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The token lets the portal start the next run's session without asking: kept like the
// device tokens' fallback file, readable by the user alone.
void PortalRemoteDesktop::keepRestoreToken(const QString& token) const {
    QDir().mkpath(QFileInfo(m_restoreTokenFile).absolutePath());
    const int file = ::open(QFile::encodeName(m_restoreTokenFile).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    const QByteArray bytes = token.toUtf8();
    const bool written = ::write(file, bytes.constData(), bytes.size()) == bytes.size();
    ::close(file);
    if (!written) {
        QFile::remove(m_restoreTokenFile);
    }
}

}  // namespace kova
