#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "actions/ExecutionResult.h"
#include "hub/Client.h"
#include "hub/ConnectionLimits.h"
#include "hub/DeckSync.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"
#include "protocol/HubMessage.h"
#include "scripts/ScriptRunner.h"

class QSettings;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace kova {

class AccessibilityTrust;
class FrontApplicationSource;
struct FileTransfer;
class ActionExecutor;
class PairedDevices;
class ScriptScheduler;
class ServiceAdvertiser;

// What the listener is built from; the application passes the real services, tests their own.
struct HubServices {
    PairedDevices* pairedDevices = nullptr;       // required
    ServiceAdvertiser* advertiser = nullptr;      // none: the service is not advertised
    ActionExecutor* executor = nullptr;           // none: desktop actions are not carried out
    AccessibilityTrust* trust = nullptr;          // none: never trusted
    QString serviceName = QStringLiteral("Mac");  // the computer's name
    QHostAddress address = QHostAddress::Any;     // where to listen
    quint16 port = 0;                             // 0: a free port chosen by the system
    // How long a new phone's pairing waits for the user's answer before it is refused.
    std::chrono::milliseconds consentTimeout = std::chrono::seconds(60);
    // How long a new connection may go without "hello", and then without authenticating,
    // before it is closed (ConnectionLimits); shorter in tests.
    std::chrono::milliseconds helloTimeout = ConnectionLimits::helloTimeout;
    std::chrono::milliseconds authenticationTimeout = ConnectionLimits::authenticationTimeout;
    // For this long after init() a correct code pairs without asking (for a machine with
    // nobody at it); zero: always ask.
    std::chrono::milliseconds pairingWindow{0};
    // The companion's settings, where the scheduled scripts and their history are kept; none:
    // nothing is scheduled.
    QSettings* settings = nullptr;
    // Time limit and grace period of every script run.
    ScriptRunner::Limits scriptLimits;
    // Tells which application is frontmost; none: the phones are never told.
    FrontApplicationSource* frontApplications = nullptr;
};

// The companion's one network object: listens for phones, keeps one Client per connection,
// cuts the byte stream into frames, hands each message to the dispatch table and sends the
// replies, each sealed with its connection's key. Lives on the main thread; every observable
// property notifies on change.
class HubListener : public DeckSync {
    Q_OBJECT
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY pairingCodeChanged)
    Q_PROPERTY(QStringList connectedDeviceNames READ connectedDeviceNames NOTIFY
                   connectedDeviceNamesChanged)
    Q_PROPERTY(QStringList pairedDeviceNames READ pairedDeviceNames NOTIFY pairedDeviceNamesChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted WRITE setAccessibilityTrusted
                   NOTIFY accessibilityTrustedChanged)
    Q_PROPERTY(bool hasAuthorizedClient READ hasAuthorizedClient NOTIFY hasAuthorizedClientChanged)
    Q_PROPERTY(bool hasPendingPairing READ hasPendingPairing NOTIFY pendingPairingChanged)
    Q_PROPERTY(QString pendingPairingName READ pendingPairingName NOTIFY pendingPairingChanged)
    Q_PROPERTY(std::optional<kova::ProfileDocument> latestProfileDoc READ latestProfileDoc NOTIFY
                   latestProfileDocChanged)
    Q_PROPERTY(std::optional<kova::AppearanceSettings> latestAppearance READ latestAppearance NOTIFY
                   latestAppearanceChanged)

  public:
    static constexpr auto serviceType = "_kovahub._tcp";
    static constexpr qint64 maxReadSize = 65'536;
    // The largest payload a connection that is not authorized may announce. Everything a phone
    // sends before it is authorized (hello, auth, pairSubmit, ping) is well under a kilobyte;
    // without this cap every idle stranger on the network could make the companion hold a
    // 2,000,000-byte frame. A larger announcement ends the connection at once, like one above
    // the frame limit.
    static constexpr qint64 unauthorizedPayloadLimit = 16'384;
    // Connections that have not authenticated yet, kept at most (see ConnectionLimits).
    static constexpr int maxUnauthenticatedConnections = ConnectionLimits::unauthenticatedInAll;
    static constexpr int maxUnauthenticatedPerAddress = ConnectionLimits::unauthenticatedPerAddress;
    // Connections the system holds for the listener until it accepts them (Qt's default: 50).
    static constexpr int listenBacklog = 256;
    // A failed accept (no descriptor left) pauses the listener; it tries again after this.
    static constexpr std::chrono::milliseconds acceptRetryDelay{100};

