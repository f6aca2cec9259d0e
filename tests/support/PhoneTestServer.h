#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

#include "protocol/HubMessage.h"
#include "protocol/SymmetricKey.h"

class QTcpSocket;

namespace kova {

// A scripted far end for phone-side tests: a TCP server on 127.0.0.1 that answers the
// handshake with the companion's key rules, pairs with one fixed code and answers "ping". It
// holds no pairing state beyond a token table and is no model of the real companion.
class PhoneTestServer {
  public:
    enum class Behaviour {
        companion,       // answers hello, auth, pairSubmit and ping
        silent,          // reads and records, never answers; the test sends with sendRaw
        closeOnMessage,  // closes the connection when any message arrives
    };

    static const QString code;  // the pairing code this server shows

    explicit PhoneTestServer(Behaviour behaviour = Behaviour::companion);
    ~PhoneTestServer();

    quint16 port() const;

    void knowPhone(const QString& deviceID, const QByteArray& token);
    std::optional<QByteArray> tokenOf(const QString& deviceID) const;
    // Kinds of the messages that opened and decoded, in the order they arrived.
    const QList<HubMessageKind>& received() const { return m_received; }

    // True once a phone is connected, waiting at most `timeout`.
    bool waitForPhone(std::chrono::milliseconds timeout);
    // To the latest phone, exactly these bytes.
    void sendRaw(QByteArrayView bytes);
    void closePhone();

  private:
    struct Peer {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        std::optional<SymmetricKey> key;
        QString deviceID;
        QByteArray nonce;
    };

    void accept();
    void readFrom(Peer& peer);
    void handle(Peer& peer, const HubMessage& message);
    void onHello(Peer& peer, const HubMessage& message);
    void onAuth(Peer& peer, const HubMessage& message);
    void onPairSubmit(Peer& peer, const HubMessage& message);
    static void reply(Peer& peer, const HubMessage& message);

    Behaviour m_behaviour;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Peer>> m_peers;
    QHash<QString, QByteArray> m_tokens;
    QList<HubMessageKind> m_received;
};

}  // namespace kova
