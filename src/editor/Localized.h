#pragma once

#include <QCoreApplication>
#include <QString>

namespace kova {

// A text of the editor through the localisation lookup, the Japanese text being the key.
inline QString localized(const char* text) {
    return QCoreApplication::translate("kova", text);
}

}  // namespace kova
