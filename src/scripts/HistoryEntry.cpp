#include "scripts/HistoryEntry.h"

#include <cmath>

#include <QTimeZone>

#include "model/JsonObjectReader.h"
#include "model/JsonWriter.h"

namespace kova {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMSecs = 978'307'200'000;

}  // namespace

double HistoryEntry::referenceSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

QDateTime HistoryEntry::fromReferenceSeconds(double seconds) {
    const auto msecs = static_cast<qint64>(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs + referenceEpochMSecs, QTimeZone::utc());
}

Json HistoryEntry::toJson() const {
    Json object = Json::object();
    object["date"] = referenceSeconds(date);
    object["label"] = toStd(label);
    object["ok"] = ok;
    writeOptional(object, "exitCode", exitCode);
    object["summary"] = toStd(summary);
    return object;
}

HistoryEntry HistoryEntry::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "HistoryEntry");
    const auto seconds = reader.optionalDouble("date");
    if (!seconds || !std::isfinite(*seconds)) {
        reader.fail("date", "missing or not a number");
    }
    return {fromReferenceSeconds(*seconds), reader.requiredString("label"),
            reader.requiredBool("ok"), reader.optionalInt("exitCode"),
            reader.requiredString("summary")};
}

QByteArray HistoryEntry::encodeList(const QList<HistoryEntry>& entries) {
    Json array = Json::array();
    for (const HistoryEntry& entry : entries) {
        array.push_back(entry.toJson());
    }
    return dumpJson(array);
}

QList<HistoryEntry> HistoryEntry::decodeList(QByteArrayView text) {
    const Json array = parseJson(text);
    if (!array.is_array()) {
        throw JsonError("HistoryEntry list: not a JSON array");
    }
    return readArray<QList<HistoryEntry>>(array, &HistoryEntry::fromJson);
}

}  // namespace kova
