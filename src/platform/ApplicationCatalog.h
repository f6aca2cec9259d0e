#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "protocol/AppInfo.h"

namespace kova {

// The desktop's installed applications and their icons, as the phone asks for them. A bundle
// identifier names one application (on Linux: its desktop-file id without ".desktop").
class ApplicationCatalog {
  public:
    // Pictures larger than this edge are refused rather than allocated.
    static constexpr int largestIconEdge = 2048;

    virtual ~ApplicationCatalog() = default;

    // Every application the desktop shows in its menus, once each, sorted by name in the user's
    // locale ignoring case. Never fails; may be empty. Any thread.
    virtual QList<AppInfo> installedApps() const = 0;

    // The icon of the application with `bundleId`, scaled up or down to fit a square of `size` ×
    // `size` pixels (rounded to whole pixels), centred on transparency, and encoded as PNG.
    // Nothing when there is no such application, it has no icon, the icon cannot be found, drawn
    // or encoded, or the edge is below 1 or above largestIconEdge. Any thread, several at once.
    virtual std::optional<QByteArray> iconPNG(const QString& bundleId, double size) const = 0;
};

}  // namespace kova
