/*
 * Drives one remote desktop session over D-Bus with blocking calls. Starting it stores the
 * session's object path, which the later calls on the session are addressed to, so it has to come
 * before posting or tapping. Session methods go through one helper that turns an error reply into
 * false plus a message; a later success does not clear that message.
 */
#include "gnome/MutterKeyboardSession.h"

#include <xkbcommon/xkbcommon.h>

#include <QDBusMessage>
#include <QDBusReply>

namespace kova {
namespace {

const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString managerPath = QStringLiteral("/org/gnome/Mutter/RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

}  // namespace

MutterKeyboardSession::MutterKeyboardSession(const QDBusConnection& bus) : m_bus(bus) {}

MutterKeyboardSession::~MutterKeyboardSession() {
    // An empty path means no session was created, so there is nothing to stop.
    if (!m_path.isEmpty()) {
        call(QStringLiteral("Stop"), {});
    }
}

bool MutterKeyboardSession::start() {
    const QDBusReply<QDBusObjectPath> created = m_bus.call(QDBusMessage::createMethodCall(
        service, managerPath, service, QStringLiteral("CreateSession")));
    if (!created.isValid()) {
        m_error = created.error().message();
        return false;
    }
    // Kept before Start is called, so that the destructor still sends Stop when Start fails.
    m_path = created.value().path();
    return call(QStringLiteral("Start"), {});
}

bool MutterKeyboardSession::post(quint32 keysym, bool pressed) {
    return call(QStringLiteral("NotifyKeyboardKeysym"), {keysym, pressed});
}

bool MutterKeyboardSession::tap(const QStringList& chord) {
    // Names are all resolved before the first press, so an unknown one fails with no key held
    // down.
    QList<quint32> keysyms;
    for (const QString& name : chord) {
        const quint32 keysym = keysymNamed(name);
        if (keysym == 0) {
            m_error = QStringLiteral("no keysym is named %1").arg(name);
            return false;
        }
        keysyms.append(keysym);
    }
    for (const quint32 keysym : keysyms) {
        if (!post(keysym, true)) {
            return false;
        }
    }
    // For "Alt_L", "s" the events are Alt_L down, s down, s up, Alt_L up.
    for (auto keysym = keysyms.crbegin(); keysym != keysyms.crend(); ++keysym) {
        if (!post(*keysym, false)) {
            return false;
        }
    }
    return true;
}

bool MutterKeyboardSession::isOpen() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, m_path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("SessionId");
    // The property's value is ignored: a normal reply is enough. With no path, nothing is sent.
    return !m_path.isEmpty() && m_bus.call(get).type() == QDBusMessage::ReplyMessage;
}

bool MutterKeyboardSession::call(const QString& method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, m_path, sessionInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = QStringLiteral("%1: %2").arg(method, reply.errorMessage());
        return false;
    }
    return true;
}

quint32 keysymNamed(const QString& name) {
    // Without flags the lookup is case-sensitive: "Tab" is found, "tab" is not.
    return xkb_keysym_from_name(name.toUtf8().constData(), XKB_KEYSYM_NO_FLAGS);
}

}  // namespace kova
