#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

#include "CompanionProbe.h"

namespace kova {

// Phase 2: unauthenticated connections that each announce a frame of `announced` bytes, send
// all of it but the last byte, and then idle: what a LAN host can make the companion hold
// without ever saying "hello". A companion that closes such a connection early passes too.
// Before they send, the companion must keep exactly as many of them as fit beside
// `strangersBeside` (phase 4's) within the 64 strangers it keeps in all.
struct PartialFrames {
    static constexpr qint64 announced = 1'900'000;

    int connections = 0;
    int keptBeforeSending = 0;  // still open once the companion has accepted them all
    int expectedKept = 0;
    qint64 sentEach = 0;  // header included
    int fullySent = 0;
    int closedWhileSending = 0;
    int openAfterHold = 0;
    qint64 rssBeforeKiB = 0;
    qint64 rssHeldKiB = 0;  // once every byte was read by the companion and held a while
    double sendSeconds = 0;
    QStringList problems;

    static PartialFrames run(const CompanionProbe& probe, quint16 port, int connections,
                             int strangersBeside, std::chrono::milliseconds hold);
    QString summary() const;
};

}  // namespace kova
