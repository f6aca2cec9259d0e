#pragma once

#include <QString>
#include <QStringList>

namespace kova {

// Phase 1: connections opened and ended one after another, in three ways in turn: a plain
// close, a reset, and a close after half a frame header.
struct ConnectCloseCycles {
    int cycles = 0;
    int closed = 0;
    int reset = 0;
    int afterHalfHeader = 0;
    double seconds = 0;
    // A connect that finds the companion's listen queue full is retried by the kernel after 1 s.
    double slowestConnectMs = 0;
    int connectsOverHalfSecond = 0;
    QStringList problems;

    static ConnectCloseCycles run(quint16 port, int cycles);
    QString summary() const;
};

}  // namespace kova
