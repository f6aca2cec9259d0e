#pragma once

#include <algorithm>

#include <QString>
#include <QStringList>

namespace kova {

// Plain string order by Unicode code point. QString's own operator< compares UTF-16 code units,
// which puts characters beyond U+FFFF before U+E000–U+FFFF.
inline bool lessByCodePoint(const QString& a, const QString& b) {
    const auto left = a.toUcs4();
    const auto right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

inline QStringList sortedByCodePoint(QStringList names) {
    std::stable_sort(names.begin(), names.end(), lessByCodePoint);
    return names;
}

}  // namespace kova
