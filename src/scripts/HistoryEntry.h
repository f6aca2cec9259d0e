#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "model/Json.h"

namespace kova {

// One finished scheduled run, as kept in the stored history (oldest first).
struct HistoryEntry {
    QDateTime date;  // when the result arrived; stored as seconds since 2001-01-01 00:00 UTC
    QString label;
    bool ok = false;
    std::optional<qint64> exitCode;  // the key is left out when absent
    QString summary;                 // the first characters of the result's message

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;

    Json toJson() const;
    // Throws JsonError; exitCode may be missing.
    static HistoryEntry fromJson(const Json& value);

    static QByteArray encodeList(const QList<HistoryEntry>& entries);
    static QList<HistoryEntry> decodeList(QByteArrayView text);

    // Seconds since 2001-01-01 00:00:00 UTC, and back (to the millisecond).
    static double referenceSeconds(const QDateTime& date);
    static QDateTime fromReferenceSeconds(double seconds);
};

}  // namespace kova
