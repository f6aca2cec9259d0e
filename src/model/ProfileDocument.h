#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "DeckProfile.h"
#include "Json.h"

namespace kova {

// The phone's whole deck configuration. `version` is the phone's; the desktop only
// preserves it. `activeProfileIndex` is not checked against `profiles`.
// Like the phone's own record, it has no equality.
struct ProfileDocument {
    qint64 version = 0;
    QList<DeckProfile> profiles;
    std::optional<qint64> activeProfileIndex;

    Json toJson() const;
    static ProfileDocument fromJson(const Json& value);  // throws JsonError

    // The whole document from a JSON text; throws JsonError.
    static ProfileDocument fromJsonText(QByteArrayView text);
    // Pretty-printed, keys sorted, for the exported file.
    QByteArray toExportText() const;

    // Every button, profiles in order, pages in order, buttons in order.
    QList<DeckButton> allButtons() const;
};

}  // namespace kova
