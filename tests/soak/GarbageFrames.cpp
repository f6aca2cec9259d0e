#include "GarbageFrames.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QtEndian>

#include "PhoneSession.h"
#include "RawSocket.h"
#include "SoakAddresses.h"
#include "protocol/HubCodec.h"
#include "protocol/HubProtocolError.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

// The companion closes a connection that has not said "hello" after 10 s; the plain ones never
// do, so each is replaced by a fresh one before then.
constexpr qint64 plainConnectionLifeMs = 8'000;
constexpr int plainPerAddress = 4;

constexpr auto writeTimeout = 10s;
constexpr int oversizeOneIn = 2000;

void fillRandom(QByteArray& bytes, qsizetype from, std::mt19937_64& random) {
    for (qsizetype i = from; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(random());
    }
}

// The companion closes a connection that is not authorized as soon as it announces more than
// this (HubListener::unauthorizedPayloadLimit); below it, garbage is only dropped.
constexpr quint32 strangerPayloadLimit = 16'384;

// Mostly short, sometimes a few KiB, rarely up to the most a stranger may announce.
quint32 randomLength(std::mt19937_64& random) {
    const auto roll = random() % 1000;
    const quint32 limit = roll < 900 ? 256 : roll < 990 ? 4'096 : strangerPayloadLimit;
    return static_cast<quint32>(random() % (limit + 1));
}

QByteArray garbageFrame(quint32 length, std::mt19937_64& random) {
    QByteArray frame(HubCodec::headerSize + length, Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    fillRandom(frame, HubCodec::headerSize, random);
    return frame;
}

// A header announcing more than the companion accepts from a stranger, and a few bytes of
// what follows.
QByteArray oversizeFrame(std::mt19937_64& random) {
    const quint64 beyond = 0xFFFF'FFFFull - strangerPayloadLimit;
    const auto length = static_cast<quint32>(strangerPayloadLimit + 1 + random() % beyond);
    QByteArray frame(HubCodec::headerSize + static_cast<qsizetype>(random() % 16),
                     Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    fillRandom(frame, HubCodec::headerSize, random);
    return frame;
}

// A plain "ping" on a connection that has had only garbage must still get its plain "pong".
bool answersPing(RawSocket& socket) {
    if (!socket.sendAll(HubCodec::encodeFrame(HubMessage::make(HubMessageKind::ping)),
                        writeTimeout)) {
        return false;
    }
    QByteArray buffer;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (socket.receiveInto(buffer, 100ms) == RawSocket::ReadState::closed) {
            return false;
        }
        try {
            if (const auto message = HubCodec::decodeFrame(buffer)) {
                return message->kind == HubMessageKind::pong;
            }
        } catch (const HubProtocolError&) {
            return false;
        } catch (const JsonError&) {
            return false;
        }
    }
    return false;
}

RawSocket connectPlain(quint16 port, std::size_t index) {
    const quint32 source =
        SoakAddresses::spread(SoakAddresses::garbage, static_cast<int>(index), plainPerAddress);
    return RawSocket::connectTo(port, source, 5s);
}

// The plain connections, on their own thread.
void sendPlainGarbage(quint16 port, int frames, GarbageFrames& figures, std::mutex& problemsLock) {
    const auto problem = [&](const QString& text) {
        const std::lock_guard lock(problemsLock);
        figures.problems.append(QStringLiteral("garbage (plain): ") + text);
    };
    std::mt19937_64 random(figures.plan.seed);
    std::vector<RawSocket> sockets(static_cast<std::size_t>(figures.plan.plainConnections));
    std::vector<QElapsedTimer> opened(sockets.size());
    int unexpectedCloses = 0;
    for (int i = 0; i < frames; ++i) {
        const std::size_t index = static_cast<std::size_t>(i) % sockets.size();
        RawSocket& socket = sockets[index];
        if (socket.isValid() && opened[index].hasExpired(plainConnectionLifeMs)) {
            socket.close();
        }
        if (!socket.isValid()) {
            socket = connectPlain(port, index);
            opened[index].start();
        }
        const bool tooLarge = random() % oversizeOneIn == 0;
        const QByteArray frame =
            tooLarge ? oversizeFrame(random) : garbageFrame(randomLength(random), random);
        ++figures.plainFrames;
        figures.plainBytes += frame.size();
        if (!socket.sendAll(frame, writeTimeout)) {
            ++unexpectedCloses;
            socket.reset();
            continue;
        }
        if (tooLarge) {
            ++figures.oversize;
            figures.oversizeClosed += socket.waitForPeerClose(5s);
            socket.reset();
        }
    }
    for (std::size_t index = 0; index < sockets.size(); ++index) {
        RawSocket& socket = sockets[index];
        if (!socket.isValid() || opened[index].hasExpired(plainConnectionLifeMs)) {
            socket = connectPlain(port, index);
        }
        figures.plainAnsweredPing += answersPing(socket);
    }
    if (unexpectedCloses > 0) {
        problem(QStringLiteral("%1 connections closed by the companion on a frame it accepts")
                    .arg(unexpectedCloses));
    }
    if (figures.oversizeClosed < figures.oversize) {
        problem(QStringLiteral("%1 of %2 connections announcing an oversize frame stayed open")
                    .arg(figures.oversize - figures.oversizeClosed)
                    .arg(figures.oversize));
    }
    if (figures.plainAnsweredPing < figures.plan.plainConnections) {
        problem(QStringLiteral("%1 of %2 connections no longer answer a ping after the garbage")
                    .arg(figures.plan.plainConnections - figures.plainAnsweredPing)
                    .arg(figures.plan.plainConnections));
    }
}

enum class BurstEnd { answered, closed, silent };

// Garbage, then a sealed ping; the companion either handles the ping or closes.
BurstEnd sendBurst(PhoneSession& session, int count, std::mt19937_64& random) {
    PhoneConnection& connection = session.connection();
    for (int i = 0; i < count; ++i) {
        const QByteArray frame = garbageFrame(static_cast<quint32>(random() % 4097), random);
        // The companion may already have closed it on an earlier frame of this burst.
        if (!connection.isConnected()) {
            return BurstEnd::closed;
        }
        connection.sendRaw(frame);
    }
    if (!connection.isConnected()) {
        return BurstEnd::closed;
    }
    connection.send(HubMessage::make(HubMessageKind::ping));
    while (true) {
        const auto received = connection.receive(5s);
        using Status = PhoneConnection::Received::Status;
        switch (received.status) {
            case Status::message:
                if (received.message->kind == HubMessageKind::pong) {
                    return BurstEnd::answered;
                }
                break;  // a push: keep waiting
            case Status::closed:
                return BurstEnd::closed;
            case Status::undecodable:
            case Status::timedOut:
                return BurstEnd::silent;
        }
    }
}

// The authenticated sessions, on the calling thread (their waits need its event loop).
void sendSessionGarbage(quint16 port, const PhoneIdentity& identity, int frames,
                        GarbageFrames& figures, std::mutex& problemsLock) {
    const auto problem = [&](const QString& text) {
        const std::lock_guard lock(problemsLock);
        figures.problems.append(QStringLiteral("garbage (sessions): ") + text);
    };
    std::mt19937_64 random(figures.plan.seed + 1);
    std::vector<std::unique_ptr<PhoneSession>> sessions;
    for (int i = 0; i < figures.plan.sessions; ++i) {
        sessions.push_back(std::make_unique<PhoneSession>());
    }
    const auto reopen = [&](PhoneSession& session) {
        ++figures.handshakes;
        const auto opened = session.open(port, identity, 10s);
        if (!opened.ok()) {
            problem(QStringLiteral("a session cannot authenticate again: ") + opened.detail);
        }
        return opened.ok();
    };
    for (auto& session : sessions) {
        if (!reopen(*session)) {
            return;
        }
    }
    int silent = 0;
    while (figures.sessionFrames < frames) {
        PhoneSession& session =
            *sessions[static_cast<std::size_t>(figures.bursts) % sessions.size()];
        const int count = std::min(frames - figures.sessionFrames, 1 + int(random() % 20));
        figures.sessionFrames += count;
        ++figures.bursts;
        switch (sendBurst(session, count, random)) {
            case BurstEnd::answered:
                ++figures.burstsAnswered;
                break;
            case BurstEnd::closed:
                ++figures.burstsClosed;
                if (!reopen(session)) {
                    return;
                }
                break;
            case BurstEnd::silent:
                ++silent;
                if (!reopen(session)) {
                    return;
                }
                break;
        }
    }
    if (silent > 0) {
        problem(QStringLiteral("%1 bursts got neither a pong nor a close within 5 s").arg(silent));
    }
}

}  // namespace

