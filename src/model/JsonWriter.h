#pragma once

#include <optional>

#include <QString>
#include <QUuid>

#include "Json.h"

namespace kova {

// Optional fields without a value are left out, never written as null.
inline void writeOptional(Json& object, const char* key, const std::optional<QString>& value) {
    if (value) {
        object[key] = toStd(*value);
    }
}

template <typename T>
void writeOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = *value;
    }
}

// Upper-case 36-character form.
inline std::string uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace kova
