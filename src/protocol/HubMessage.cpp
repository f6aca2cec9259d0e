#include "HubMessage.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/JsonObjectReader.h"
#include "model/JsonWriter.h"
#include "protocol/Base64.h"
#include "protocol/BytesFieldScanner.h"

namespace kova {

struct HubMessage::BytesField {
    const char* key;
    const std::optional<QByteArray>& value;
};

namespace {

template <typename Record>
Json listJson(const QList<Record>& records) {
    Json list = Json::array();
    for (const auto& record : records) {
        list.push_back(record.toJson());
    }
    return list;
}

std::optional<QByteArray> optionalBytes(const JsonObjectReader& reader, const char* key) {
    const Json* value = reader.optionalValue(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        reader.fail(key, "not a Base64 string");
    }
    auto bytes = Base64::decode(value->get_ref<const std::string&>());
    if (!bytes) {
        reader.fail(key, "not valid Base64");
    }
    return bytes;
}

template <typename Record>
std::optional<QList<Record>> optionalList(const JsonObjectReader& reader, const char* key) {
    if (reader.optionalValue(key) == nullptr) {
        return std::nullopt;
    }
    return readArray<QList<Record>>(reader.requiredArray(key), &Record::fromJson);
}

template <typename Record>
std::optional<Record> optionalRecord(const JsonObjectReader& reader, const char* key) {
    if (reader.optionalValue(key) == nullptr) {
        return std::nullopt;
    }
    return Record::fromJson(reader.requiredObject(key));
}

HubMessageKind readKind(const JsonObjectReader& reader) {
    const auto kind = fromRawValue<HubMessageKind>(reader.requiredString("kind"));
    if (!kind) {
        reader.fail("kind", "not a message kind");
    }
    return *kind;
}

}  // namespace

HubMessage HubMessage::make(HubMessageKind kind) {
    HubMessage message;
    message.kind = kind;
    return message;
}

HubMessage HubMessage::challenge(const QByteArray& nonce) {
    HubMessage message = make(HubMessageKind::challenge);
    message.nonce = nonce;
    return message;
}

HubMessage HubMessage::error(const QString& text) {
    HubMessage message = make(HubMessageKind::error);
    message.message = text;
    return message;
}

HubMessage HubMessage::paired(const QByteArray& token) {
    HubMessage message = make(HubMessageKind::paired);
    message.token = token;
    return message;
}

HubMessage HubMessage::result(bool ok, const std::optional<QString>& text) {
    HubMessage message = make(HubMessageKind::result);
    message.ok = ok;
    message.message = text;
    return message;
}

HubMessage HubMessage::appList(const QList<AppInfo>& apps) {
    HubMessage message = make(HubMessageKind::appList);
    message.apps = apps;
    return message;
}

HubMessage HubMessage::icon(const QString& bundleId, const std::optional<QByteArray>& png) {
    HubMessage message = make(HubMessageKind::icon);
    message.bundleId = bundleId;
    message.iconPNG = png;
    return message;
}

HubMessage HubMessage::fileList(const QString& path, const QList<FileEntry>& entries) {
    HubMessage message = make(HubMessageKind::fileList);
    message.path = path;
    message.entries = entries;
    return message;
}

HubMessage HubMessage::updateProfiles(const ProfileDocument& document) {
    HubMessage message = make(HubMessageKind::updateProfiles);
    message.profileDoc = document;
    return message;
}

HubMessage HubMessage::updateAppearance(const AppearanceSettings& appearance) {
    HubMessage message = make(HubMessageKind::updateAppearance);
    message.appearance = appearance;
    return message;
}

std::array<HubMessage::BytesField, 5> HubMessage::bytesFields() const {
    return {{{"nonce", nonce},
             {"hmac", hmac},
             {"token", token},
             {"iconPNG", iconPNG},
             {"fileData", fileData}}};
}

Json HubMessage::toJson() const {
    Json object = jsonWithoutBytes();
    for (const auto& field : bytesFields()) {
        if (field.value) {
            object[field.key] = Base64::encode(*field.value).toStdString();
        }
    }
    return object;
}

Json HubMessage::jsonWithoutBytes() const {
    Json object = Json::object();
    object["kind"] = toStd(rawValue(kind));
    object["version"] = version;
    writeOptional(object, "deviceID", deviceID);
    writeOptional(object, "deviceName", deviceName);
    writeOptional(object, "code", code);
    if (action) {
        object["action"] = action->toJson();
    }
    writeOptional(object, "ok", ok);
    writeOptional(object, "message", message);
    if (apps) {
        object["apps"] = listJson(*apps);
    }
    writeOptional(object, "bundleId", bundleId);
    writeOptional(object, "path", path);
    if (entries) {
        object["entries"] = listJson(*entries);
    }
    writeOptional(object, "offset", offset);
    writeOptional(object, "totalSize", totalSize);
    writeOptional(object, "isLast", isLast);
    writeOptional(object, "actionId", actionId);
    writeOptional(object, "exitCode", exitCode);
    writeOptional(object, "duration", duration);
    writeOptional(object, "scriptOutput", scriptOutput);
    writeOptional(object, "scheduled", scheduled);
    writeOptional(object, "text", text);
    if (profileDoc) {
        object["profileDoc"] = profileDoc->toJson();
    }
    if (appearance) {
        object["appearance"] = appearance->toJson();
    }
    return object;
}

HubMessage HubMessage::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "HubMessage");
    HubMessage m;
    m.kind = readKind(reader);
    m.version = reader.requiredInt("version");
    m.deviceID = reader.optionalString("deviceID");
    m.deviceName = reader.optionalString("deviceName");
    m.nonce = optionalBytes(reader, "nonce");
    m.hmac = optionalBytes(reader, "hmac");
    m.code = reader.optionalString("code");
    m.token = optionalBytes(reader, "token");
    m.action = optionalRecord<DeckButton>(reader, "action");
    m.ok = reader.optionalBool("ok");
    m.message = reader.optionalString("message");
    m.apps = optionalList<AppInfo>(reader, "apps");
    m.bundleId = reader.optionalString("bundleId");
    m.iconPNG = optionalBytes(reader, "iconPNG");
    m.path = reader.optionalString("path");
    m.entries = optionalList<FileEntry>(reader, "entries");
    m.fileData = optionalBytes(reader, "fileData");
    m.offset = reader.optionalInt("offset");
    m.totalSize = reader.optionalInt("totalSize");
    m.isLast = reader.optionalBool("isLast");
    m.actionId = reader.optionalString("actionId");
    m.exitCode = reader.optionalInt("exitCode");
    m.duration = reader.optionalDouble("duration");
    m.scriptOutput = reader.optionalString("scriptOutput");
    m.scheduled = reader.optionalBool("scheduled");
    m.text = reader.optionalString("text");
    m.profileDoc = optionalRecord<ProfileDocument>(reader, "profileDoc");
    m.appearance = optionalRecord<AppearanceSettings>(reader, "appearance");
    return m;
}

