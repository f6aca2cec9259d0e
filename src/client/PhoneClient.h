#pragma once

#include <chrono>

#include <QDeadlineTimer>

#include "client/PhoneConnection.h"
#include "client/PhoneIdentity.h"
#include "client/PhoneResult.h"

namespace kova {

// The handshake and requests of a phone over one connection, each bounded by its timeout. The
// connection's key follows the handshake: after pair() or authenticate() succeeds it holds
// the key the companion seals with.
class PhoneClient {
  public:
    struct PingResult : PhoneResult {
        std::chrono::nanoseconds roundTrip{0};
    };

    struct RequestResult : PhoneResult {
        std::optional<HubMessage> reply;
    };

    explicit PhoneClient(PhoneConnection& connection);

    // Pairs with the code the companion shows; on success identity.token is the new token. A
    // wrong code is found before it is submitted, except when the companion still knows the
    // phone by its token: then the code is submitted under the session key.
    PhoneResult pair(PhoneIdentity& identity, const QString& code,
                     std::chrono::milliseconds timeout);
    // Proves the stored token: hello, challenge, auth, authOK.
    PhoneResult authenticate(const PhoneIdentity& identity, std::chrono::milliseconds timeout);
    PingResult ping(std::chrono::milliseconds timeout);
    // Sends `request` and waits for the reply of kind `replyKind` (pushes are skipped); an
    // "error" reply is refusedByCompanion with its text.
    RequestResult request(const HubMessage& request, HubMessageKind replyKind,
                          std::chrono::milliseconds timeout);

  private:
    // A plain "hello"; the reply's payload as it came, since only the caller knows which
    // key may open it.
    PhoneResult sayHello(const PhoneIdentity& identity, const QDeadlineTimer& deadline,
                         QByteArray& replyPayload);

    PhoneConnection& m_connection;
};

}  // namespace kova
