#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace kova {

// One companion per user, whatever the display: the headless user service and the tray
// application exclude each other too, or every scheduled script would run twice. The lock is
// a file in the user's runtime folder, taken over when the companion that held it is gone;
// beside it a local socket, on which a later start asks the running companion to show its
// panel or its editor and hears whether it runs headless.
class InstanceLock : public QObject {
    Q_OBJECT

  public:
    enum class Role { headless, desktop };

    // What a later start sends, one line each; the answer is one line "ROLE PID" with ROLE
    // "headless" or "desktop".
    static constexpr auto showPanelRequest = "panel";
    static constexpr auto showEditorRequest = "editor";
    static constexpr auto lockFileName = "kovahub-companion.lock";
    static constexpr auto socketFileName = "kovahub-companion.socket";

    // $XDG_RUNTIME_DIR, or Qt's runtime location when it is unset.
    static QString defaultFolder();

    InstanceLock(QString folder, Role role, QObject* parent = nullptr);
    ~InstanceLock() override;

    enum class Claim {
        taken,          // this process is the companion
        heldByAnother,  // a companion of this user runs
        failed,         // the lock cannot be made (see problem())
    };
    // Takes the lock, or takes over a stale one, and opens the socket. Call it before any
    // service is opened: a second start must not listen or advertise.
    Claim claim();
    // Why the lock or the socket could not be made, for the user; empty when nothing failed.
    QString problem() const { return m_problem; }
    // The process that holds the lock, as the lock file names it; 0 when it cannot be read.
    qint64 holderPid() const;
    QString socketPath() const;

    // Answers later starts from now on, also those that asked while the companion was still
    // starting. Desktop requests arrive as the signals below.
    void serve();

  Q_SIGNALS:
    void panelRequested();
    void editorRequested();

  private:
    void listen();
    void acceptPending();
    void answer(QLocalSocket* socket);

    QString m_folder;
    Role m_role;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_problem;
};

}  // namespace kova
