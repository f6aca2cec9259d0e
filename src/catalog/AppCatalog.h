#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QMutex>

#include "protocol/AppInfo.h"

// The desktop's installed applications and their icons. A bundle identifier is a desktop-file
// id without ".desktop". Stateless and without a cache: every call reads the disk again.
namespace kova::AppCatalog {

// The applications of the `applications/` folder of $XDG_DATA_HOME (unset, empty or relative:
// $HOME/.local/share), then of each $XDG_DATA_DIRS entry (unset or empty: /usr/local/share,
// /usr/share), in that order, from files named "*.desktop" in them and their subfolders. A
// desktop-file id joins the subfolder names and the file name with "-" ("kde/konsole.desktop" is
// "kde-konsole"); inside one folder, direct files come before subfolders. An id belongs to its
// first desktop file that GIO accepts as an application: a user's file overrides the system's,
// and a Hidden or NoDisplay one leaves the id out of the list and hides later copies, as the
// desktop does; a file GIO refuses (another Type, TryExec missing) leaves the id to the next
// folder, unless it says Hidden=true, which deletes the id. Names are GIO's localised Name for
// the language of the moment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). Sorted by name in the user's
// locale ignoring case; equal names keep the order in which they were found. Never fails; may be
// empty. Any thread.
QList<AppInfo> installedApps();

// Pictures larger than this edge are refused rather than allocated.
inline constexpr int largestIconEdge = 2048;

// The icon of the application GIO would launch for `bundleId` (a theme icon by name, or an
// image file by absolute path), scaled up or down to fit a square of `size` × `size` pixels
// (rounded to whole pixels), centred on transparency, and encoded as PNG. Nothing when there is
// no such application, it has no icon, the icon cannot be found, drawn or encoded, or the edge
// is below 1 or above largestIconEdge. Needs a QGuiApplication and useDesktopIconThemes();
// any thread, several at once (theme lookups take turns).
std::optional<QByteArray> iconPNG(const QString& bundleId, double size);

// Points Qt's icon lookup at the desktop's icon themes (~/.icons, then the icons/ folder of
// $XDG_DATA_HOME and of each $XDG_DATA_DIRS entry, then /usr/share/pixmaps, which is also
// searched for icons outside any theme), with hicolor as the fallback theme. When the platform
// names no theme (offscreen), the theme is GNOME's icon-theme setting if that theme is
// installed, else hicolor. Main thread, once, before the first iconPNG.
void useDesktopIconThemes();

// Qt's icon loader and its caches are shared by the whole process and not documented as
// thread-safe: every theme look-up and drawing of a themed icon, here and in the views, holds
// this lock.
QMutex& iconLoaderMutex();

}  // namespace kova::AppCatalog
