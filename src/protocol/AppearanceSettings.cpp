#include "AppearanceSettings.h"

#include "model/JsonObjectReader.h"

namespace kova {

Json AppearanceSettings::toJson() const {
    Json object = Json::object();
    object["themeRaw"] = toStd(themeRaw);
    object["wallpaperRaw"] = toStd(wallpaperRaw);
    object["surfaceRaw"] = toStd(surfaceRaw);
    object["buttonSizeRaw"] = toStd(buttonSizeRaw);
    object["showLabels"] = showLabels;
    object["keepAwake"] = keepAwake;
    return object;
}

AppearanceSettings AppearanceSettings::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "AppearanceSettings");
    AppearanceSettings settings;
    settings.themeRaw = reader.requiredString("themeRaw");
    settings.wallpaperRaw = reader.requiredString("wallpaperRaw");
    settings.surfaceRaw = reader.requiredString("surfaceRaw");
    settings.buttonSizeRaw = reader.requiredString("buttonSizeRaw");
    settings.showLabels = reader.requiredBool("showLabels");
    settings.keepAwake = reader.requiredBool("keepAwake");
    return settings;
}

}  // namespace kova
