#include "DeckButton.h"

#include "JsonObjectReader.h"
#include "JsonWriter.h"

namespace kova {

Json DeckButton::toJson() const {
    Json object = Json::object();
    object["id"] = uuidText(id);
    object["type"] = toStd(rawValue(type));
    object["label"] = toStd(label);
    object["symbol"] = toStd(symbol);
    writeOptional(object, "bundleId", bundleId);
    writeOptional(object, "keys", keys);
    writeOptional(object, "shortcutName", shortcutName);
    writeOptional(object, "url", url);
    writeOptional(object, "scheme", scheme);
    writeOptional(object, "variant", variant);
    writeOptional(object, "panelFace", panelFace);
    writeOptional(object, "panelSeconds", panelSeconds);
    writeOptional(object, "panelDate", panelDate);
    writeOptional(object, "scriptPath", scriptPath);
    writeOptional(object, "schedule", schedule);
    return object;
}

DeckButton DeckButton::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "DeckButton");
    DeckButton button;
    button.id = reader.requiredUuid("id");
    const auto type = fromRawValue<HubActionType>(reader.requiredString("type"));
    if (!type) {
        reader.fail("type", "not an action type");
    }
    button.type = *type;
    button.label = reader.requiredString("label");
    button.symbol = reader.requiredString("symbol");
    button.bundleId = reader.optionalString("bundleId");
    button.keys = reader.optionalString("keys");
    button.shortcutName = reader.optionalString("shortcutName");
    button.url = reader.optionalString("url");
    button.scheme = reader.optionalString("scheme");
    button.variant = reader.optionalString("variant");
    button.panelFace = reader.optionalString("panelFace");
    button.panelSeconds = reader.optionalBool("panelSeconds");
    button.panelDate = reader.optionalString("panelDate");
    button.scriptPath = reader.optionalString("scriptPath");
    button.schedule = reader.optionalString("schedule");
    return button;
}

}  // namespace kova
