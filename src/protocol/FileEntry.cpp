#include "FileEntry.h"

#include "model/JsonObjectReader.h"

namespace kova {

Json FileEntry::toJson() const {
    Json object = Json::object();
    object["name"] = toStd(name);
    object["path"] = toStd(path);
    object["isDirectory"] = isDirectory;
    return object;
}

FileEntry FileEntry::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "FileEntry");
    return FileEntry{reader.requiredString("name"), reader.requiredString("path"),
                     reader.requiredBool("isDirectory")};
}

}  // namespace kova
