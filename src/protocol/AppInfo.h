#pragma once

#include <QHashFunctions>
#include <QString>

#include "model/Json.h"

namespace kova {

// One installed application: its bundle identifier (on Linux, the desktop-file id) and name.
struct AppInfo {
    QString bundleId;
    QString name;

    friend bool operator==(const AppInfo&, const AppInfo&) = default;
    friend size_t qHash(const AppInfo& app, size_t seed = 0) {
        return qHashMulti(seed, app.bundleId, app.name);
    }

    Json toJson() const;
    static AppInfo fromJson(const Json& value);
};

}  // namespace kova
