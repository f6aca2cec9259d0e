#include "ConnectCloseCycles.h"

#include <algorithm>

#include <QElapsedTimer>

#include "RawSocket.h"
#include "SoakAddresses.h"

namespace kova {

namespace {

constexpr auto connectTimeout = std::chrono::seconds(5);
constexpr qint64 timeLimitMs = 120'000;

}  // namespace

ConnectCloseCycles ConnectCloseCycles::run(quint16 port, int cycles) {
    ConnectCloseCycles figures;
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    for (int i = 0; i < cycles && clock.elapsed() < timeLimitMs; ++i) {
        const qint64 before = clock.nsecsElapsed();
        // An address of its own: should the companion still hold 8 connections ended here, a
        // new one closes the oldest of them, never a stranger of another phase.
        RawSocket socket = RawSocket::connectTo(port, SoakAddresses::connectClose, connectTimeout);
        const double connectMs = double(clock.nsecsElapsed() - before) / 1e6;
        figures.slowestConnectMs = std::max(figures.slowestConnectMs, connectMs);
        figures.connectsOverHalfSecond += connectMs > 500;
        if (!socket.isValid()) {
            ++failed;
            continue;
        }
        ++figures.cycles;
        switch (i % 3) {
            case 0:
                socket.close();
                ++figures.closed;
                break;
            case 1:
                socket.reset();
                ++figures.reset;
                break;
            default:
                (void)socket.sendAll(QByteArrayView("\0\0", 2), connectTimeout);
                socket.close();
                ++figures.afterHalfHeader;
                break;
        }
    }
    figures.seconds = double(clock.elapsed()) / 1000;
    if (failed > 0) {
        figures.problems.append(QStringLiteral("connect/close: %1 connections failed").arg(failed));
    }
    if (figures.cycles + failed < cycles) {
        figures.problems.append(
            QStringLiteral("connect/close: only %1 of %2 cycles within the time limit")
                .arg(figures.cycles + failed)
                .arg(cycles));
    }
    return figures;
}

QString ConnectCloseCycles::summary() const {
    return QStringLiteral(
               "%1 cycles in %2 s (%3 closed, %4 reset, %5 closed after half a "
               "header); %7 connects took over 0.5 s, the slowest %6 ms")
        .arg(cycles)
        .arg(seconds, 0, 'f', 2)
        .arg(closed)
        .arg(reset)
        .arg(afterHalfHeader)
        .arg(slowestConnectMs, 0, 'f', 1)
        .arg(connectsOverHalfSecond);
}

}  // namespace kova
