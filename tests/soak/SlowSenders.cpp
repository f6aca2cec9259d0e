#include "SlowSenders.h"

#include <algorithm>
#include <poll.h>
#include <vector>

#include <QElapsedTimer>

#include "SilentStranger.h"
#include "SlowStranger.h"
#include "SoakAddresses.h"
#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"

namespace kova {

namespace {

constexpr qint64 maximumRunMs = 600'000;
constexpr qint64 bytesPerTick = 2;
// The companion closes a stranger 5 minutes after its "hello" (a timer that may fire 5 %
// early). A frame takes about 30 s to drip, so a connection replaced at the first frame
// boundary after 200 s is gone well before.
constexpr qint64 renewAfterMs = 200'000;

// Waits until `untilMs` on `clock`, reading whatever the companion answers or closes meanwhile.
void readUntil(std::vector<SlowStranger>& strangers, SilentStranger& silent,
               const QElapsedTimer& clock, qint64 untilMs) {
    while (clock.elapsed() < untilMs) {
        std::vector<pollfd> waiting;
        // A negative descriptor is skipped by poll: a closed socket would wake it forever.
        for (const SlowStranger& stranger : strangers) {
            waiting.push_back({stranger.descriptor(), POLLIN, 0});
        }
        waiting.push_back({silent.descriptor(), POLLIN, 0});
        const auto wait = std::max<qint64>(0, untilMs - clock.elapsed());
        ::poll(waiting.data(), waiting.size(), static_cast<int>(wait));
        for (std::size_t i = 0; i < strangers.size(); ++i) {
            if (waiting[i].revents != 0) {
                strangers[i].readReplies();
            }
        }
        silent.check();
    }
}

void renewThoseDue(std::vector<SlowStranger>& strangers, qsizetype frameSize,
                   QStringList& problems) {
    for (SlowStranger& stranger : strangers) {
        QString problem;
        if (stranger.dueForRenewal(frameSize, renewAfterMs) && !stranger.connect(problem)) {
            problems.append(QStringLiteral("slow senders: a replacement connection: ") + problem);
        }
    }
}

}  // namespace

SlowSenders::SlowSenders(quint16 port, QString pairingCode, int connections,
                         std::chrono::seconds minimumRun)
    : m_port(port),
      m_pairingCode(std::move(pairingCode)),
      m_connections(connections),
      m_minimumRun(minimumRun),
      m_thread([this] { run(); }) {}

SlowSenders::~SlowSenders() {
    m_finishing = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int SlowSenders::waitUntilConnected() {
    return m_connectedCount.valid() ? m_connectedCount.get() : m_figures.connections;
}

SlowSenders::Figures SlowSenders::finish() {
    m_finishing = true;
    m_thread.join();
    return m_figures;
}

void SlowSenders::run() {
    const SymmetricKey pairingKey = HubCrypto::derivePairingKey(m_pairingCode);
    std::vector<SlowStranger> strangers;
    QStringList failures;
    for (int i = 0; i < m_connections; ++i) {
        SlowStranger stranger(m_port, SoakAddresses::spread(SoakAddresses::slowStrangers, i),
                              pairingKey);
        QString problem;
        if (stranger.connect(problem)) {
            strangers.push_back(std::move(stranger));
        } else {
            failures.append(problem);
        }
    }
    m_figures.connections = static_cast<int>(strangers.size());
    m_figures.addresses = (m_figures.connections + SoakAddresses::strangersPerAddress - 1) /
                          SoakAddresses::strangersPerAddress;
    m_connected.set_value(m_figures.connections);
    if (!failures.isEmpty()) {
        m_figures.problems.append(QStringLiteral("slow senders: %1 of %2 strangers failed (%3)")
                                      .arg(failures.size())
                                      .arg(m_connections)
                                      .arg(failures.first()));
    }
    if (strangers.empty()) {
        return;
    }
    // One sealed frame sent again and again: the companion keeps no record of nonces.
    const QByteArray frame =
        HubCodec::encodeFrame(HubMessage::make(HubMessageKind::ping), pairingKey);
    SilentStranger silent;
    const qint64 minimumMs = std::chrono::milliseconds(m_minimumRun).count();
    QElapsedTimer clock;
    clock.start();
    const auto done = [&] {
        return m_finishing && clock.elapsed() >= minimumMs && (!m_silentWanted || silent.settled());
    };
    for (qint64 tick = 1; !done() && clock.elapsed() < maximumRunMs; ++tick) {
        if (m_silentWanted && !silent.opened()) {
            silent.open(m_port, SoakAddresses::silentStranger);
        }
        renewThoseDue(strangers, frame.size(), m_figures.problems);
        for (SlowStranger& stranger : strangers) {
            stranger.drip(frame, bytesPerTick);
        }
        readUntil(strangers, silent, clock, tick * 1000);
    }
    m_figures.seconds = double(clock.elapsed()) / 1000;
    // The pong of the frame completed last is given a moment to arrive.
    readUntil(strangers, silent, clock, clock.elapsed() + 3000);
    summarize(strangers, silent, frame.size());
}

void SlowSenders::summarize(const std::vector<SlowStranger>& strangers,
                            const SilentStranger& silent, qsizetype frameSize) {
    m_figures.bytesEach = strangers.front().sent();
    m_figures.fewestPongs = strangers.front().pongs();
    int unexpected = 0;
    for (const SlowStranger& stranger : strangers) {
        m_figures.bytesEach = std::min(m_figures.bytesEach, stranger.sent());
        m_figures.fewestPongs = std::min(m_figures.fewestPongs, stranger.pongs());
        m_figures.closedByCompanion += stranger.closed();
        m_figures.renewals += stranger.renewals();
        unexpected += stranger.unexpected(frameSize);
    }
    m_figures.framesEach = m_figures.bytesEach / frameSize;
    if (m_figures.closedByCompanion > 0) {
        m_figures.problems.append(
            QStringLiteral("slow senders: %1 strangers dropped").arg(m_figures.closedByCompanion));
    }
    if (unexpected > 0) {
        m_figures.problems.append(
            QStringLiteral("slow senders: %1 strangers did not get one pong per ping frame")
                .arg(unexpected));
    }
    if (silent.opened()) {
        m_figures.silentClosedAfter = silent.closedAfterSeconds();
        if (!silent.problem().isEmpty()) {
            m_figures.problems.append(QStringLiteral("slow senders: ") + silent.problem());
        }
    }
}

QString SlowSenders::Figures::summary() const {
    const QString silent =
        silentClosedAfter >= 0
            ? QStringLiteral("; the silent connection closed by the companion after %1 s")
                  .arg(silentClosedAfter, 0, 'f', 1)
            : QString();
    return QStringLiteral(
               "%1 strangers from %2 for %3 s: %4 bytes each (%5 whole ping frames), at least "
               "%6 pongs each, %7 dropped by the companion, %8 replaced%9")
        .arg(connections)
        .arg(addresses == 1 ? QStringLiteral("1 address")
                            : QStringLiteral("%1 addresses").arg(addresses))
        .arg(seconds, 0, 'f', 1)
        .arg(bytesEach)
        .arg(framesEach)
        .arg(fewestPongs)
        .arg(closedByCompanion)
        .arg(renewals)
        .arg(silent);
}

}  // namespace kova
