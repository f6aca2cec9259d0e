#include "DeckProfile.h"

#include "JsonObjectReader.h"
#include "JsonWriter.h"

namespace kova {

Json DeckProfile::toJson() const {
    Json object = Json::object();
    object["id"] = uuidText(id);
    object["name"] = toStd(name);
    Json list = Json::array();
    for (const auto& page : pages) {
        list.push_back(page.toJson());
    }
    object["pages"] = std::move(list);
    writeOptional(object, "appBundleId", appBundleId);
    writeOptional(object, "symbol", symbol);
    return object;
}

DeckProfile DeckProfile::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "DeckProfile");
    DeckProfile profile;
    profile.id = reader.requiredUuid("id");
    profile.name = reader.requiredString("name");
    profile.pages = readArray<QList<DeckPage>>(reader.requiredArray("pages"), &DeckPage::fromJson);
    profile.appBundleId = reader.optionalString("appBundleId");
    profile.symbol = reader.optionalString("symbol");
    return profile;
}

}  // namespace kova
