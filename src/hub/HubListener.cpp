#include "hub/HubListener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include "hub/CodePointOrder.h"
#include "hub/PairingCode.h"
#include "platform/ServiceAdvertiser.h"
#include "protocol/HubCodec.h"
#include "protocol/HubProtocolError.h"
#include "scripts/ScriptScheduler.h"

namespace kova {

namespace {

// IPv4 phones reach a dual-stack listener as IPv4-mapped IPv6 addresses; plain IPv4 compares
// equal whichever way a connection came.
QHostAddress remoteAddress(const QTcpSocket& socket) {
    const QHostAddress address = socket.peerAddress();
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : address;
}

}  // namespace

HubListener::HubListener(HubServices services, QObject* parent)
    : DeckSync(parent), m_services(std::move(services)) {
    Q_ASSERT(m_services.pairedDevices != nullptr);
}

HubListener::~HubListener() = default;

void HubListener::init() {
    m_pairingWindowEnd = QDeadlineTimer(m_services.pairingWindow);
    setPairingCode(makePairingCode());
    refreshAccessibilityTrust();
    startScheduler();
    start();
    refreshPairedNames();
    watchFrontApplication();
    reportScheduledResults();
}

void HubListener::start() {
    if (m_listener) {
        return;
    }
    auto* server = new QTcpServer(this);
    // Room for a burst of connections while the main thread is busy: a full queue drops the
    // next phone's first packet, which costs it a second or more.
    server->setListenBacklogSize(listenBacklog);
    connect(server, &QTcpServer::newConnection, this, &HubListener::accept);
    connect(server, &QTcpServer::acceptError, this, &HubListener::acceptFailed);
    // Only failing to listen stops the service; a failed accept is tried again.
    if (!server->listen(m_services.address, m_services.port)) {
        m_listenError = server->errorString();
        delete server;
        setRunning(false);
        return;
    }
    m_listener = server;
    if (m_services.advertiser != nullptr) {
        m_services.advertiser->advertise(m_services.serviceName, QString::fromLatin1(serviceType),
                                         server->serverPort());
    }
    setRunning(true);
}

quint16 HubListener::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

void HubListener::accept() {
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        auto client = std::make_shared<Client>(socket);
        client->peer = remoteAddress(*socket);
        client->arrival = ++m_arrivals;
        if (!makeRoomFor(client->peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_clients.emplace(socket, client);
        startDeadline(client, m_services.helloTimeout);
        // Qt buffers at most one read's worth: the phone waits while a large frame is handled.
        socket->setReadBufferSize(maxReadSize);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { queueReceive(clientFor(socket)); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { endOfStream(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                endOfStream(socket);
            }
        });
    }
}

// Qt stops accepting after an error other than a passing one (no descriptor left, for one),
// and would never accept a phone again; by then closed connections may have freed some.
void HubListener::acceptFailed() {
    QTimer::singleShot(acceptRetryDelay, this, [this] {
        if (m_listener) {
            m_listener->resumeAccepting();
        }
    });
}

HubListener::ClientPtr HubListener::clientFor(QTcpSocket* socket) const {
    const auto found = m_clients.find(socket);
    return found == m_clients.end() ? nullptr : found->second;
}

// Each read is handled as its own main-thread task, after the work already queued, so one
// busy phone cannot hold the others off.
void HubListener::queueReceive(const ClientPtr& client) {
    if (!client || client->receiveQueued || client->cancelled) {
        return;
    }
    client->receiveQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, client] {
            client->receiveQueued = false;
            receive(client);
        },
        Qt::QueuedConnection);
}

void HubListener::receive(const ClientPtr& client) {
    QTcpSocket* socket = client->connection;
    if (client->cancelled || socket == nullptr) {
        return;
    }
    // Sized to what is there: read(n) would first allocate n bytes.
    client->buffer.append(socket->read(std::min(socket->bytesAvailable(), maxReadSize)));
    runFrameLoop(client);
    if (client->cancelled) {
        return;
    }
    // A frame that failed after "hello" while another whole one waits behind it: the phone
    // and the desktop no longer agree on the key.
    if (client->helloReceived && holdsWholeFrame(client->buffer)) {
        cancel(client);
        return;
    }
    if (socket->bytesAvailable() > 0) {
        queueReceive(client);
    }
}

