#pragma once

#include "platform/ApplicationCatalog.h"

namespace kova {

// The catalog over GIO and the desktop's icon themes. Stateless and without a cache: every call
// reads the disk again. Any thread, several at once.
class GioApplicationCatalog final : public ApplicationCatalog {
  public:
    // The applications of the `applications/` folder of $XDG_DATA_HOME (unset, empty or
    // relative: $HOME/.local/share), then of each $XDG_DATA_DIRS entry (unset or empty:
    // /usr/local/share, /usr/share), in that order, from files named "*.desktop" in them and
    // their subfolders. A desktop-file id joins the subfolder names and the file name with "-"
    // ("kde/konsole.desktop" is "kde-konsole"); inside one folder, direct files come before
    // subfolders. An id belongs to its first desktop file that GIO accepts as an application: a
    // user's file overrides the system's, and a Hidden or NoDisplay one leaves the id out of the
    // list and hides later copies, as the desktop does; a file GIO refuses (another Type,
    // TryExec missing) leaves the id to the next folder, unless it says Hidden=true, which
    // deletes the id. Names are GIO's localised Name for the language of the moment (LANGUAGE,
    // LC_ALL, LC_MESSAGES, LANG). Sorted by name in the user's locale ignoring case; equal names
    // keep the order in which they were found.
    QList<AppInfo> installedApps() const override;

    // The icon of the application GIO would launch for `bundleId`: a theme icon by name, or an
    // image file by absolute path (scalable ones, SVG, are rendered at the final size). Needs a
    // QGuiApplication and useDesktopIconThemes(); theme look-ups take turns under the
    // IconLoaderLock.
    std::optional<QByteArray> iconPNG(const QString& bundleId, double size) const override;
};

}  // namespace kova
