#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include "platform/portal/DesktopColourScheme.h"

namespace kova {

// The desktop portal's Settings interface as far as the colour scheme goes, served on a test's
// private bus: version 2 (ReadOne and Read), version 1 (Read alone) or one that never answers.
class FakeSettingsPortal : public QDBusVirtualObject {
  public:
    enum class Kind { current, beforeReadOne, silent };

    FakeSettingsPortal(QDBusConnection bus, Kind kind, uint scheme)
        : m_bus(std::move(bus)), m_kind(kind), m_scheme(scheme) {}

    bool publish() {
        return m_bus.registerVirtualObject(path(), this) &&
               m_bus.registerService(QString::fromLatin1(DesktopColourScheme::portalService));
    }

    // Changes the setting and says so, as the portal does.
    void change(uint scheme, const char* group = DesktopColourScheme::appearanceNamespace,
                const char* key = DesktopColourScheme::colourSchemeKey) {
        m_scheme = scheme;
        QDBusMessage signal =
            QDBusMessage::createSignal(path(), interface(), QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(group) << QString::fromLatin1(key)
               << QVariant::fromValue(QDBusVariant(scheme));
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != interface() || m_kind == Kind::silent) {
            return m_kind == Kind::silent;
        }
        const bool readOne = message.member() == u"ReadOne";
        if (readOne && m_kind == Kind::beforeReadOne) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such method")));
            return true;
        }
        const QVariant value = QVariant::fromValue(QDBusVariant(m_scheme));
        // Read wraps the value in a second variant.
        connection.send(
            message.createReply(readOne ? value : QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

  private:
    static QString path() { return QString::fromLatin1(DesktopColourScheme::portalPath); }
    static QString interface() {
        return QString::fromLatin1(DesktopColourScheme::settingsInterface);
    }

    QDBusConnection m_bus;
    Kind m_kind;
    uint m_scheme;
};

}  // namespace kova
