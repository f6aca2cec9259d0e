#pragma once

#include <QHashFunctions>
#include <QString>

#include "model/Json.h"

namespace kova {

// One item of a folder listing.
struct FileEntry {
    QString name;
    QString path;  // absolute
    bool isDirectory = false;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
    friend size_t qHash(const FileEntry& entry, size_t seed = 0) {
        return qHashMulti(seed, entry.name, entry.path, entry.isDirectory);
    }

    Json toJson() const;
    static FileEntry fromJson(const Json& value);
};

}  // namespace kova
