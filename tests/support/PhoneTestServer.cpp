#include "PhoneTestServer.h"

#include <algorithm>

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
    if (m_ignored.contains(message.kind) || onRequest(peer, message) ||
        onScriptRequest(peer, message)) {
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
        case HubMessageKind::settingsDoc:
            if (peer.authorized) {
                m_settingsDocs.append(message);
            }
            return;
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
    peer.authorized = accepted;
    reply(peer, HubMessage::make(accepted ? HubMessageKind::authOK : HubMessageKind::pairRequired));
}

void PhoneTestServer::onPairSubmit(Peer& peer, const HubMessage& message) {
    if (message.code != code || !message.deviceID) {
        return reply(peer, HubMessage::error(QStringLiteral("ペアリングコードが一致しません")));
    }
    const QByteArray token = HubAuth::makeToken();
    knowPhone(*message.deviceID, token);
    peer.authorized = true;
    reply(peer, HubMessage::paired(token));
}

bool PhoneTestServer::onRequest(Peer& peer, const HubMessage& message) {
    const QList<HubMessageKind> requests{HubMessageKind::requestApps, HubMessageKind::requestIcon,
                                         HubMessageKind::requestFileList,
                                         HubMessageKind::requestFile};
    if (!requests.contains(message.kind)) {
        return false;
    }
    if (!peer.authorized) {
        // As the companion: an icon request of an unauthorized phone gets no answer at all.
        if (message.kind != HubMessageKind::requestIcon) {
            reply(peer, HubMessage::error(QStringLiteral("認証されていません")));
        }
        return true;
    }
    switch (message.kind) {
        case HubMessageKind::requestApps:
            reply(peer, HubMessage::appList(m_apps));
            break;
        case HubMessageKind::requestIcon:
            if (message.bundleId) {
                const auto png = m_icons.constFind(*message.bundleId);
                reply(peer,
                      HubMessage::icon(*message.bundleId,
                                       png == m_icons.cend() ? std::nullopt : std::optional(*png)));
            }
            break;
        case HubMessageKind::requestFileList: {
            const QString path = message.path.value_or(QString());
            const auto entries = m_listings.constFind(path);
            reply(peer, entries == m_listings.cend()
                            ? HubMessage::error(QStringLiteral("このフォルダは開けません"))
                            : HubMessage::fileList(path, *entries));
            break;
        }
        default:
            sendFile(peer, message.path.value_or(QString()));
            break;
    }
    return true;
}

void PhoneTestServer::sendFile(Peer& peer, const QString& path) {
    const auto found = m_files.constFind(path);
    if (found == m_files.cend()) {
        return reply(peer, HubMessage::error(QStringLiteral("このファイルは転送できません")));
    }
    const CannedFile& file = *found;
    const qint64 total = file.bytes.size();
    const qint64 chunks = std::max<qint64>(1, (total + file.chunkSize - 1) / file.chunkSize);
    for (qint64 index = 0; index < chunks; ++index) {
        const bool midway = index == std::max<qint64>(1, chunks / 2);
        if (midway && file.fault == TransferFault::closeMidway) {
            peer.socket->disconnectFromHost();
            return;
        }
        if (midway && file.fault == TransferFault::stallMidway) {
            return;
        }
        const qint64 offset = index * file.chunkSize;
        HubMessage chunk = HubMessage::make(HubMessageKind::fileChunk);
        chunk.path = path + QStringLiteral("-canonical");
        chunk.offset = offset;
        chunk.totalSize = total;
        chunk.fileData = file.bytes.mid(offset, file.chunkSize);
        chunk.isLast = index == chunks - 1;
        const bool second = index == 1;
        if (second && file.fault == TransferFault::wrongOffset) {
            chunk.offset = offset + 1;
        } else if (second && file.fault == TransferFault::otherTotal) {
            chunk.totalSize = total + 1;
        } else if (second && file.fault == TransferFault::otherPath) {
            chunk.path = path + QStringLiteral("-other");
        } else if (*chunk.isLast && file.fault == TransferFault::shortLast) {
            chunk.fileData->chop(1);
        }
        reply(peer, chunk);
        ++m_chunksSent;
    }
}

bool PhoneTestServer::onScriptRequest(Peer& peer, const HubMessage& message) {
    const bool runsScript = message.kind == HubMessageKind::execute && message.action &&
                            message.action->type == HubActionType::runScript;
    if (!runsScript && message.kind != HubMessageKind::setSchedule) {
        return false;
    }
    if (!peer.authorized) {
        reply(peer, HubMessage::error(QStringLiteral("認証されていません")));
        return true;
    }
    if (message.action) {
        m_buttons.append(*message.action);
    }
    if (runsScript) {
        sendScriptResult(peer, *message.action);
    } else {
        reply(peer, m_scheduleReply);
    }
    return true;
}

void PhoneTestServer::sendScriptResult(Peer& peer, const DeckButton& button) {
    const CannedScriptResult& canned = m_scriptResult;
    HubMessage result = HubMessage::make(HubMessageKind::scriptResult);
    result.actionId = button.id.toString(QUuid::WithoutBraces).toUpper();
    result.ok = canned.ok;
    result.message = button.label + QStringLiteral(": ") + canned.message;
    result.exitCode = canned.exitCode;
    result.duration = canned.duration;
    result.scriptOutput = canned.output;
    result.scheduled = false;
    if (canned.othersFirst) {
        HubMessage front = HubMessage::make(HubMessageKind::frontApp);
        front.bundleId = QStringLiteral("org.gnome.Nautilus");
        reply(peer, front);
        HubMessage scheduled = result;
        scheduled.message = QStringLiteral("⏰ ") + *result.message;
        scheduled.scheduled = true;
        reply(peer, scheduled);
        HubMessage other = result;
        other.actionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        other.message = QStringLiteral("other: ") + canned.message;
        reply(peer, other);
    }
    reply(peer, result);
}

void PhoneTestServer::push(const HubMessage& message) {
    for (const auto& peer : m_peers) {
        if (peer->authorized && peer->socket->state() == QAbstractSocket::ConnectedState) {
            reply(*peer, message);
        }
    }
}

int PhoneTestServer::authorizedPhones() const {
    return static_cast<int>(std::count_if(m_peers.begin(), m_peers.end(), [](const auto& peer) {
        return peer->authorized && peer->socket->state() == QAbstractSocket::ConnectedState;
    }));
}

void PhoneTestServer::reply(Peer& peer, const HubMessage& message) {
    peer.socket->write(HubCodec::encodeFrame(message, peer.key));
}

}  // namespace kova
