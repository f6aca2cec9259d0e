#pragma once

#include <optional>
#include <vector>

#include <QByteArray>

namespace kova {

// One ping of the paired phone: when it was sent (SoakClock), how long the pong took, and
// whether it came. Crosses from the pinger process as one text line.
struct PingRecord {
    double sentAtMs = 0;
    double roundTripMs = 0;
    bool answered = false;

    QByteArray toLine() const;
    static std::optional<PingRecord> fromLine(const QByteArray& line);
};

// The pongs of the records sent in [fromMs, toMs].
struct PongFigures {
    int pings = 0;
    int unanswered = 0;
    int late = 0;  // answered later than the limit
    double worstMs = 0;
    double medianMs = 0;
    double p99Ms = 0;

    static PongFigures of(const std::vector<PingRecord>& records, double fromMs, double toMs,
                          double lateAfterMs);
};

}  // namespace kova
