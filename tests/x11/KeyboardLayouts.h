#pragma once

#include <QString>

namespace kova {

// Gives the keyboard the layouts `layouts` ("us", "jp", "jp,us") with setxkbmap and locks the
// group `group` (0 the first layout). By the time it returns, every client has been sent the
// news. False when setxkbmap is missing or fails.
bool useLayouts(const QString& layouts, int group = 0);

}  // namespace kova
