#pragma once

#include <optional>

#include <QString>
#include <QUuid>

#include "HubActionType.h"
#include "Json.h"

namespace kova {

// One button of a deck page: an action type and the parameters that action needs.
// The display options (variant, panelFace, panelSeconds, panelDate) belong to the phone;
// the desktop carries them unchanged.
struct DeckButton {
    QUuid id;
    HubActionType type = HubActionType::launchApp;
    QString label;
    QString symbol;
    std::optional<QString> bundleId;
    std::optional<QString> keys;
    std::optional<QString> shortcutName;
    std::optional<QString> url;
    std::optional<QString> scheme;
    std::optional<QString> variant;
    std::optional<QString> panelFace;
    std::optional<bool> panelSeconds;
    std::optional<QString> panelDate;
    std::optional<QString> scriptPath;
    std::optional<QString> schedule;

    friend bool operator==(const DeckButton&, const DeckButton&) = default;

    Json toJson() const;
    // Throws JsonError; a type outside the twelve raw values fails the read.
    static DeckButton fromJson(const Json& value);
};

}  // namespace kova
