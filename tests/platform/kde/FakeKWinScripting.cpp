#include "platform/kde/FakeKWinScripting.h"

namespace kova {

class FakeKWinScripting::Script final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")

  public:
    explicit Script(FakeKWinScripting& scripting) : m_scripting(scripting) {}

  public Q_SLOTS:
    Q_SCRIPTABLE void run() { ++m_scripting.runs; }

  private:
    FakeKWinScripting& m_scripting;
};

FakeKWinScripting::FakeKWinScripting(const QString& busAddress, const QString& connectionName)
    : m_connectionName(connectionName) {
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    m_thread.start();
    moveToThread(&m_thread);
    bus.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportScriptableSlots);
}

FakeKWinScripting::~FakeKWinScripting() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    delete m_script;
}

bool FakeKWinScripting::own() {
    return connection().registerService(QStringLiteral("org.kde.KWin"));
}

void FakeKWinScripting::disown() {
    connection().unregisterService(QStringLiteral("org.kde.KWin"));
}

QDBusConnection FakeKWinScripting::connection() const {
    return QDBusConnection(m_connectionName);
}

int FakeKWinScripting::loadScript(const QString&, const QString& pluginName) {
    ++loads;
    if (m_script != nullptr) {
        return -1;
    }
    m_pluginName = pluginName;
    m_script = new Script(*this);
    connection().registerObject(QStringLiteral("/Scripting/Script0"), m_script,
                                QDBusConnection::ExportScriptableSlots);
    return 0;
}

bool FakeKWinScripting::isScriptLoaded(const QString& pluginName) {
    return m_script != nullptr && pluginName == m_pluginName;
}

bool FakeKWinScripting::unloadScript(const QString& pluginName) {
    ++unloads;
    if (!isScriptLoaded(pluginName)) {
        return false;
    }
    connection().unregisterObject(QStringLiteral("/Scripting/Script0"));
    delete m_script;
    m_script = nullptr;
    return true;
}

}  // namespace kova

#include "FakeKWinScripting.moc"
