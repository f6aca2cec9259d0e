#include "PhoneTestServer.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "model/Json.h"
#include "protocol/HubAuth.h"
#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"
#include "protocol/HubProtocolError.h"

namespace kova {

const QString PhoneTestServer::code = QStringLiteral("123456");

PhoneTestServer::PhoneTestServer(Behaviour behaviour) : m_behaviour(behaviour) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
}

PhoneTestServer::~PhoneTestServer() = default;

quint16 PhoneTestServer::port() const {
    return m_server.serverPort();
}

void PhoneTestServer::knowPhone(const QString& deviceID, const QByteArray& token) {
    m_tokens.insert(deviceID, token);
}

std::optional<QByteArray> PhoneTestServer::tokenOf(const QString& deviceID) const {
    const auto found = m_tokens.constFind(deviceID);
    return found == m_tokens.cend() ? std::nullopt : std::optional(*found);
}

bool PhoneTestServer::waitForPhone(std::chrono::milliseconds timeout) {
    if (m_peers.empty()) {
        QEventLoop loop;
        QObject::connect(&m_server, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !m_peers.empty();
}

void PhoneTestServer::sendRaw(QByteArrayView bytes) {
    m_peers.back()->socket->write(bytes.constData(), bytes.size());
    m_peers.back()->socket->flush();
}

void PhoneTestServer::closePhone() {
    m_peers.back()->socket->disconnectFromHost();
}

void PhoneTestServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        Peer* raw = peer.get();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, raw] { readFrom(*raw); });
        m_peers.push_back(std::move(peer));
    }
}

void PhoneTestServer::readFrom(Peer& peer) {
    peer.buffer.append(peer.socket->readAll());
    while (peer.socket->state() == QAbstractSocket::ConnectedState) {
        try {
            const auto message = HubCodec::decodeFrame(peer.buffer, peer.key);
            if (!message) {
                return;
            }
            m_received.append(message->kind);
            handle(peer, *message);
        } catch (const HubProtocolError& error) {
            if (error.code() == HubProtocolError::Code::frameTooLarge) {
                peer.socket->abort();
            }
        } catch (const JsonError&) {
            // Dropped, as the companion drops a frame it cannot decode.
        }
    }
}

void PhoneTestServer::handle(Peer& peer, const HubMessage& message) {
    if (m_behaviour == Behaviour::silent) {
        return;
    }
    if (m_behaviour == Behaviour::closeOnMessage) {
        peer.socket->disconnectFromHost();
        return;
    }
    switch (message.kind) {
        case HubMessageKind::hello:
            return onHello(peer, message);
        case HubMessageKind::auth:
            return onAuth(peer, message);
        case HubMessageKind::pairSubmit:
            return onPairSubmit(peer, message);
        case HubMessageKind::ping:
            return reply(peer, HubMessage::make(HubMessageKind::pong));
        default:
            return;
    }
}

void PhoneTestServer::onHello(Peer& peer, const HubMessage& message) {
    peer.deviceID = message.deviceID.value_or(QString());
    if (const auto token = tokenOf(peer.deviceID)) {
        peer.key = HubCrypto::deriveSessionKey(*token);
        peer.nonce = HubAuth::makeNonce();
        return reply(peer, HubMessage::challenge(peer.nonce));
    }
    peer.key = HubCrypto::derivePairingKey(code);
    reply(peer, HubMessage::make(HubMessageKind::pairRequired));
}

void PhoneTestServer::onAuth(Peer& peer, const HubMessage& message) {
    const auto token = tokenOf(peer.deviceID);
    const bool accepted = token && !peer.nonce.isEmpty() && message.hmac &&
                          HubAuth::verify(*message.hmac, *token, peer.nonce);
    reply(peer, HubMessage::make(accepted ? HubMessageKind::authOK : HubMessageKind::pairRequired));
}

void PhoneTestServer::onPairSubmit(Peer& peer, const HubMessage& message) {
    if (message.code != code || !message.deviceID) {
        return reply(peer, HubMessage::error(QStringLiteral("ペアリングコードが一致しません")));
    }
    const QByteArray token = HubAuth::makeToken();
    knowPhone(*message.deviceID, token);
    reply(peer, HubMessage::paired(token));
}

void PhoneTestServer::reply(Peer& peer, const HubMessage& message) {
    peer.socket->write(HubCodec::encodeFrame(message, peer.key));
}

}  // namespace kova
