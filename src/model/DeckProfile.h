#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

#include "DeckPage.h"
#include "Json.h"

namespace kova {

// One deck. `appBundleId` links it to a desktop application, so the phone can switch to it
// when that application comes to the front.
struct DeckProfile {
    QUuid id;
    QString name;
    QList<DeckPage> pages;
    std::optional<QString> appBundleId;
    std::optional<QString> symbol;

    friend bool operator==(const DeckProfile&, const DeckProfile&) = default;

    Json toJson() const;
    static DeckProfile fromJson(const Json& value);  // throws JsonError
};

}  // namespace kova
