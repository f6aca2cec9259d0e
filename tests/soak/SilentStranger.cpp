#include "SilentStranger.h"

#include <chrono>

namespace kova {

void SilentStranger::open(quint16 port, quint32 source) {
    m_socket = RawSocket::connectTo(port, source, std::chrono::seconds(5));
    m_opened.start();
    if (!m_socket.isValid()) {
        m_settled = true;
        m_problem = QStringLiteral("the silent connection cannot connect");
    }
}

void SilentStranger::check() {
    if (!opened() || m_settled) {
        return;
    }
    QByteArray received;
    const auto state = m_socket.receiveInto(received, std::chrono::milliseconds(0));
    const qint64 elapsed = m_opened.elapsed();
    if (!received.isEmpty()) {
        m_problem = QStringLiteral("the companion wrote to a connection that said nothing");
    }
    if (state == RawSocket::ReadState::closed) {
        m_settled = true;
        m_closedAfterMs = elapsed;
        if (elapsed < earliestMs) {
            m_problem = QStringLiteral("the silent connection was closed after only %1 s")
                            .arg(closedAfterSeconds(), 0, 'f', 1);
        }
        m_socket.close();
        return;
    }
    if (elapsed > latestMs) {
        m_settled = true;
        m_problem =
            QStringLiteral("the silent connection was still open after %1 s").arg(latestMs / 1000);
        m_socket.close();
    }
}

}  // namespace kova
