#pragma once

#include <QList>
#include <QString>

#include "model/Json.h"

namespace kova {

// One script button that runs on a schedule; stored as JSON with all four keys required.
struct ScheduledScript {
    QString id;  // the owning button's id, upper-case UUID text
    QString label;
    QString scriptPath;
    QString schedule;  // a ScheduleRule text form (an unparsable one never runs)

    friend bool operator==(const ScheduledScript&, const ScheduledScript&) = default;

    Json toJson() const;
    // Throws JsonError when a key is missing, null or not a string.
    static ScheduledScript fromJson(const Json& value);

    // A JSON array, all or nothing: one bad entry and no list is read (JsonError).
    static QByteArray encodeList(const QList<ScheduledScript>& scripts);
    static QList<ScheduledScript> decodeList(QByteArrayView text);
};

// Ascending by label compared by Unicode code points after canonical composition (NFC),
// case-sensitive, no locale; stable, so equal labels keep their order.
void sortByLabel(QList<ScheduledScript>& scripts);

}  // namespace kova
