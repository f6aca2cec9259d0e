#pragma once

#include <QString>

#include "model/Json.h"

namespace kova {

// The phone's appearance choices as raw texts. A text that names no case (say, from a newer
// phone) is kept as it is and sent back unchanged; nothing maps it to a default.
struct AppearanceSettings {
    QString themeRaw;
    QString wallpaperRaw;
    QString surfaceRaw;
    QString buttonSizeRaw;
    bool showLabels = false;
    bool keepAwake = false;

    friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;

    Json toJson() const;
    static AppearanceSettings fromJson(const Json& value);  // all six keys required
};

}  // namespace kova
