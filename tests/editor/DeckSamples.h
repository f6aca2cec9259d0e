#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

#include "model/DeckProfile.h"
#include "protocol/AppearanceSettings.h"

namespace kova {

// Small documents the editor's tests build on.
struct DeckSamples {
    // A deck of one page with `buttons`.
    static DeckProfile deck(const QString& name, const QList<DeckButton>& buttons = {},
                            const std::optional<QString>& symbol = std::nullopt) {
        DeckPage page{QUuid::createUuid(), QStringLiteral("ページ 1"), buttons};
        return DeckProfile{QUuid::createUuid(), name, {page}, std::nullopt, symbol};
    }

    static DeckButton button(HubActionType type, const QString& label) {
        DeckButton made;
        made.id = QUuid::createUuid();
        made.type = type;
        made.label = label;
        made.symbol = QStringLiteral("star");
        return made;
    }

    static AppearanceSettings creamAppearance() {
        return {QStringLiteral("cream"),
                QStringLiteral("none"),
                QStringLiteral("glass"),
                QStringLiteral("medium"),
                true,
                false};
    }
};

}  // namespace kova
