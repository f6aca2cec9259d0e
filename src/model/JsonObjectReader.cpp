#include "JsonObjectReader.h"

#include <cmath>
#include <limits>
#include <string>

namespace kova {

JsonObjectReader::JsonObjectReader(const Json& value, const char* recordName)
    : m_object(value), m_recordName(recordName) {
    if (!value.is_object()) {
        throw JsonError(std::string(recordName) + ": not a JSON object");
    }
}

void JsonObjectReader::fail(const char* key, const char* problem) const {
    throw JsonError(std::string(m_recordName) + "." + key + ": " + problem);
}

const Json* JsonObjectReader::optionalValue(const char* key) const {
    const auto found = m_object.find(key);
    if (found == m_object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json& JsonObjectReader::required(const char* key) const {
    const Json* value = optionalValue(key);
    if (value == nullptr) {
        fail(key, "missing or null");
    }
    return *value;
}

QString JsonObjectReader::requiredString(const char* key) const {
    const Json& value = required(key);
    if (!value.is_string()) {
        fail(key, "not a string");
    }
    return fromStd(value.get_ref<const std::string&>());
}

std::optional<QString> JsonObjectReader::optionalString(const char* key) const {
    if (optionalValue(key) == nullptr) {
        return std::nullopt;
    }
    return requiredString(key);
}

qint64 JsonObjectReader::requiredInt(const char* key) const {
    const auto value = integralValue(required(key));
    if (!value) {
        fail(key, "not an integer");
    }
    return *value;
}

std::optional<qint64> JsonObjectReader::optionalInt(const char* key) const {
    if (optionalValue(key) == nullptr) {
        return std::nullopt;
    }
    return requiredInt(key);
}

bool JsonObjectReader::requiredBool(const char* key) const {
    const Json& value = required(key);
    if (!value.is_boolean()) {
        fail(key, "not a boolean");
    }
    return value.get<bool>();
}

std::optional<bool> JsonObjectReader::optionalBool(const char* key) const {
    if (optionalValue(key) == nullptr) {
        return std::nullopt;
    }
    return requiredBool(key);
}

std::optional<double> JsonObjectReader::optionalDouble(const char* key) const {
    const Json* value = optionalValue(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        fail(key, "not a number");
    }
    return value->get<double>();
}

QUuid JsonObjectReader::requiredUuid(const char* key) const {
    const Json& value = required(key);
    if (!value.is_string() || !isCanonicalUuidText(value.get_ref<const std::string&>())) {
        fail(key, "not a UUID");
    }
    return QUuid::fromString(QLatin1StringView(value.get_ref<const std::string&>()));
}

const Json& JsonObjectReader::requiredArray(const char* key) const {
    const Json& value = required(key);
    if (!value.is_array()) {
        fail(key, "not an array");
    }
    return value;
}

const Json& JsonObjectReader::requiredObject(const char* key) const {
    const Json& value = required(key);
    if (!value.is_object()) {
        fail(key, "not an object");
    }
    return value;
}

bool isCanonicalUuidText(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (hyphenPlace ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::optional<qint64> integralValue(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_float()) {
        // An integral value written with a fraction or exponent ("2.0", "1e3") is an integer.
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (std::isfinite(number) && std::trunc(number) == number && number >= -limit &&
            number < limit) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

}  // namespace kova
