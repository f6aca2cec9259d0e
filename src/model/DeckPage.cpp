#include "DeckPage.h"

#include "JsonObjectReader.h"
#include "JsonWriter.h"

namespace kova {

Json DeckPage::toJson() const {
    Json object = Json::object();
    object["id"] = uuidText(id);
    object["name"] = toStd(name);
    Json list = Json::array();
    for (const auto& button : buttons) {
        list.push_back(button.toJson());
    }
    object["buttons"] = std::move(list);
    return object;
}

DeckPage DeckPage::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "DeckPage");
    DeckPage page;
    page.id = reader.requiredUuid("id");
    page.name = reader.requiredString("name");
    page.buttons =
        readArray<QList<DeckButton>>(reader.requiredArray("buttons"), &DeckButton::fromJson);
    return page;
}

}  // namespace kova
