#pragma once

#include <QString>
#include <QStringList>

namespace kova {

// $XDG_DATA_HOME, or $HOME/.local/share where it is unset, empty or relative (the XDG rules
// ignore a relative path).
QString xdgDataHome();

// The absolute entries of $XDG_DATA_DIRS in order (relative ones are invalid and left out);
// /usr/local/share and /usr/share where it is unset or empty.
QStringList xdgDataDirs();

}  // namespace kova
