#pragma once

#include <optional>

#include <QColor>
#include <QIcon>
#include <QImage>

namespace kova {

// The tray icon, drawn without any icon theme so that it looks the same on every desktop.
//
// Where the tray names its foreground colour (XEmbed trays that set `_NET_SYSTEM_TRAY_COLORS`),
// the nine buttons of a deck alone, in that colour, as the tray's other symbolic icons are.
// Otherwise the application's badge: a dark rounded tile with a light rim and light buttons.
// No single colour stands out on both a dark (#1F1F1F) and a light (#DCDAD5) tray, but the two
// tones do: on a light tray the dark tile carries the outline, on a dark tray the rim does, and
// the buttons are light on the dark tile whatever is behind it. The badge does not depend on
// the application palette either, which says nothing about the tray's colour.
namespace TrayIconPainter {

// The tile, its rim and its buttons.
inline constexpr QRgb tileColour = 0xFF24242B;
inline constexpr QRgb rimColour = 0xFFF2F2F7;
inline constexpr QRgb buttonColour = 0xFFF2F2F7;

// The icon at `size` px square, for a screen of `devicePixelRatio`.
QImage image(int size, const std::optional<QColor>& trayForeground, qreal devicePixelRatio = 1.0);
// The icon at every size trays ask for.
QIcon icon(const std::optional<QColor>& trayForeground);

}  // namespace TrayIconPainter

}  // namespace kova
