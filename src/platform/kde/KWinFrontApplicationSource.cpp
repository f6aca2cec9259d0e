#include "platform/kde/KWinFrontApplicationSource.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/kde/KWinActivationReceiver.h"
#include "platform/kde/KWinActivationScript.h"

namespace kova {

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
const QString scriptFileName = QStringLiteral("front-application.js");
// Each call open() makes; KWin answers them at once unless it hangs.
constexpr int openCallTimeoutMs = 2000;
// Unloading at the end may delay the companion's exit by this much at most.
constexpr int unloadTimeoutMs = 1000;

QString scriptFolderTemplate() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base =
        !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    return base + QStringLiteral("/kovahub-kwin-XXXXXX");
}

// Sources are made on the main thread only.
int nextInstanceNumber() {
    static int count = 0;
    return ++count;
}

QDBusMessage scriptingCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface, method);
    call.setArguments(arguments);
    return call;
}

// A loaded script's object is /Scripting/Script<id> in KWin 6, /<id> in KWin 5.
QDBusMessage runCall(int scriptId, bool kwin6Path) {
    const QString path = kwin6Path ? QStringLiteral("/Scripting/Script%1").arg(scriptId)
                                   : QStringLiteral("/%1").arg(scriptId);
    return QDBusMessage::createMethodCall(kwinService, path, scriptInterface,
                                          QStringLiteral("run"));
}

// loadScript answers the script's id, or -1 (a plugin of that name is loaded already).
std::optional<int> scriptIdIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    const int id = reply.arguments().constFirst().toInt(&isNumber);
    return isNumber && id >= 0 ? std::optional(id) : std::nullopt;
}

}  // namespace

std::unique_ptr<KWinFrontApplicationSource> KWinFrontApplicationSource::open(
    const QDBusConnection& bus) {
    // Nothing is made (no folder, no object) where KWin is not there at all, as on GNOME.
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kwinService).value()) {
        return nullptr;
    }
    std::unique_ptr<KWinFrontApplicationSource> source(new KWinFrontApplicationSource(bus));
    // Asked after the watcher is in place, so that no change of owner goes unseen.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(kwinService);
    if (!owner.isValid() || owner.value().isEmpty()) {
        return nullptr;
    }
    source->m_kwinOwner = owner.value();
    source->m_receiver->setKWinOwner(source->m_kwinOwner);
    if (!source->writeScript() ||
        !source->m_bus.registerObject(source->m_objectPath, source->m_receiver,
                                      QDBusConnection::ExportScriptableSlots) ||
        !source->loadScriptNow()) {
        return nullptr;
    }
    return source;
}

KWinFrontApplicationSource::KWinFrontApplicationSource(const QDBusConnection& bus)
    : m_bus(bus), m_scriptFolder(scriptFolderTemplate()) {
    const int instance = nextInstanceNumber();
    m_objectPath = QStringLiteral("/org/kovahub/KWinFrontApplication/%1").arg(instance);
    m_pluginName = QStringLiteral("kovahub-front-application-%1-%2").arg(getpid()).arg(instance);
    m_receiver = new KWinActivationReceiver(this);
    connect(m_receiver, &KWinActivationReceiver::reported, this,
            &KWinFrontApplicationSource::report);
    m_kwinWatcher =
        new QDBusServiceWatcher(kwinService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_kwinWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                kwinOwnerChanged(newOwner);
            });
}

KWinFrontApplicationSource::~KWinFrontApplicationSource() {
    // Blocking, without an event loop: nothing else runs in between, and the call is out
    // before the companion exits.
    if (m_loadRequested && !m_kwinOwner.isEmpty()) {
        m_bus.call(scriptingCall(QStringLiteral("unloadScript"), {m_pluginName}), QDBus::Block,
                   unloadTimeoutMs);
    }
    m_bus.unregisterObject(m_objectPath);
}

std::optional<QString> KWinFrontApplicationSource::windowClassFor(const QString& desktopFileName,
                                                                  const QString& resourceClass) {
    QString name = desktopFileName;
    if (name.endsWith(QStringLiteral(".desktop"))) {
        name.chop(qsizetype(sizeof(".desktop") - 1));
    }
    if (!name.isEmpty()) {
        return name;
    }
    if (!resourceClass.isEmpty()) {
        return resourceClass;
    }
    return std::nullopt;
}

QString KWinFrontApplicationSource::scriptPath() const {
    return m_scriptFolder.filePath(scriptFileName);
}

bool KWinFrontApplicationSource::writeScript() {
    if (!m_scriptFolder.isValid()) {
        return false;
    }
    const QByteArray script =
        kwinActivationScript(
            {
                .service = m_bus.baseService(),
                .path = m_objectPath,
                .interface = QString::fromLatin1(KWinActivationReceiver::interfaceName),
                .method = QString::fromLatin1(KWinActivationReceiver::methodName),
            })
            .toUtf8();
    QFile file(scriptPath());
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(script) == script.size() && file.flush();
}

bool KWinFrontApplicationSource::loadScriptNow() {
    m_loadRequested = true;
    const QDBusMessage loaded =
        m_bus.call(scriptingCall(QStringLiteral("loadScript"), {scriptPath(), m_pluginName}),
                   QDBus::Block, openCallTimeoutMs);
    const auto scriptId = scriptIdIn(loaded);
    if (!scriptId) {
        return false;
    }
    for (const bool kwin6Path : {true, false}) {
        const QDBusMessage ran =
            m_bus.call(runCall(*scriptId, kwin6Path), QDBus::Block, openCallTimeoutMs);
        if (ran.type() == QDBusMessage::ReplyMessage) {
            return true;
        }
    }
    return false;
}

void KWinFrontApplicationSource::loadScriptLater() {
    m_loadRequested = true;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(scriptingCall(QStringLiteral("loadScript"), {scriptPath(), m_pluginName})),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (const auto scriptId = scriptIdIn(finished->reply())) {
                    runScriptLater(*scriptId, true);
                }
            });
}

void KWinFrontApplicationSource::runScriptLater(int scriptId, bool kwin6Path) {
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(runCall(scriptId, kwin6Path)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, scriptId, kwin6Path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError() && kwin6Path) {
                    runScriptLater(scriptId, false);
                }
            });
}

void KWinFrontApplicationSource::kwinOwnerChanged(const QString& owner) {
    m_kwinOwner = owner;
    m_receiver->setKWinOwner(owner);
    // A new KWin knows nothing of the script the former one ran.
    if (!owner.isEmpty()) {
        loadScriptLater();
    }
}

void KWinFrontApplicationSource::report(const QString& desktopFileName,
                                        const QString& resourceClass) {
    if (const auto windowClass = windowClassFor(desktopFileName, resourceClass)) {
        Q_EMIT activated(m_applications.bundleIdFor(*windowClass));
    }
}

}  // namespace kova
