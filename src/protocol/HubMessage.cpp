#include "HubMessage.h"

#include <concepts>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/JsonObjectReader.h"
#include "model/JsonWriter.h"
#include "protocol/Base64.h"
#include "protocol/BytesFieldScanner.h"

namespace kova {

namespace {

// Calls visit(key, field) for each field of KOVA_HUB_MESSAGE_FIELDS, in its order.
template <typename Message, typename Visit>
void forEachField(Message& message, const Visit& visit) {
#define KOVA_HUB_MESSAGE_VISIT(Type, name) visit(#name, message.name);
    KOVA_HUB_MESSAGE_FIELDS(KOVA_HUB_MESSAGE_VISIT)
#undef KOVA_HUB_MESSAGE_VISIT
}

template <typename Field>
constexpr bool isBytesField = std::is_same_v<std::remove_cvref_t<Field>, std::optional<QByteArray>>;

// The same for the bytes fields only, which are written apart from the others.
template <typename Message, typename Visit>
void forEachBytesField(Message& message, const Visit& visit) {
    forEachField(message, [&](const char* key, auto& field) {
        if constexpr (isBytesField<decltype(field)>) {
            visit(key, field);
        }
    });
}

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

// A field written as it is, as a JSON string, boolean or number.
template <typename T>
concept JsonScalar = std::is_arithmetic_v<T> || std::is_same_v<T, QString>;

// A nested record, written and read by its own toJson and fromJson.
template <typename T>
concept JsonRecord = requires(const T& record, const Json& json) {
    { record.toJson() } -> std::same_as<Json>;
    { T::fromJson(json) } -> std::same_as<T>;
};

// Writing one field that is not a bytes field; absent fields are left out.
template <JsonScalar Scalar>
void writeField(Json& object, const char* key, const std::optional<Scalar>& value) {
    writeOptional(object, key, value);
}

template <JsonRecord Record>
void writeField(Json& object, const char* key, const std::optional<Record>& value) {
    if (value) {
        object[key] = value->toJson();
    }
}

template <JsonRecord Record>
void writeField(Json& object, const char* key, const std::optional<QList<Record>>& value) {
    if (value) {
        object[key] = listJson(*value);
    }
}

void readField(const JsonObjectReader& reader, const char* key, std::optional<QString>& field) {
    field = reader.optionalString(key);
}

void readField(const JsonObjectReader& reader, const char* key, std::optional<bool>& field) {
    field = reader.optionalBool(key);
}

void readField(const JsonObjectReader& reader, const char* key, std::optional<qint64>& field) {
    field = reader.optionalInt(key);
}

void readField(const JsonObjectReader& reader, const char* key, std::optional<double>& field) {
    field = reader.optionalDouble(key);
}

void readField(const JsonObjectReader& reader, const char* key, std::optional<QByteArray>& field) {
    field = optionalBytes(reader, key);
}

template <JsonRecord Record>
void readField(const JsonObjectReader& reader, const char* key, std::optional<Record>& field) {
    field = optionalRecord<Record>(reader, key);
}

template <JsonRecord Record>
void readField(const JsonObjectReader& reader, const char* key,
               std::optional<QList<Record>>& field) {
    field = optionalList<Record>(reader, key);
}

Json jsonWithoutBytes(const HubMessage& message) {
    Json object = Json::object();
    object["kind"] = toStd(rawValue(message.kind));
    object["version"] = message.version;
    forEachField(message, [&](const char* key, const auto& field) {
        if constexpr (!isBytesField<decltype(field)>) {
            writeField(object, key, field);
        }
    });
    return object;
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

Json HubMessage::toJson() const {
    Json object = jsonWithoutBytes(*this);
    forEachBytesField(*this, [&](const char* key, const std::optional<QByteArray>& bytes) {
        if (bytes) {
            object[key] = Base64::encode(*bytes).toStdString();
        }
    });
    return object;
}

HubMessage HubMessage::fromJson(const Json& value) {
    const JsonObjectReader reader(value, "HubMessage");
    HubMessage m;
    m.kind = readKind(reader);
    m.version = reader.requiredInt("version");
    forEachField(m, [&](const char* key, auto& field) { readField(reader, key, field); });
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
    const QByteArray others = dumpJson(jsonWithoutBytes(*this));
    qsizetype size = others.size();
    forEachBytesField(*this, [&](const char* key, const std::optional<QByteArray>& bytes) {
        if (bytes) {
            size += static_cast<qsizetype>(std::strlen(key)) + 6 + (bytes->size() + 2) / 3 * 4;
        }
    });
    out.reserve(out.size() + size + reserveAfter);
    out.append(QByteArrayView(others).chopped(1));  // all but the closing brace
    forEachBytesField(*this, [&](const char* key, const std::optional<QByteArray>& bytes) {
        if (bytes) {
            out.append(",\"").append(key).append("\":\"");
            Base64::append(out, *bytes);
            out.append('"');
        }
    });
    out.append('}');
}

namespace {

// One of the scanned keys' field: they are all bytes fields.
std::optional<QByteArray>* bytesFieldNamed(HubMessage& message, std::string_view wanted) {
    std::optional<QByteArray>* found = nullptr;
    forEachBytesField(message, [&](const char* key, std::optional<QByteArray>& bytes) {
        if (key == wanted) {
            found = &bytes;
        }
    });
    return found;
}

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
            *bytesFieldNamed(message, key) = std::move(bytes[i]);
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
