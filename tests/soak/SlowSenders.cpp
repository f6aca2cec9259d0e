#include "SlowSenders.h"

#include <algorithm>
#include <optional>
#include <poll.h>
#include <vector>

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include "RawSocket.h"
#include "protocol/HubAuth.h"
#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"
#include "protocol/HubProtocolError.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

constexpr qint64 maximumRunMs = 600'000;

// Their own address, apart from the strangers of the other phases.
constexpr quint32 slowSource = 0x7f000029;  // 127.0.0.41
constexpr qint64 bytesPerTick = 2;

struct Slow {
    RawSocket socket;
    std::optional<SymmetricKey> key;
    qint64 sent = 0;
    qint64 pongs = 0;
    QByteArray received;
    bool closed = false;
    bool unexpected = false;  // something other than a plain "pong" arrived
};

void readReplies(Slow& slow) {
    if (slow.closed) {
        return;
    }
    if (slow.socket.receiveInto(slow.received, 0ms) == RawSocket::ReadState::closed) {
        slow.closed = true;
        return;
    }
    try {
        while (const auto message = HubCodec::decodeFrame(slow.received, slow.key)) {
            slow.pongs += message->kind == HubMessageKind::pong;
            slow.unexpected = slow.unexpected || message->kind != HubMessageKind::pong;
        }
    } catch (const HubProtocolError&) {
        slow.unexpected = true;
    } catch (const JsonError&) {
        slow.unexpected = true;
    }
}

// Waits until `untilMs` on `clock`, reading whatever the companion answers meanwhile.
void readUntil(std::vector<Slow>& slows, const QElapsedTimer& clock, qint64 untilMs) {
    while (clock.elapsed() < untilMs) {
        std::vector<pollfd> waiting;
        for (const Slow& slow : slows) {
            // A negative descriptor is skipped by poll: a closed socket would wake it forever.
            waiting.push_back({slow.closed ? -1 : slow.socket.descriptor(), POLLIN, 0});
        }
        ::poll(waiting.data(), waiting.size(), static_cast<int>(untilMs - clock.elapsed()));
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents != 0) {
                readReplies(slows[i]);
            }
        }
    }
}

// The next message within five seconds, opened with `key`.
std::optional<HubMessage> nextMessage(Slow& slow, const std::optional<SymmetricKey>& key) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        try {
            if (auto message = HubCodec::decodeFrame(slow.received, key)) {
                return message;
            }
        } catch (const HubProtocolError&) {
            return std::nullopt;
        } catch (const JsonError&) {
            return std::nullopt;
        }
        if (slow.socket.receiveInto(slow.received, 100ms) == RawSocket::ReadState::closed) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// hello, challenge, auth, authOK, as the paired phone does it.
bool authenticate(Slow& slow, const PhoneIdentity& identity) {
    HubMessage hello = HubMessage::make(HubMessageKind::hello);
    hello.deviceID = identity.deviceID;
    hello.deviceName = identity.deviceName;
    if (!slow.socket.sendAll(HubCodec::encodeFrame(hello), 5s)) {
        return false;
    }
    slow.key = HubCrypto::deriveSessionKey(identity.token);
    const auto challenge = nextMessage(slow, slow.key);
    if (!challenge || challenge->kind != HubMessageKind::challenge || !challenge->nonce) {
        return false;
    }
    HubMessage auth = HubMessage::make(HubMessageKind::auth);
    auth.hmac = HubAuth::hmac(identity.token, *challenge->nonce);
    if (!slow.socket.sendAll(HubCodec::encodeFrame(auth, slow.key), 5s)) {
        return false;
    }
    const auto ok = nextMessage(slow, slow.key);
    return ok && ok->kind == HubMessageKind::authOK;
}

}  // namespace

SlowSenders::SlowSenders(quint16 port, PhoneIdentity identity, int connections,
                         std::chrono::seconds minimumRun)
    : m_port(port),
      m_identity(std::move(identity)),
      m_connections(connections),
      m_minimumRun(minimumRun),
      m_thread([this] { run(); }) {}

SlowSenders::~SlowSenders() {
    m_finishing = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

SlowSenders::Figures SlowSenders::finish() {
    m_finishing = true;
    m_thread.join();
    return m_figures;
}

void SlowSenders::run() {
    std::vector<Slow> slows;
    for (int i = 0; i < m_connections; ++i) {
        Slow slow;
        slow.socket = RawSocket::connectTo(m_port, 5s, slowSource);
        if (slow.socket.isValid() && authenticate(slow, m_identity)) {
            slows.push_back(std::move(slow));
        }
    }
    // One sealed frame sent again and again: the companion keeps no record of nonces.
    const QByteArray frame =
        slows.empty()
            ? QByteArray()
            : HubCodec::encodeFrame(HubMessage::make(HubMessageKind::ping), slows.front().key);
    m_figures.connections = static_cast<int>(slows.size());
    if (slows.empty()) {
        m_figures.problems.append(QStringLiteral("slow senders: no connection authenticated"));
        return;
    }
    const qint64 minimumMs = std::chrono::milliseconds(m_minimumRun).count();
    QElapsedTimer clock;
    clock.start();
    qint64 tick = 0;
    while (!(m_finishing && clock.elapsed() >= minimumMs) && clock.elapsed() < maximumRunMs) {
        for (Slow& slow : slows) {
            const QByteArray piece = frame.mid(slow.sent % frame.size(), bytesPerTick);
            if (!slow.closed && slow.socket.sendSome(piece) == piece.size()) {
                slow.sent += piece.size();
            }
        }
        ++tick;
        readUntil(slows, clock, tick * 1000);
    }
    m_figures.seconds = double(clock.elapsed()) / 1000;
    // The pong of the frame completed last is given a moment to arrive.
    readUntil(slows, clock, clock.elapsed() + 3000);
    m_figures.bytesEach = slows.empty() ? 0 : slows.front().sent;
    m_figures.framesEach = m_figures.bytesEach / frame.size();
    m_figures.fewestPongs = slows.empty() ? 0 : slows.front().pongs;
    int unexpected = 0;
    for (const Slow& slow : slows) {
        m_figures.closedByCompanion += slow.closed;
        m_figures.fewestPongs = std::min(m_figures.fewestPongs, slow.pongs);
        unexpected += slow.unexpected || slow.pongs != slow.sent / frame.size();
    }
    if (m_figures.connections < m_connections) {
        m_figures.problems.append(QStringLiteral("slow senders: %1 of %2 connections failed")
                                      .arg(m_connections - m_figures.connections)
                                      .arg(m_connections));
    }
    if (m_figures.closedByCompanion > 0) {
        m_figures.problems.append(QStringLiteral("slow senders: %1 connections dropped")
                                      .arg(m_figures.closedByCompanion));
    }
    if (unexpected > 0) {
        m_figures.problems.append(
            QStringLiteral("slow senders: %1 connections did not get one pong per ping frame")
                .arg(unexpected));
    }
}

QString SlowSenders::Figures::summary() const {
    return QStringLiteral(
               "%1 connections for %2 s: %3 bytes each (%4 whole ping frames), at "
               "least %5 pongs each, %6 dropped by the companion")
        .arg(connections)
        .arg(seconds, 0, 'f', 1)
        .arg(bytesEach)
        .arg(framesEach)
        .arg(fewestPongs)
        .arg(closedByCompanion);
}

}  // namespace kova
