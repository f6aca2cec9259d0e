#include "PhoneSession.h"

namespace kova {

PhoneResult PhoneSession::open(quint16 port, const PhoneIdentity& identity,
                               std::chrono::milliseconds timeout) {
    if (!m_connection.connectTo(QStringLiteral("127.0.0.1"), port, timeout)) {
        return {PhoneError::closed, m_connection.errorText()};
    }
    return m_client.authenticate(identity, timeout);
}

}  // namespace kova
