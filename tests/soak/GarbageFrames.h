#pragma once

#include <QString>
#include <QStringList>

#include "client/PhoneIdentity.h"

namespace kova {

// Phase 3: frames of random length and random bytes. Most go to plain connections that
// never say "hello", where the companion drops each frame and keeps the connection (each is
// replaced after 8 s, before the companion would close it for its silence); a few announce
// more than a stranger may send, and those connections must be closed.
// The rest go, in bursts followed by a ping, to authenticated sessions of the paired phone
// (never the pinger's): there a dropped frame with another whole one behind it closes the
// connection, so each burst ends in a pong or a close, and a closed session is reopened.
struct GarbageFrames {
    struct Plan {
        int frames = 0;
        int plainConnections = 8;
        int sessions = 2;
        int sessionShare = 5;  // percent of the frames that go to the sessions
        quint64 seed = 1;
    };

    int plainFrames = 0;
    qint64 plainBytes = 0;
    int oversize = 0;
    int oversizeClosed = 0;
    int plainAnsweredPing = 0;  // at the end, out of plainConnections
    int sessionFrames = 0;
    int bursts = 0;
    int burstsAnswered = 0;
    int burstsClosed = 0;
    int handshakes = 0;
    double seconds = 0;
    Plan plan;
    QStringList problems;

    static GarbageFrames run(quint16 port, const PhoneIdentity& identity, const Plan& plan);
    QString summary() const;
};

}  // namespace kova
