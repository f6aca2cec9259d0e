#pragma once

#include <optional>

#include <QString>
#include <QUuid>

#include "Json.h"

namespace kova {

// Strict reader of one JSON object. Required keys must be present, non-null and of the
// right JSON type; optional keys that are missing or null read as absent; a present optional
// key of the wrong type is an error. Keys the record does not ask for are ignored.
// Every failure throws JsonError naming the record and the key.
class JsonObjectReader {
  public:
    JsonObjectReader(const Json& value, const char* recordName);

    QString requiredString(const char* key) const;
    std::optional<QString> optionalString(const char* key) const;

    qint64 requiredInt(const char* key) const;
    std::optional<qint64> optionalInt(const char* key) const;

    bool requiredBool(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;

    std::optional<double> optionalDouble(const char* key) const;

    // A UUID in the 36-character 8-4-4-4-12 form, hexadecimal digits in any case.
    QUuid requiredUuid(const char* key) const;

    const Json& requiredArray(const char* key) const;
    const Json& requiredObject(const char* key) const;

    // The value under key, or nullptr when it is missing or null.
    const Json* optionalValue(const char* key) const;

    [[noreturn]] void fail(const char* key, const char* problem) const;

  private:
    const Json& required(const char* key) const;

    const Json& m_object;
    const char* m_recordName;
};

// Reads every element of a JSON array with `read`, all or nothing.
template <typename List, typename Read>
List readArray(const Json& array, Read read) {
    List list;
    list.reserve(static_cast<qsizetype>(array.size()));
    for (const auto& element : array) {
        list.push_back(read(element));
    }
    return list;
}

// Strict text forms shared by readers.
bool isCanonicalUuidText(std::string_view text);
std::optional<qint64> integralValue(const Json& value);

}  // namespace kova
