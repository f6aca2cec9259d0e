#include "scripts/ScheduledScript.h"

#include <algorithm>
#include <vector>

#include "model/JsonObjectReader.h"

namespace kova {

Json ScheduledScript::toJson() const {
    Json object = Json::object();
    object["id"] = toStd(id);
    object["label"] = toStd(label);
    object["scriptPath"] = toStd(scriptPath);
    object["schedule"] = toStd(schedule);
    return object;
}

ScheduledScript ScheduledScript::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "ScheduledScript");
    return {reader.requiredString("id"), reader.requiredString("label"),
            reader.requiredString("scriptPath"), reader.requiredString("schedule")};
}

QByteArray ScheduledScript::encodeList(const QList<ScheduledScript>& scripts) {
    Json array = Json::array();
    for (const ScheduledScript& script : scripts) {
        array.push_back(script.toJson());
    }
    return dumpJson(array);
}

QList<ScheduledScript> ScheduledScript::decodeList(QByteArrayView text) {
    const Json array = parseJson(text);
    if (!array.is_array()) {
        throw JsonError("ScheduledScript list: not a JSON array");
    }
    return readArray<QList<ScheduledScript>>(array, &ScheduledScript::fromJson);
}

void sortByLabel(QList<ScheduledScript>& scripts) {
    // QString's operator< compares UTF-16 units, which puts characters beyond U+FFFF before
    // U+E000–U+FFFF; code points keep the Unicode order.
    struct Keyed {
        QList<uint> key;
        ScheduledScript script;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(scripts.size()));
    for (ScheduledScript& script : scripts) {
        keyed.push_back(
            {script.label.normalized(QString::NormalizationForm_C).toUcs4(), std::move(script)});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    scripts.clear();
    for (Keyed& entry : keyed) {
        scripts.append(std::move(entry.script));
    }
}

}  // namespace kova
