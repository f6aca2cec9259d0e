// Strangers cannot crowd out phones: the listener keeps a bounded number of connections that
// have not authenticated, and each of them only for a while (ConnectionLimits). Authorized
// phones are never closed to make room.
//
// The connection whose pairing waits for the user's consent is not closed to make room
// either: the user is looking at its name, and closing it would refuse the pairing and draw a
// new code, so anyone could keep a phone from ever pairing by opening connections. Only one
// pairing waits at a time, so this spares a single connection, and only one that knew the
// code; it still counts against the limits, and the consent timeout ends its wait.
#include <tuple>

#include <QTimer>

#include "hub/HandshakeHandler.h"
#include "hub/HubListener.h"

namespace kova {

// Closes strangers until one more from `address` fits; false when none can be closed.
bool HubListener::makeRoomFor(const QHostAddress& address) {
    while (unauthenticatedConnections(nullptr) >= maxUnauthenticatedConnections ||
           unauthenticatedConnections(&address) >= maxUnauthenticatedPerAddress) {
        const ClientPtr stranger = strangerToClose(address);
        if (!stranger) {
            return false;
        }
        cancel(stranger);
    }
    return true;
}

// The oldest unauthenticated connection, one from `address` before any other, one that has
// not said "hello" before one that has: whoever opens many connections closes their own first.
HubListener::ClientPtr HubListener::strangerToClose(const QHostAddress& address) const {
    ClientPtr chosen;
    const auto rank = [&address](const Client& client) {
        return std::tuple(client.peer != address, client.helloReceived, client.arrival);
    };
    for (const auto& [socket, client] : m_clients) {
        if (client->authorized || client->cancelled || m_handshake->awaitsConsent(client)) {
            continue;
        }
        if (!chosen || rank(*client) < rank(*chosen)) {
            chosen = client;
        }
    }
    return chosen;
}

// From `from` only, or in all when it is null.
int HubListener::unauthenticatedConnections(const QHostAddress* from) const {
    int count = 0;
    for (const auto& [socket, client] : m_clients) {
        if (!client->authorized && !client->cancelled &&
            (from == nullptr || client->peer == *from)) {
            ++count;
        }
    }
    return count;
}

// Ends the connection after `duration` unless it is authorized by then; a later call
// replaces the earlier deadline.
void HubListener::startDeadline(Client& client, std::chrono::milliseconds duration) {
    QTcpSocket* socket = client.connection.data();
    if (socket == nullptr) {
        return;
    }
    if (!client.deadline) {
        client.deadline = new QTimer(socket);
        client.deadline->setSingleShot(true);
        connect(client.deadline, &QTimer::timeout, this, [this, weak = handleOf(client)] {
            const ClientPtr expired = weak.lock();
            if (expired && !expired->authorized) {
                cancel(expired);
            }
        });
    }
    client.deadline->start(duration);
}

void HubListener::authorize(Client& client) {
    client.authorized = true;
    if (client.deadline) {
        client.deadline->stop();
    }
}

}  // namespace kova
