#include "SlowStranger.h"

#include <chrono>

#include <QDeadlineTimer>
#include <QUuid>

#include "protocol/HubCodec.h"
#include "protocol/HubProtocolError.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

// A phone the companion has never seen, so its "hello" is answered "pairRequired".
HubMessage strangersHello() {
    HubMessage hello = HubMessage::make(HubMessageKind::hello);
    hello.deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    hello.deviceName = QStringLiteral("soak stranger");
    return hello;
}

}  // namespace

SlowStranger::SlowStranger(quint16 port, quint32 source, const SymmetricKey& pairingKey)
    : m_port(port), m_source(source), m_key(pairingKey) {}

bool SlowStranger::connect(QString& problem) {
    if (m_socket.isValid() && !m_closed) {
        // Gone from the companion before the next one comes: until then it would count
        // against this address's 8, and the newcomer would close the oldest of them.
        m_socket.finishSending();
        (void)m_socket.waitForPeerClose(5s);
    }
    m_received.clear();
    m_closed = !sayHello(problem) || !awaitPairRequired(problem);
    return !m_closed;
}

bool SlowStranger::sayHello(QString& problem) {
    m_socket = RawSocket::connectTo(m_port, m_source, 5s);
    if (!m_socket.isValid()) {
        problem = QStringLiteral("cannot connect");
        return false;
    }
    ++m_connections;
    // The companion's 5 minutes run from when it reads the "hello", after this.
    m_sinceHello.start();
    if (!m_socket.sendAll(HubCodec::encodeFrame(strangersHello()), 5s)) {
        problem = QStringLiteral("cannot say \"hello\"");
        return false;
    }
    return true;
}

bool SlowStranger::awaitPairRequired(QString& problem) {
    const QDeadlineTimer deadline(5s);
    while (!deadline.hasExpired()) {
        try {
            if (const auto reply = HubCodec::decodeFrame(m_received, m_key)) {
                if (reply->kind == HubMessageKind::pairRequired) {
                    return true;
                }
                problem = QStringLiteral("\"hello\" was answered with another kind");
                return false;
            }
        } catch (const HubProtocolError&) {
            problem = QStringLiteral(
                "the answer to \"hello\" does not open with the key of the code shown");
            return false;
        } catch (const JsonError&) {
            problem = QStringLiteral("the answer to \"hello\" is not a message");
            return false;
        }
        if (m_socket.receiveInto(m_received, 100ms) == RawSocket::ReadState::closed) {
            problem = QStringLiteral("closed after \"hello\"");
            return false;
        }
    }
    problem = QStringLiteral("no answer to \"hello\" within 5 s");
    return false;
}

void SlowStranger::drip(const QByteArray& frame, qint64 count) {
    if (m_closed) {
        return;
    }
    const qsizetype from = m_sent % frame.size();
    const qint64 written = m_socket.sendSome(
        QByteArrayView(frame).sliced(from, std::min<qint64>(count, frame.size() - from)));
    if (written > 0) {
        m_sent += written;
    }
}

void SlowStranger::readReplies() {
    if (m_closed) {
        return;
    }
    if (m_socket.receiveInto(m_received, 0ms) == RawSocket::ReadState::closed) {
        m_closed = true;
        return;
    }
    try {
        while (const auto message = HubCodec::decodeFrame(m_received, m_key)) {
            m_pongs += message->kind == HubMessageKind::pong;
            m_other = m_other || message->kind != HubMessageKind::pong;
        }
    } catch (const HubProtocolError&) {
        m_other = true;
    } catch (const JsonError&) {
        m_other = true;
    }
}

bool SlowStranger::unexpected(qsizetype frameSize) const {
    return m_other || m_pongs != m_sent / frameSize;
}

bool SlowStranger::dueForRenewal(qsizetype frameSize, qint64 ageMs) const {
    return !m_closed && m_sinceHello.hasExpired(ageMs) && m_sent % frameSize == 0 &&
           m_pongs == m_sent / frameSize;
}

}  // namespace kova
