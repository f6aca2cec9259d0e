#pragma once

#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include "protocol/SymmetricKey.h"

namespace kova {

// One phone connection and its handshake state. Shared by the listener's table and the
// receive pass that is handling its frames, so a handler that ends the connection does not
// pull the record from under that pass.
struct Client {
    explicit Client(QTcpSocket* socket) : connection(socket) {}

    const QPointer<QTcpSocket> connection;
    // Where the connection comes from (an IPv4 address as such, not IPv4-mapped) and when it
    // arrived, for choosing which stranger to close when there are too many.
    QHostAddress peer;
    quint64 arrival = 0;
    // Closes the connection when it has not said "hello", or not authenticated, in time;
    // stopped once it is authorized. A child of the socket.
    QPointer<QTimer> deadline;
    QByteArray buffer;  // received bytes not yet decoded
    std::optional<QString> deviceID;
    std::optional<QString> deviceName;
    std::optional<QByteArray> pendingNonce;
    bool authorized = false;
    // The session key or the pairing key; once a hello has been handled every frame in both
    // directions is sealed with it.
    std::optional<SymmetricKey> sessionKey;
    bool helloReceived = false;

    bool cancelled = false;      // the connection has been ended; nothing more is handled
    bool receiveQueued = false;  // a receive pass is already queued
};

}  // namespace kova
