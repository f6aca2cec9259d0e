#include "RawSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include <QDeadlineTimer>

namespace kova {

namespace {

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 60'000));
}

// True when `events` arrive on `descriptor` before the deadline.
bool waitFor(int descriptor, short events, const QDeadlineTimer& deadline) {
    while (true) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

RawSocket::RawSocket(RawSocket&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

RawSocket& RawSocket::operator=(RawSocket&& other) noexcept {
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

RawSocket::~RawSocket() {
    close();
}

RawSocket RawSocket::connectTo(quint16 port, quint32 source, std::chrono::milliseconds timeout) {
    RawSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isValid()) {
        return socket;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    // The port is chosen at connect, by the whole address pair: bind() alone would pick ports
    // that are free for every peer, and thousands of closed connections from one address (in
    // TIME_WAIT) would use them up.
    const int late = 1;
    ::setsockopt(socket.m_descriptor, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late);
    if (::bind(socket.m_descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        socket.reset();
        return socket;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.m_descriptor, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == 0) {
        return socket;
    }
    int error = errno;
    if (error == EINPROGRESS && waitFor(socket.m_descriptor, POLLOUT, QDeadlineTimer(timeout))) {
        socklen_t size = sizeof error;
        ::getsockopt(socket.m_descriptor, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error == 0) {
            return socket;
        }
    }
    socket.reset();
    return socket;
}

bool RawSocket::sendAll(QByteArrayView bytes, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!bytes.isEmpty()) {
        const qint64 written = sendSome(bytes);
        if (written < 0) {
            return false;
        }
        bytes = bytes.sliced(written);
        if (!bytes.isEmpty() && !waitFor(m_descriptor, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

qint64 RawSocket::sendSome(QByteArrayView bytes) {
    const ssize_t written =
        ::send(m_descriptor, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    if (written >= 0) {
        return written;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

RawSocket::ReadState RawSocket::receiveInto(QByteArray& buffer, std::chrono::milliseconds timeout) {
    if (!waitFor(m_descriptor, POLLIN, QDeadlineTimer(timeout))) {
        return ReadState::nothing;
    }
    char block[65'536];
    bool any = false;
    while (true) {
        const ssize_t read = ::recv(m_descriptor, block, sizeof block, 0);
        if (read > 0) {
            buffer.append(block, read);
            any = true;
            continue;
        }
        if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return any ? ReadState::data : ReadState::nothing;
        }
        if (read < 0 && errno == EINTR) {
            continue;
        }
        return any ? ReadState::data : ReadState::closed;  // the end is seen on the next call
    }
}

bool RawSocket::waitForPeerClose(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    QByteArray discarded;
    while (true) {
        switch (receiveInto(discarded, std::chrono::milliseconds(remainingMs(deadline)))) {
            case ReadState::closed:
                return true;
            case ReadState::nothing:
                if (deadline.hasExpired()) {
                    return false;
                }
                break;
            case ReadState::data:
                discarded.clear();
                break;
        }
    }
}

qint64 RawSocket::unsentBytes() const {
    int queued = 0;
    return ::ioctl(m_descriptor, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

void RawSocket::close() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

void RawSocket::finishSending() {
    if (m_descriptor >= 0) {
        ::shutdown(m_descriptor, SHUT_WR);
    }
}

void RawSocket::reset() {
    if (m_descriptor >= 0) {
        const linger abortive{1, 0};
        ::setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close();
}

}  // namespace kova
