#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "DeckButton.h"
#include "Json.h"

namespace kova {

// One page of buttons, in display order.
struct DeckPage {
    QUuid id;
    QString name;
    QList<DeckButton> buttons;

    friend bool operator==(const DeckPage&, const DeckPage&) = default;

    Json toJson() const;
    static DeckPage fromJson(const Json& value);  // throws JsonError
};

}  // namespace kova
