#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QString>
#include <QStringView>

namespace kova {

// One case of an enumeration that travels as its raw text.
template <typename E>
struct EnumCase {
    E value;
    const char16_t* rawValue;
    const char* displayName;  // UTF-8 Japanese text, also the localisation key
};

// Specialised next to each enumeration with `static constexpr std::array cases`,
// listed in declaration order.
template <typename E>
struct EnumCases;

template <typename E>
QString rawValue(E value) {
    for (const auto& c : EnumCases<E>::cases) {
        if (c.value == value) {
            return QString::fromUtf16(c.rawValue);
        }
    }
    return {};
}

// Exact, case-sensitive match; any other text gives no value.
template <typename E>
std::optional<E> fromRawValue(QStringView text) {
    for (const auto& c : EnumCases<E>::cases) {
        if (text == QStringView(c.rawValue)) {
            return c.value;
        }
    }
    return std::nullopt;
}

// Passed through the localisation lookup with the Japanese text as key and default.
template <typename E>
QString displayName(E value) {
    for (const auto& c : EnumCases<E>::cases) {
        if (c.value == value) {
            return QCoreApplication::translate("kova", c.displayName);
        }
    }
    return {};
}

template <typename E>
std::vector<E> allCases() {
    std::vector<E> values;
    values.reserve(EnumCases<E>::cases.size());
    for (const auto& c : EnumCases<E>::cases) {
        values.push_back(c.value);
    }
    return values;
}

}  // namespace kova
