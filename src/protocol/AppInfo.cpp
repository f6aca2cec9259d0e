#include "AppInfo.h"

#include "model/JsonObjectReader.h"

namespace kova {

Json AppInfo::toJson() const {
    Json object = Json::object();
    object["bundleId"] = toStd(bundleId);
    object["name"] = toStd(name);
    return object;
}

AppInfo AppInfo::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "AppInfo");
    return AppInfo{reader.requiredString("bundleId"), reader.requiredString("name")};
}

}  // namespace kova
