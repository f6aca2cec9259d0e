#pragma once

#include <atomic>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

namespace kova {

// KWin's scripting interface (org.kde.KWin /Scripting, and /Scripting/Script<id> with run())
// on a bus of the test's, counting what is asked of it. It answers on a thread of its own,
// so that a source on the test's main thread may wait for it. Owns org.kde.KWin while
// `own()` holds, as a KWin that starts and then ends.
class FakeKWinScripting final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

  public:
    FakeKWinScripting(const QString& busAddress, const QString& connectionName);
    ~FakeKWinScripting() override;

    bool own();
    void disown();
    // The connection it answers and owns the name on: calls sent on it come from "KWin".
    QDBusConnection connection() const;

    std::atomic<int> loads = 0;
    std::atomic<int> runs = 0;
    std::atomic<int> unloads = 0;

  public Q_SLOTS:
    Q_SCRIPTABLE int loadScript(const QString& filePath, const QString& pluginName);
    Q_SCRIPTABLE bool isScriptLoaded(const QString& pluginName);
    Q_SCRIPTABLE bool unloadScript(const QString& pluginName);

  private:
    class Script;

    QString m_connectionName;
    QThread m_thread;
    QString m_pluginName;  // of the one script it holds
    Script* m_script = nullptr;
};

}  // namespace kova
