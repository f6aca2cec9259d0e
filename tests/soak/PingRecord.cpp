#include "PingRecord.h"

#include <algorithm>

#include <QList>

namespace kova {

QByteArray PingRecord::toLine() const {
    return "ping " + QByteArray::number(sentAtMs, 'f', 3) + ' ' +
           QByteArray::number(roundTripMs, 'f', 3) + ' ' + (answered ? '1' : '0');
}

std::optional<PingRecord> PingRecord::fromLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() != 4 || fields[0] != "ping") {
        return std::nullopt;
    }
    bool sentOk = false;
    bool tripOk = false;
    PingRecord record{fields[1].toDouble(&sentOk), fields[2].toDouble(&tripOk), fields[3] == "1"};
    if (!sentOk || !tripOk) {
        return std::nullopt;
    }
    return record;
}

PongFigures PongFigures::of(const std::vector<PingRecord>& records, double fromMs, double toMs,
                            double lateAfterMs) {
    PongFigures figures;
    std::vector<double> trips;
    for (const PingRecord& record : records) {
        if (record.sentAtMs < fromMs || record.sentAtMs > toMs) {
            continue;
        }
        ++figures.pings;
        if (!record.answered) {
            ++figures.unanswered;
            continue;
        }
        figures.late += record.roundTripMs > lateAfterMs;
        trips.push_back(record.roundTripMs);
    }
    if (!trips.empty()) {
        std::sort(trips.begin(), trips.end());
        figures.worstMs = trips.back();
        figures.medianMs = trips[trips.size() / 2];
        figures.p99Ms = trips[std::min(trips.size() - 1, trips.size() * 99 / 100)];
    }
    return figures;
}

}  // namespace kova
