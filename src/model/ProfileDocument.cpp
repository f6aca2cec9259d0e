#include "ProfileDocument.h"

#include "JsonObjectReader.h"
#include "JsonWriter.h"

namespace kova {

Json ProfileDocument::toJson() const {
    Json object = Json::object();
    object["version"] = version;
    Json list = Json::array();
    for (const auto& profile : profiles) {
        list.push_back(profile.toJson());
    }
    object["profiles"] = std::move(list);
    writeOptional(object, "activeProfileIndex", activeProfileIndex);
    return object;
}

ProfileDocument ProfileDocument::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "ProfileDocument");
    ProfileDocument document;
    document.version = reader.requiredInt("version");
    document.profiles =
        readArray<QList<DeckProfile>>(reader.requiredArray("profiles"), &DeckProfile::fromJson);
    document.activeProfileIndex = reader.optionalInt("activeProfileIndex");
    return document;
}

ProfileDocument ProfileDocument::fromJsonText(QByteArrayView text) {
    return fromJson(parseJson(text));
}

QByteArray ProfileDocument::toExportText() const {
    // nlohmann::json (not ordered_json) keeps its objects sorted by key.
    const nlohmann::json sorted = nlohmann::json::parse(toJson().dump());
    const std::string text = sorted.dump(2);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QList<DeckButton> ProfileDocument::allButtons() const {
    QList<DeckButton> buttons;
    for (const auto& profile : profiles) {
        for (const auto& page : profile.pages) {
            buttons.append(page.buttons);
        }
    }
    return buttons;
}

}  // namespace kova
