#include "PartialFrames.h"

#include <algorithm>
#include <poll.h>
#include <thread>
#include <vector>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtEndian>

#include "RawSocket.h"
#include "SoakAddresses.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

constexpr qint64 blockSize = 256 * 1024;

QByteArray partialFrame() {
    QByteArray frame(4 + PartialFrames::announced - 1, 'k');
    qToBigEndian(static_cast<quint32>(PartialFrames::announced), frame.data());
    return frame;
}

struct Sender {
    RawSocket socket;
    qint64 sent = 0;
};

constexpr qint64 closedByPeer = -1;

// Writes the frame on every connection as fast as the companion takes it, or until it closes
// the connection.
void sendEverywhere(std::vector<Sender>& senders, const QByteArray& frame) {
    const QDeadlineTimer deadline(120s);
    while (!deadline.hasExpired()) {
        std::vector<pollfd> waiting;
        std::vector<Sender*> owners;
        for (Sender& sender : senders) {
            if (sender.sent < frame.size() && sender.sent != closedByPeer) {
                waiting.push_back({sender.socket.descriptor(), POLLOUT, 0});
                owners.push_back(&sender);
            }
        }
        if (waiting.empty()) {
            return;
        }
        ::poll(waiting.data(), waiting.size(), 100);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents == 0) {
                continue;
            }
            Sender& sender = *owners[i];
            const qint64 length = std::min(blockSize, frame.size() - sender.sent);
            const qint64 written =
                sender.socket.sendSome(QByteArrayView(frame).sliced(sender.sent, length));
            sender.sent = written < 0 ? closedByPeer : sender.sent + written;
        }
    }
}

bool closedByCompanion(Sender& sender) {
    QByteArray ignored;
    return sender.socket.receiveInto(ignored, 0ms) == RawSocket::ReadState::closed;
}

// True once the companion has read every byte or closed the connection (it closes a stranger's
// connection that announces a large frame): none left in our send queues of open connections
// or in its receive queues.
bool waitUntilRead(std::vector<Sender>& senders, const CompanionProbe& probe) {
    const QDeadlineTimer deadline(60s);
    while (!deadline.hasExpired()) {
        const bool sent = std::all_of(senders.begin(), senders.end(), [](Sender& sender) {
            return sender.socket.unsentBytes() <= 0 || closedByCompanion(sender);
        });
        if (sent && probe.unreadBytes() == 0) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

int stillOpen(std::vector<Sender>& senders) {
    int open = 0;
    for (Sender& sender : senders) {
        open += !closedByCompanion(sender);
    }
    return open;
}

// Once the companion has accepted every connection (and closed those it makes room by).
bool waitUntilAccepted(const CompanionProbe& probe) {
    const QDeadlineTimer deadline(10s);
    while (probe.pendingAccepts() > 0) {
        if (deadline.hasExpired()) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    // The closes of the last accepts are on their way.
    std::this_thread::sleep_for(200ms);
    return true;
}

// More strangers than the companion keeps: it closes the oldest of them, never one that has
// said "hello" while one that has not is there, so phase 4's slow strangers stay and phase 2
// keeps what is left of the 64.
int keptOf(int connections, int strangersBeside) {
    return std::clamp(SoakAddresses::strangersInAll - strangersBeside, 0, connections);
}

void countKept(PartialFrames& figures, std::vector<Sender>& senders, const CompanionProbe& probe,
               int strangersBeside) {
    if (!waitUntilAccepted(probe)) {
        figures.problems.append(
            QStringLiteral("partial frames: the companion did not accept every connection "
                           "within 10 s"));
    }
    figures.keptBeforeSending = stillOpen(senders);
    figures.expectedKept = keptOf(figures.connections, strangersBeside);
    if (figures.keptBeforeSending != figures.expectedKept) {
        figures.problems.append(QStringLiteral("partial frames: the companion kept %1 of %2 "
                                               "connections that had not said \"hello\", not "
                                               "%3 (at most %4 strangers, %5 of them phase 4's)")
                                    .arg(figures.keptBeforeSending)
                                    .arg(figures.connections)
                                    .arg(figures.expectedKept)
                                    .arg(SoakAddresses::strangersInAll)
                                    .arg(strangersBeside));
    }
}

}  // namespace

PartialFrames PartialFrames::run(const CompanionProbe& probe, quint16 port, int connections,
                                 int strangersBeside, std::chrono::milliseconds hold) {
    PartialFrames figures;
    figures.rssBeforeKiB = probe.rssKiB();
    std::vector<Sender> senders;
    for (int i = 0; i < connections; ++i) {
        const quint32 source = SoakAddresses::spread(SoakAddresses::partialFrames, i);
        RawSocket socket = RawSocket::connectTo(port, source, 5s);
        if (socket.isValid()) {
            senders.push_back({std::move(socket), 0});
        }
    }
    figures.connections = static_cast<int>(senders.size());
    if (figures.connections < connections) {
        figures.problems.append(QStringLiteral("partial frames: %1 of %2 connections failed")
                                    .arg(connections - figures.connections)
                                    .arg(connections));
    }
    countKept(figures, senders, probe, strangersBeside);
    const QByteArray frame = partialFrame();
    figures.sentEach = frame.size();
    QElapsedTimer clock;
    clock.start();
    sendEverywhere(senders, frame);
    for (const Sender& sender : senders) {
        figures.fullySent += sender.sent == frame.size();
        figures.closedWhileSending += sender.sent == closedByPeer;
    }
    if (!waitUntilRead(senders, probe)) {
        figures.problems.append(
            QStringLiteral("partial frames: the companion did not read "
                           "every byte within 60 s"));
    }
    figures.sendSeconds = double(clock.elapsed()) / 1000;
    std::this_thread::sleep_for(hold);
    figures.rssHeldKiB = probe.rssKiB();
    figures.openAfterHold = stillOpen(senders);
    // Closing such a connection is a fine answer too; only a stalled one is a problem.
    if (figures.fullySent + figures.closedWhileSending < figures.connections) {
        figures.problems.append(
            QStringLiteral("partial frames: %1 of %2 connections neither took "
                           "the partial frame nor were closed")
                .arg(figures.connections - figures.fullySent - figures.closedWhileSending)
                .arg(figures.connections));
    }
    return figures;  // the connections close here
}

QString PartialFrames::summary() const {
    const double heldMiB = double(rssHeldKiB - rssBeforeKiB) / 1024;
    return QStringLiteral(
               "%1 connections, %12 of them kept by the companion before a byte was sent (%13 "
               "expected); %2 of them sent %3 bytes of a %4-byte frame (%5 closed by the "
               "companion first), all read in %6 s; %7 still open after the hold; RSS %8 → %9 "
               "MiB while held (+%10 MiB, %11 KiB per connection)")
        .arg(connections)
        .arg(fullySent)
        .arg(sentEach)
        .arg(announced)
        .arg(closedWhileSending)
        .arg(sendSeconds, 0, 'f', 1)
        .arg(openAfterHold)
        .arg(double(rssBeforeKiB) / 1024, 0, 'f', 1)
        .arg(double(rssHeldKiB) / 1024, 0, 'f', 1)
        .arg(heldMiB, 0, 'f', 1)
        .arg(connections > 0 ? (rssHeldKiB - rssBeforeKiB) / connections : 0)
        .arg(keptBeforeSending)
        .arg(expectedKept);
}

}  // namespace kova