void HubListener::runFrameLoop(const ClientPtr& client) {
    while (!client->cancelled) {
        // Read anew on every pass: a "hello" in this batch changes the key for the frames after it.
        const std::optional<SymmetricKey> noKey;
        const auto& key = client->helloReceived ? client->sessionKey : noKey;
        if (announcesMoreThanAStrangerMaySend(*client)) {
            cancel(client);
            return;
        }
        try {
            const auto message = HubCodec::decodeFrame(client->buffer, key);
            if (!message) {
                return;
            }
            handle(*message, *client);
        } catch (const HubProtocolError& error) {
            if (error.code() == HubProtocolError::Code::frameTooLarge) {
                cancel(client);
                return;
            }
            if (!keepDecodingAfterDroppedFrame(*client)) {
                return;
            }
        } catch (const JsonError&) {
            if (!keepDecodingAfterDroppedFrame(*client)) {
                return;
            }
        }
    }
}

// A frame that fails to open or decode is dropped without a word. Before any "hello" the
// frames behind it are handled at once rather than left waiting for the phone's next bytes,
// which may never come; after a "hello" a dropped frame with another one behind it means
// the two sides disagree on the key, which receive() answers by ending the connection.
bool HubListener::keepDecodingAfterDroppedFrame(const Client& client) const {
    return !client.helloReceived;
}

bool HubListener::holdsWholeFrame(const QByteArray& buffer) const {
    if (buffer.size() < HubCodec::headerSize) {
        return false;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    return buffer.size() - HubCodec::headerSize >= static_cast<qint64>(length);
}

bool HubListener::announcesMoreThanAStrangerMaySend(const Client& client) const {
    if (client.authorized || client.buffer.size() < HubCodec::headerSize) {
        return false;
    }
    return qFromBigEndian<quint32>(client.buffer.constData()) > unauthorizedPayloadLimit;
}

void HubListener::endOfStream(QTcpSocket* socket) {
    const ClientPtr client = clientFor(socket);
    if (!client) {
        return;
    }
    // What arrived with the end of the stream is still handled, then the connection ends.
    while (!client->cancelled && socket->bytesAvailable() > 0) {
        receive(client);
    }
    cancel(client);
}

void HubListener::cancel(const ClientPtr& client) {
    if (client->cancelled) {
        return;
    }
    client->cancelled = true;
    if (client->deadline) {
        client->deadline->stop();
    }
    if (QTcpSocket* socket = client->connection) {
        m_clients.erase(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    updateConnectedNames();
    if (m_pendingPairing && m_pendingPairing->client.lock() == client) {
        // The waiting phone left: the code it knows must not stay valid.
        answerPendingPairing(false);
    }
}

void HubListener::send(const HubMessage& message, Client& client) {
    (void)sendFrame(message, client);
}

bool HubListener::sendFrame(const HubMessage& message, Client& client) {
    QTcpSocket* socket = client.connection;
    if (client.cancelled || socket == nullptr) {
        return true;  // the reply is lost with its connection
    }
    QByteArray frame;
    try {
        frame = HubCodec::encodeFrame(message, client.sessionKey);
    } catch (const HubProtocolError&) {
        return false;  // a reply that cannot be sealed is dropped
    } catch (const JsonError&) {
        return false;  // a reply that cannot be encoded is dropped
    }
    socket->write(frame);
    // Hand the frame to the system now rather than at the next turn of the event loop: the
    // work after a reply (the event log) must not delay it.
    socket->flush();
    return true;
}

void HubListener::broadcast(const HubMessage& message) {
    for (const auto& [socket, client] : m_clients) {
        if (client->authorized) {
            send(message, *client);
        }
    }
}

void HubListener::updateConnectedNames() {
    QStringList names;
    bool anyAuthorized = false;
    for (const auto& [socket, client] : m_clients) {
        anyAuthorized = anyAuthorized || client->authorized;
        if (client->authorized && client->deviceName) {
            names.append(*client->deviceName);
        }
    }
    setConnectedDeviceNames(sortedByCodePoint(names));
    assign(m_hasAuthorizedClient, anyAuthorized, &HubListener::hasAuthorizedClientChanged);
}

void HubListener::setAccessibilityTrusted(bool trusted) {
    assign(m_accessibilityTrusted, trusted, &HubListener::accessibilityTrustedChanged);
}

void HubListener::setPairingCode(const QString& code) {
    assign(m_pairingCode, code, &HubListener::pairingCodeChanged);
}

void HubListener::setConnectedDeviceNames(const QStringList& names) {
    assign(m_connectedDeviceNames, names, &HubListener::connectedDeviceNamesChanged);
}

void HubListener::setPairedDeviceNames(const QStringList& names) {
    assign(m_pairedDeviceNames, names, &HubListener::pairedDeviceNamesChanged);
}

void HubListener::setRunning(bool running) {
    assign(m_isRunning, running, &HubListener::isRunningChanged);
}

}  // namespace kova
