#include "platform/gnome/GnomeShellFrontApplicationSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace kova {

namespace {

using namespace Qt::StringLiterals;

const QString shellService = u"org.gnome.Shell"_s;
const QString objectPath = u"/io/kovahub/FrontApplication"_s;
const QString interfaceName = u"io.kovahub.FrontApplication"_s;
// The shell answers at once when it runs; a shell that hangs must not hold up the start.
constexpr int openTimeoutMs = 1000;
constexpr int askTimeoutMs = 5000;

QDBusMessage getFocusedCall() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(shellService, objectPath, interfaceName, u"GetFocused"_s);
    // Nothing is started on demand: a shell is there, or there is none.
    call.setAutoStartService(false);
    return call;
}

}  // namespace

std::unique_ptr<GnomeShellFrontApplicationSource> GnomeShellFrontApplicationSource::open(
    const QDBusConnection& bus) {
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(shellService).value()) {
        return nullptr;
    }
    const QDBusMessage answer = bus.call(getFocusedCall(), QDBus::Block, openTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        return nullptr;
    }
    std::unique_ptr<GnomeShellFrontApplicationSource> source(
        new GnomeShellFrontApplicationSource(bus));
    // Answered again from the event loop, once the caller listens.
    source->askForFocused();
    return source;
}

GnomeShellFrontApplicationSource::GnomeShellFrontApplicationSource(const QDBusConnection& bus)
    : m_bus(bus) {
    // QtDBus delivers a signal only when its sender owns the service now.
    m_bus.connect(shellService, objectPath, interfaceName, u"FocusChanged"_s, this,
                  SLOT(focusChanged(QString, QString)));
    m_shellWatcher = new QDBusServiceWatcher(shellService, m_bus,
                                             QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_shellWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty()) {
                    askForFocused();
                }
            });
}

GnomeShellFrontApplicationSource::~GnomeShellFrontApplicationSource() {
    m_bus.disconnect(shellService, objectPath, interfaceName, u"FocusChanged"_s, this,
                     SLOT(focusChanged(QString, QString)));
}

void GnomeShellFrontApplicationSource::focusChanged(const QString& appId, const QString& wmClass) {
    if (!appId.isEmpty()) {
        // The shell matched the window to an installed desktop file already.
        Q_EMIT activated(appId);
    } else if (!wmClass.isEmpty()) {
        Q_EMIT activated(m_applications.bundleIdFor(wmClass));
    }
}

void GnomeShellFrontApplicationSource::askForFocused() {
    auto* answer =
        new QDBusPendingCallWatcher(m_bus.asyncCall(getFocusedCall(), askTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            &GnomeShellFrontApplicationSource::focusedAnswered);
}

void GnomeShellFrontApplicationSource::focusedAnswered(QDBusPendingCallWatcher* answer) {
    answer->deleteLater();
    const QDBusPendingReply<QString, QString> focused = *answer;
    if (focused.isValid()) {
        focusChanged(focused.argumentAt<0>(), focused.argumentAt<1>());
    }
}

}  // namespace kova