    explicit HubListener(HubServices services, QObject* parent = nullptr);
    ~HubListener() override;

    // Fresh pairing code, trust state, the script scheduler, listening and advertising, paired
    // names, the front-application reports, the scheduler's result callback — in that order.
    void init();
    // Starts listening when there is no listener yet; a failure is not retried.
    void start();

    QString pairingCode() const { return m_pairingCode; }
    QStringList connectedDeviceNames() const { return m_connectedDeviceNames; }
    QStringList pairedDeviceNames() const { return m_pairedDeviceNames; }
    bool isRunning() const { return m_isRunning; }
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }
    void setAccessibilityTrusted(bool trusted);
    bool hasAuthorizedClient() const override { return m_hasAuthorizedClient; }

    // The port phones connect to; 0 while not listening.
    quint16 port() const;
    // Why listening failed, for the user; empty while it has not.
    QString listenError() const { return m_listenError; }

    // A fresh code; phones in the middle of pairing must use the new one.
    void regeneratePairingCode();
    // What forgetting all pairings came to. When the token table could not be wiped (the
    // store refused, or reading it back did not show an empty table) the names stay, and
    // `problem` says why in one line for the user; the connections still end, and the phones
    // that were to be forgotten are refused until the companion quits, whatever the store
    // still holds.
    struct ForgetOutcome {
        bool forgotten = false;
        QString problem;
    };
    // Forgets every paired phone and ends every connection. Their old tokens never
    // authenticate again.
    ForgetOutcome forgetAllPairings();

    // A phone that typed the right code waits for the user's consent; one at a time.
    bool hasPendingPairing() const { return m_pendingPairing.has_value(); }
    // The waiting phone's name as it gave it ("iPhone" when it gave none); empty when none.
    QString pendingPairingName() const;
    // The user's answer to the waiting pairing; nothing happens when none waits.
    void answerPendingPairing(bool allow);

    // One line in the event log (see EventLog).
    static void appendLog(const QString& text);

    // The scheduler of script buttons, made by init(); none before, or without settings.
    ScriptScheduler* scheduler() const { return m_scheduler.get(); }

    // The phone's deck configuration as last received from a phone or pushed by the editor;
    // nothing until then, and never stored.
    const std::optional<ProfileDocument>& latestProfileDoc() const override {
        return m_latestProfileDoc;
    }
    const std::optional<AppearanceSettings>& latestAppearance() const override {
        return m_latestAppearance;
    }
    // Asks every authorized phone for its settings; the answers arrive as they come.
    void requestSettings() override;
    // Adopts an edited document, brings the schedules in line with it, and sends it to every
    // authorized phone.
    void pushProfiles(const ProfileDocument& document) override;
    // Adopts an edited appearance and sends it to every authorized phone.
    void pushAppearance(const AppearanceSettings& appearance) override;

  Q_SIGNALS:
    void pairingCodeChanged();
    void connectedDeviceNamesChanged();
    void pairedDeviceNamesChanged();
    void isRunningChanged();
    void accessibilityTrustedChanged();
    void pendingPairingChanged();
    // A correct code was refused because another phone's pairing was already waiting.
    void pairingRefusedWhileAnotherWaits(const QString& name);

  private:
    using ClientPtr = std::shared_ptr<Client>;

    // Connections.
    void accept();
    void acceptFailed();
    void queueReceive(const ClientPtr& client);
    void receive(const ClientPtr& client);
    void runFrameLoop(const ClientPtr& client);
    bool keepDecodingAfterDroppedFrame(const Client& client) const;
    bool holdsWholeFrame(const QByteArray& buffer) const;
    bool announcesMoreThanAStrangerMaySend(const Client& client) const;
    void endOfStream(QTcpSocket* socket);
    void cancel(const ClientPtr& client);
    ClientPtr clientFor(QTcpSocket* socket) const;
    void send(const HubMessage& message, Client& client);
    // The same, telling whether the message could be encoded (and so was sent).
    bool sendFrame(const HubMessage& message, Client& client);
    void broadcast(const HubMessage& message);
    void updateConnectedNames();

    // Limits on strangers (HubConnectionLimits.cpp).
    bool makeRoomFor(const QHostAddress& address);
    ClientPtr strangerToClose(const QHostAddress& address) const;
    int unauthenticatedConnections(const QHostAddress* from) const;
    bool awaitsConsent(const ClientPtr& client) const;
    void startDeadline(const ClientPtr& client, std::chrono::milliseconds duration);
    void authorize(Client& client);

    // Dispatch (HubDispatch.cpp).
    void handle(const HubMessage& message, Client& client);
    void handlePing(const HubMessage& message, Client& client);

    // Desktop actions (HubActions.cpp).
    void handleExecute(const HubMessage& message, Client& client);
    void handleTypeText(const HubMessage& message, Client& client);
    // Answers the requester with a "result" and logs `event` with the outcome, on the main
    // thread as a new task, when the action is done.
    std::function<void(const ExecutionResult&)> answerAndLog(Client& client, const QString& event);
    void refreshAccessibilityTrust();

    // Settings sync and front-application reports (HubSettingsSync.cpp).
    void handleSettingsDoc(const HubMessage& message, Client& client);
    void adoptProfiles(const ProfileDocument& document);
    void adoptAppearance(const AppearanceSettings& appearance);
    void watchFrontApplication();
    void reportFrontApplication(const QString& bundleId);

    // Scripts (HubScripts.cpp).
    void startScheduler();
    void reportScheduledResults();
    void runScript(const DeckButton& button, Client& client);
    void handleSetSchedule(const HubMessage& message, Client& client);

    // Catalog requests (HubCatalogRequests.cpp). Icons are drawn this many pixels square.
    static constexpr double iconSize = 128;
    void handleRequestApps(const HubMessage& message, Client& client);
    void handleRequestIcon(const HubMessage& message, Client& client);
    void handleRequestFileList(const HubMessage& message, Client& client);

    // File transfer (HubFileTransfer.cpp).
    void handleRequestFile(const HubMessage& message, Client& client);
    void startFileTransfer(const QString& path, Client& client);
    void readNextChunk(const std::shared_ptr<FileTransfer>& transfer);
    void sendChunk(const std::shared_ptr<FileTransfer>& transfer, const QByteArray& chunk);

    // Handshake and pairing (HubHandshake.cpp).
    void handleHello(const HubMessage& message, Client& client);
    void handleAuth(const HubMessage& message, Client& client);
    void handlePairSubmit(const HubMessage& message, Client& client);
    std::optional<QByteArray> storedToken(const std::optional<QString>& deviceID) const;
    void completePairing(const QString& deviceID, const std::optional<QString>& deviceName,
                         Client& client);
    QString wipeTokens();
    std::set<QString> knownDeviceIDs() const;
    void dropForgotten(QMap<QString, QString>& table) const;

    // Consent (HubPairingConsent.cpp).
    struct PendingPairing {
        QString deviceID;
        std::optional<QString> deviceName;
        std::weak_ptr<Client> client;
    };
    bool insidePairingWindow() const;
    void askForConsent(const HubMessage& message, Client& client);
    void refreshPairedNames();

    template <typename T>
    void assign(T& property, const T& value, void (HubListener::*changed)());
    void setPairingCode(const QString& code);
    void setConnectedDeviceNames(const QStringList& names);
    void setPairedDeviceNames(const QStringList& names);
    void setRunning(bool running);

    struct Route;
    static const Route* routeFor(HubMessageKind kind);

    HubServices m_services;
    std::unique_ptr<ScriptScheduler> m_scheduler;
    QString m_pairingCode;
    QStringList m_connectedDeviceNames;
    QStringList m_pairedDeviceNames;
    bool m_isRunning = false;
    bool m_accessibilityTrusted = false;
    bool m_hasAuthorizedClient = false;
    QString m_listenError;
    std::optional<ProfileDocument> m_latestProfileDoc;
    std::optional<AppearanceSettings> m_latestAppearance;
    std::optional<QString> m_lastFrontAppBundleId;
    std::optional<PendingPairing> m_pendingPairing;
    QTimer* m_consentTimer = nullptr;
    QDeadlineTimer m_pairingWindowEnd;
    QPointer<QTcpServer> m_listener;
    std::map<QTcpSocket*, ClientPtr> m_clients;
    quint64 m_arrivals = 0;
    // Phones forgotten during this run: refused whatever the token store still says, until
    // they pair again.
    std::set<QString> m_forgottenDeviceIDs;
};

// Observers hear of a property only when its value really changes.
template <typename T>
void HubListener::assign(T& property, const T& value, void (HubListener::*changed)()) {
    if (property != value) {
        property = value;
        Q_EMIT(this->*changed)();
    }
}

}  // namespace kova
