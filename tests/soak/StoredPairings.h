#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace kova {

// The paired phones as the companion keeps them in a scratch home: the names in its settings
// file and the token store file (tokens go there when no Secret Service answers).
struct StoredPairings {
    QVariantMap names;
    QByteArray tokenFile;  // the whole file, byte for byte
    int tokens = 0;

    static StoredPairings read(const QString& home);
    static QString tokenFilePath(const QString& home);

    friend bool operator==(const StoredPairings&, const StoredPairings&) = default;
};

}  // namespace kova
