#include "Json.h"

#include <cmath>

namespace kova {

Json parseJson(QByteArrayView text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        throw JsonError(error.what());
    }
}

namespace {

// nlohmann writes NaN and infinities as null; a record must never say null for a number.
bool hasNonFiniteNumber(const Json& value) {
    if (value.is_number_float()) {
        return !std::isfinite(value.get<double>());
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (hasNonFiniteNumber(element)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

QByteArray dumpJson(const Json& value) {
    if (hasNonFiniteNumber(value)) {
        throw JsonError("a number is not finite and has no JSON form");
    }
    try {
        const std::string text = value.dump();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Json::exception& error) {
        throw JsonError(error.what());
    }
}

}  // namespace kova
