#pragma once

#include <chrono>
#include <memory>
#include <set>

#include <QString>

#include "hub/Client.h"
#include "protocol/HubMessage.h"

namespace kova {

// What a message handler may do with the phones' connections: answer one, tell every
// authorized one, and keep a handle on a requester that may be gone when a late answer is
// ready. The listener is the one implementation; every call is made on the main thread.
class HubConnections {
  public:
    // Seals `message` with the connection's key and sends it; lost with a closed connection,
    // dropped when it cannot be encoded.
    virtual void send(const HubMessage& message, Client& client) = 0;
    // The same, telling whether the message could be encoded (and so was sent).
    virtual bool sendFrame(const HubMessage& message, Client& client) = 0;
    // To every authorized connection.
    virtual void broadcast(const HubMessage& message) = 0;
    // A handle that stops answering once the connection has ended.
    virtual std::weak_ptr<Client> handleOf(const Client& client) const = 0;

  protected:
    ~HubConnections() = default;
};

// What the handshake needs beyond answering: letting a connection in, giving it a deadline,
// and knowing and ending the connections when every pairing is forgotten.
class HandshakeConnections : public HubConnections {
  public:
    // Marks the connection authorized and stops its deadline.
    virtual void authorize(Client& client) = 0;
    // Tells the listener's observers who is connected now.
    virtual void publishConnections() = 0;
    // Ends the connection after `duration` unless it is authorized by then; a later call
    // replaces the earlier deadline.
    virtual void startDeadline(Client& client, std::chrono::milliseconds duration) = 0;
    // The device ids of the authorized connections.
    virtual std::set<QString> authorizedDeviceIDs() const = 0;
    // Ends every connection.
    virtual void endAll() = 0;

  protected:
    ~HandshakeConnections() = default;
};

}  // namespace kova
