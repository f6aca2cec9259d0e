#include "platform/portal/DesktopColourScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaType>
#include <QtGlobal>

namespace kova {

namespace {

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

// Read wraps the value in one more variant than ReadOne; SettingChanged in one.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

}  // namespace

DesktopColourScheme::DesktopColourScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        m_settled = true;
        return;
    }
    // QtDBus looks the slot's argument types up by name, and Qt 6 knows a type by name only once
    // it is registered: without this, connect() fails (silently) whenever nothing in the process
    // has used QDBusVariant yet, and no change is ever heard.
    qRegisterMetaType<QDBusVariant>();
    // connect() returns once the match rule is queued and the portal's owner known, and the rule
    // goes out before the question on the same connection: no change after the answer is missed.
    if (!m_bus.connect(latin(portalService), latin(portalPath), latin(settingsInterface),
                       QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QString, QString, QDBusVariant)))) {
        qWarning("DesktopColourScheme: cannot follow the portal's SettingChanged signal");
    }
    ask(QStringLiteral("ReadOne"));
}

ColourScheme DesktopColourScheme::fromValue(const QVariant& value) {
    bool isNumber = false;
    const uint number = unwrapped(value).toUInt(&isNumber);
    if (!isNumber || number > static_cast<uint>(ColourScheme::preferLight)) {
        return ColourScheme::noPreference;
    }
    return static_cast<ColourScheme>(number);
}

void DesktopColourScheme::ask(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(latin(portalService), latin(portalPath),
                                                       latin(settingsInterface), method);
    call << latin(appearanceNamespace) << latin(colourSchemeKey);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (reply.isError() && method == u"ReadOne" &&
                    reply.error().type() == QDBusError::UnknownMethod) {
                    ask(QStringLiteral("Read"));  // a portal before version 2
                    return;
                }
                answered(reply.isError() ? QVariant() : reply.argumentAt(0));
            });
}

void DesktopColourScheme::answered(const QVariant& value) {
    // A SettingChanged that came first is newer than the answer.
    if (m_settled) {
        return;
    }
    m_settled = true;
    m_scheme = fromValue(value);
    Q_EMIT changed(m_scheme);
}

void DesktopColourScheme::settingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    if (group != latin(appearanceNamespace) || key != latin(colourSchemeKey)) {
        return;
    }
    m_settled = true;
    const ColourScheme scheme = fromValue(value.variant());
    if (scheme != m_scheme) {
        m_scheme = scheme;
        Q_EMIT changed(m_scheme);
    }
}

}  // namespace kova
