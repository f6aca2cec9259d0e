#pragma once

namespace kova {

// Points Qt's icon lookup at the desktop's icon themes (~/.icons, then the icons/ folder of
// $XDG_DATA_HOME and of each $XDG_DATA_DIRS entry, then /usr/share/pixmaps, which is also
// searched for icons outside any theme), with hicolor as the fallback theme. When the platform
// names no theme (offscreen), the theme is GNOME's icon-theme setting if that theme is
// installed, else hicolor. Main thread, once, before the catalog's first iconPNG.
void useDesktopIconThemes();

}  // namespace kova
