#pragma once

#include "hub/Client.h"
#include "protocol/HubMessage.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace kova {

class PairedDevices;
class ServiceAdvertiser;

// What the listener is built from; the application passes the real services, tests their own.
struct HubServices {
    PairedDevices* pairedDevices = nullptr;      // required
    ServiceAdvertiser* advertiser = nullptr;     // none: the service is not advertised
    std::function<bool()> mayPostKeyEvents;      // none: never trusted
    QString serviceName = QStringLiteral("Mac");  // the computer's name
    QHostAddress address = QHostAddress::Any;     // where to listen
    quint16 port = 0;                             // 0: a free port chosen by the system
};

// The companion's one network object: listens for phones, keeps one Client per connection,
// cuts the byte stream into frames, hands each message to the dispatch table and sends the
// replies, each sealed with its connection's key. Lives on the main thread; every observable
// property notifies on change.
class HubListener : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY pairingCodeChanged)
    Q_PROPERTY(QStringList connectedDeviceNames READ connectedDeviceNames NOTIFY
                   connectedDeviceNamesChanged)
    Q_PROPERTY(
        QStringList pairedDeviceNames READ pairedDeviceNames NOTIFY pairedDeviceNamesChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted WRITE setAccessibilityTrusted
                   NOTIFY accessibilityTrustedChanged)
    Q_PROPERTY(
        bool hasAuthorizedClient READ hasAuthorizedClient NOTIFY hasAuthorizedClientChanged)

public:
    static constexpr auto serviceType = "_kovahub._tcp";
    static constexpr qint64 maxReadSize = 65'536;

    explicit HubListener(HubServices services, QObject* parent = nullptr);
    ~HubListener() override;

    // Fresh pairing code, trust state, listening and advertising, paired names — in that order.
    void init();
    // Starts listening when there is no listener yet; a failure is not retried.
    void start();

    QString pairingCode() const { return m_pairingCode; }
    QStringList connectedDeviceNames() const { return m_connectedDeviceNames; }
    QStringList pairedDeviceNames() const { return m_pairedDeviceNames; }
    bool isRunning() const { return m_isRunning; }
    bool accessibilityTrusted() const { return m_accessibilityTrusted; }
    void setAccessibilityTrusted(bool trusted);
    bool hasAuthorizedClient() const { return m_hasAuthorizedClient; }

    // The port phones connect to; 0 while not listening.
    quint16 port() const;
    // Why listening failed, for the user; empty while it has not.
    QString listenError() const { return m_listenError; }

    // A fresh code; phones in the middle of pairing must use the new one.
    void regeneratePairingCode();
    // Forgets every paired phone and ends every connection.
    void forgetAllPairings();

Q_SIGNALS:
    void pairingCodeChanged();
    void connectedDeviceNamesChanged();
    void pairedDeviceNamesChanged();
    void isRunningChanged();
    void accessibilityTrustedChanged();
    void hasAuthorizedClientChanged();

private:
    using ClientPtr = std::shared_ptr<Client>;

    // Connections.
    void accept();
    void queueReceive(const ClientPtr& client);
    void receive(const ClientPtr& client);
    void runFrameLoop(const ClientPtr& client);
    bool keepDecodingAfterDroppedFrame(const Client& client) const;
    bool holdsWholeFrame(const QByteArray& buffer) const;
    void endOfStream(QTcpSocket* socket);
    void cancel(const ClientPtr& client);
    ClientPtr clientFor(QTcpSocket* socket) const;
    void send(const HubMessage& message, Client& client);
    void broadcast(const HubMessage& message);
    void updateConnectedNames();

    // Dispatch (HubDispatch.cpp).
    void handle(const HubMessage& message, Client& client);
    void handlePing(const HubMessage& message, Client& client);

    // Handshake and pairing (HubHandshake.cpp).
    void handleHello(const HubMessage& message, Client& client);
    void handleAuth(const HubMessage& message, Client& client);
    void handlePairSubmit(const HubMessage& message, Client& client);
    std::optional<QByteArray> storedToken(const std::optional<QString>& deviceID) const;
    void refreshPairedNames();

    void setPairingCode(const QString& code);
    void setConnectedDeviceNames(const QStringList& names);
    void setPairedDeviceNames(const QStringList& names);
    void setRunning(bool running);

    struct Route;
    static const Route* routeFor(HubMessageKind kind);

    HubServices m_services;
    QString m_pairingCode;
    QStringList m_connectedDeviceNames;
    QStringList m_pairedDeviceNames;
    bool m_isRunning = false;
    bool m_accessibilityTrusted = false;
    bool m_hasAuthorizedClient = false;
    QString m_listenError;
    QPointer<QTcpServer> m_listener;
    std::map<QTcpSocket*, ClientPtr> m_clients;
};

}  // namespace kova
