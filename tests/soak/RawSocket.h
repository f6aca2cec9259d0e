#pragma once

#include <chrono>

#include <QByteArray>
#include <QByteArrayView>

namespace kova {

// A plain TCP connection to the companion on 127.0.0.1, below Qt, from a loopback address of
// the caller's choice (SoakAddresses: the companion counts strangers per remote address): the
// load generators open hundreds of them, write exact bytes (half frames, garbage) and end
// them with a FIN or a reset. Always non-blocking; the waiting calls are bounded by their
// timeouts.
class RawSocket {
  public:
    enum class ReadState { data, nothing, closed };

    RawSocket() = default;
    RawSocket(RawSocket&& other) noexcept;
    RawSocket& operator=(RawSocket&& other) noexcept;
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    ~RawSocket();

    // Bound to the loopback address `source` (host order) before it connects; invalid when
    // the connection is not established within `timeout`.
    static RawSocket connectTo(quint16 port, quint32 source, std::chrono::milliseconds timeout);

    bool isValid() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }

    // False when the bytes cannot all be written within `timeout` or the peer is gone.
    bool sendAll(QByteArrayView bytes, std::chrono::milliseconds timeout);
    // As many bytes as the kernel takes now; -1 when the peer is gone.
    qint64 sendSome(QByteArrayView bytes);
    // Appends what has arrived, waiting at most `timeout` for the first byte.
    ReadState receiveInto(QByteArray& buffer, std::chrono::milliseconds timeout);
    // True when the peer ends the connection within `timeout`; what it sends is discarded.
    bool waitForPeerClose(std::chrono::milliseconds timeout);
    // Written bytes the peer's kernel has not acknowledged yet.
    qint64 unsentBytes() const;

    void close();  // FIN
    // FIN, keeping the connection open to read what the peer still sends, and its close.
    void finishSending();
    void reset();  // RST, as a crashed or unplugged phone leaves it

  private:
    explicit RawSocket(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor = -1;
};

}  // namespace kova
