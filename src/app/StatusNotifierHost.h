#pragma once

#include <QDBusConnection>

namespace kova {

// Whether the tray of `bus`'s desktop is a StatusNotifierItem host (KDE Plasma, GNOME's
// AppIndicator extension, waybar, ...), the way Qt decides to show its tray icon through one:
// org.kde.StatusNotifierWatcher runs and says a host is registered. Such hosts draw an icon by
// its theme name and recolour symbolic ones themselves.
bool hasStatusNotifierHost(const QDBusConnection& bus);

}  // namespace kova
