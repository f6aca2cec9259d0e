#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "hub/Client.h"
#include "hub/ConnectionLimits.h"
#include "hub/DeckSync.h"
#include "hub/ForgetOutcome.h"
#include "hub/HubConnections.h"
#include "hub/HubServices.h"

class QTcpServer;
class QTcpSocket;

namespace kova {

class ActionHandler;
class CatalogRequestHandler;
class FileTransferHandler;
class HandshakeHandler;
class ScriptRequestHandler;
class ScriptScheduler;
class SettingsSyncHandler;

// The companion's one network object: listens for phones, keeps one Client per connection,
// cuts the byte stream into frames, hands each message to the dispatch table and sends the
// replies, each sealed with its connection's key. Lives on the main thread; every observable
// property notifies on change.
class HubListener : public DeckSync, private HandshakeConnections {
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

    // Fresh pairing code, trust state, the script scheduler with its result reports, listening
    // and advertising, paired names, the front-application reports — in that order.
    void init();
    // Starts listening when there is no listener yet; a failure is not retried.
    void start();

    QString pairingCode() const;
    QStringList connectedDeviceNames() const { return m_connectedDeviceNames; }
    QStringList pairedDeviceNames() const;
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
    // Forgets every paired phone and ends every connection. Their old tokens never
    // authenticate again.
    ForgetOutcome forgetAllPairings();

    // A phone that typed the right code waits for the user's consent; one at a time.
    bool hasPendingPairing() const;
    // The waiting phone's name as it gave it ("iPhone" when it gave none); empty when none.
    QString pendingPairingName() const;
    // The user's answer to the waiting pairing; nothing happens when none waits.
    void answerPendingPairing(bool allow);

    // The scheduler of script buttons, made by init(); none before, or without settings.
    ScriptScheduler* scheduler() const;

    // The phone's deck configuration as last received from a phone or pushed by the editor;
    // nothing until then, and never stored.
    const std::optional<ProfileDocument>& latestProfileDoc() const override;
    const std::optional<AppearanceSettings>& latestAppearance() const override;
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

    // HubConnections and HandshakeConnections.
    void send(const HubMessage& message, Client& client) override;
    bool sendFrame(const HubMessage& message, Client& client) override;
    void broadcast(const HubMessage& message) override;
    std::weak_ptr<Client> handleOf(const Client& client) const override;
    void authorize(Client& client) override;
    void publishConnections() override;
    void startDeadline(Client& client, std::chrono::milliseconds duration) override;
    std::set<QString> authorizedDeviceIDs() const override;
    void endAll() override;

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

    // Limits on strangers (HubConnectionLimits.cpp).
    bool makeRoomFor(const QHostAddress& address);
    ClientPtr strangerToClose(const QHostAddress& address) const;
    int unauthenticatedConnections(const QHostAddress* from) const;

    // Dispatch (HubDispatch.cpp): each route row names a handler and its method.
    struct Route;
    static const Route* routeFor(HubMessageKind kind);
    template <auto handler, auto method>
    static void callHandler(HubListener& listener, const HubMessage& message, Client& client);
    void handle(const HubMessage& message, Client& client);
    void handlePing(const HubMessage& message, Client& client);

    void refreshAccessibilityTrust();
    void forwardHandlerSignals();
    template <typename T>
    void assign(T& property, const T& value, void (HubListener::*changed)());
    void setConnectedDeviceNames(const QStringList& names);
    void setRunning(bool running);

    HubServices m_services;
    // Today's implementations, for the services the application did not hand in.
    std::unique_ptr<EventSink> m_ownEvents;
    std::unique_ptr<ScriptLauncher> m_ownScriptLauncher;
    // The handlers; the route table points at them.
    std::unique_ptr<HandshakeHandler> m_handshake;
    std::unique_ptr<ScriptRequestHandler> m_scripts;
    std::unique_ptr<SettingsSyncHandler> m_settingsSync;
    std::unique_ptr<ActionHandler> m_actions;
    std::unique_ptr<CatalogRequestHandler> m_catalogs;
    std::unique_ptr<FileTransferHandler> m_fileTransfers;

    QStringList m_connectedDeviceNames;
    bool m_isRunning = false;
    bool m_accessibilityTrusted = false;
    bool m_hasAuthorizedClient = false;
    QString m_listenError;
    QPointer<QTcpServer> m_listener;
    std::map<QTcpSocket*, ClientPtr> m_clients;
    quint64 m_arrivals = 0;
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
