#pragma once

#include <optional>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include "protocol/SymmetricKey.h"

namespace kova {

// One phone connection and its handshake state. Shared by the listener's table and the
// receive pass that is handling its frames, so a handler that ends the connection does not
// pull the record from under that pass.
struct Client {
    explicit Client(QTcpSocket* socket) : connection(socket) {}

    const QPointer<QTcpSocket> connection;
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
