#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/linux/DesktopIconThemes.h"
#include "platform/linux/GioApplicationCatalog.h"

// For callers not yet given an ApplicationCatalog: the same calls on a GioApplicationCatalog
// made for each call (it holds nothing), and the icon-theme setup.
namespace kova::AppCatalog {

inline QList<AppInfo> installedApps() {
    return GioApplicationCatalog().installedApps();
}

inline std::optional<QByteArray> iconPNG(const QString& bundleId, double size) {
    return GioApplicationCatalog().iconPNG(bundleId, size);
}

inline void useDesktopIconThemes() {
    kova::useDesktopIconThemes();
}

}  // namespace kova::AppCatalog