QByteArray HubMessage::toJsonText() const {
    QByteArray text;
    appendJsonText(text);
    return text;
}

void HubMessage::appendJsonText(QByteArray& out, qsizetype reserveAfter) const {
    // The JSON writer escapes strings byte by byte, which makes a file chunk's 700 kB of
    // Base64 its slowest part; Base64 text needs no escaping, so the bytes fields are written
    // straight into the text after the others (key order carries no meaning on the wire).
    const QByteArray others = dumpJson(jsonWithoutBytes());
    qsizetype size = others.size();
    for (const auto& field : bytesFields()) {
        if (field.value) {
            size += static_cast<qsizetype>(std::strlen(field.key)) + 6 +
                    (field.value->size() + 2) / 3 * 4;
        }
    }
    out.reserve(out.size() + size + reserveAfter);
    out.append(QByteArrayView(others).chopped(1));  // all but the closing brace
    for (const auto& field : bytesFields()) {
        if (field.value) {
            out.append(",\"").append(field.key).append("\":\"");
            Base64::append(out, *field.value);
            out.append('"');
        }
    }
    out.append('}');
}

namespace {

// The JSON parser walks a long string character by character, which made it the slowest part
// of receiving a file chunk (about 57 MiB/s). So the long bytes values are found by a scanner,
// decoded in place, and only the rest of the message, with each of them replaced by null, is
// parsed. Any doubt or failure on the way leads to the full parser, so what is accepted and
// every error thrown stay exactly those of the full parser.
std::optional<HubMessage> fromJsonTextWithoutLongBytes(QByteArrayView text) {
    const std::string_view whole(text.data(), static_cast<std::size_t>(text.size()));
    const auto fields = BytesFieldScanner::scan(whole, {"fileData", "iconPNG"});
    if (!fields || fields->empty()) {
        return std::nullopt;
    }
    std::vector<QByteArray> bytes;
    QByteArray rest;
    std::size_t copied = 0;
    for (const auto& field : *fields) {
        auto decoded = Base64::decode(field.text);
        if (!decoded) {
            return std::nullopt;
        }
        bytes.push_back(std::move(*decoded));
        rest.append(whole.data() + copied, static_cast<qsizetype>(field.start - copied));
        rest.append("null");
        copied = field.end;
    }
    rest.append(whole.data() + copied, static_cast<qsizetype>(whole.size() - copied));
    try {
        const Json json = parseJson(rest);
        HubMessage message = HubMessage::fromJson(json);
        for (std::size_t i = 0; i < fields->size(); ++i) {
            const std::string key((*fields)[i].key);
            const auto placed = json.find(key);
            if (placed == json.end() || !placed->is_null()) {
                return std::nullopt;
            }
            (key == "fileData" ? message.fileData : message.iconPNG) = std::move(bytes[i]);
        }
        return message;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

}  // namespace

HubMessage HubMessage::fromJsonText(QByteArrayView text) {
    if (auto message = fromJsonTextWithoutLongBytes(text)) {
        return std::move(*message);
    }
    return fromJson(parseJson(text));
}

}  // namespace kova
