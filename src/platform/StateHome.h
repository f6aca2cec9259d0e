#pragma once

#include <QString>

namespace kova {

// $XDG_STATE_HOME, or ~/.local/state where it is unset or relative (the XDG rules ignore a
// relative path): where the companion keeps its log and what it must remember between runs.
QString xdgStateHome();

}  // namespace kova