GarbageFrames GarbageFrames::run(quint16 port, const PhoneIdentity& identity, const Plan& plan) {
    GarbageFrames figures;
    figures.plan = plan;
    const int sessionFrames = plan.sessions > 0 ? plan.frames * plan.sessionShare / 100 : 0;
    QElapsedTimer clock;
    clock.start();
    std::mutex problemsLock;
    std::thread plain(
        [&] { sendPlainGarbage(port, plan.frames - sessionFrames, figures, problemsLock); });
    sendSessionGarbage(port, identity, sessionFrames, figures, problemsLock);
    plain.join();
    figures.seconds = double(clock.elapsed()) / 1000;
    return figures;
}

QString GarbageFrames::summary() const {
    return QStringLiteral(
               "%1 frames in %2 s: %3 (%4 MiB) on %5 plain connections, %6 of them oversize "
               "(%7 closed by the companion), %8 of %5 still answering a ping afterwards; "
               "%9 on %10 authenticated sessions in %11 bursts (%12 answered, %13 ended in a "
               "close, %14 handshakes)")
        .arg(plainFrames + sessionFrames)
        .arg(seconds, 0, 'f', 1)
        .arg(plainFrames)
        .arg(double(plainBytes) / (1 << 20), 0, 'f', 1)
        .arg(plan.plainConnections)
        .arg(oversize)
        .arg(oversizeClosed)
        .arg(plainAnsweredPing)
        .arg(sessionFrames)
        .arg(plan.sessions)
        .arg(bursts)
        .arg(burstsAnswered)
        .arg(burstsClosed)
        .arg(handshakes);
}

}  // namespace kova
