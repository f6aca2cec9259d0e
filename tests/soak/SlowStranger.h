#pragma once

#include <algorithm>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include "RawSocket.h"
#include "protocol/SymmetricKey.h"

namespace kova {

// One connection of phase 4: a stranger that says "hello" in the clear, is answered
// "pairRequired" sealed with the pairing key of the code the companion shows, and from then
// on sends "ping" frames sealed with that key, a few bytes at a time. The companion answers a
// stranger's ping, so each whole frame must get one "pong".
class SlowStranger {
  public:
    SlowStranger(quint16 port, quint32 source, const SymmetricKey& pairingKey);

    // Connects and says "hello" (again, on a fresh connection, when connected before); false,
    // with `problem` set, unless a "pairRequired" opened with the pairing key comes back.
    bool connect(QString& problem);
    // The next `count` bytes of `frame`, which is sent again and again.
    void drip(const QByteArray& frame, qint64 count);
    // Reads and checks what has arrived, without waiting.
    void readReplies();

    // For poll(); -1 once the companion has closed the connection.
    int descriptor() const { return m_closed ? -1 : m_socket.descriptor(); }
    bool closed() const { return m_closed; }
    // Something other than one "pong" for each whole frame arrived.
    bool unexpected(qsizetype frameSize) const;
    qint64 sent() const { return m_sent; }
    qint64 pongs() const { return m_pongs; }
    int renewals() const { return std::max(0, m_connections - 1); }
    // The companion closes a stranger 5 minutes after its "hello": a connection that has
    // lived `age` is replaced between two frames, once the last one's pong is in.
    bool dueForRenewal(qsizetype frameSize, qint64 ageMs) const;

  private:
    bool sayHello(QString& problem);
    bool awaitPairRequired(QString& problem);

    quint16 m_port;
    quint32 m_source;
    SymmetricKey m_key;
    RawSocket m_socket;
    QByteArray m_received;
    QElapsedTimer m_sinceHello;
    qint64 m_sent = 0;
    qint64 m_pongs = 0;
    int m_connections = 0;
    bool m_closed = false;
    bool m_other = false;  // a reply that is not a pong, or does not open
};

}  // namespace kova
