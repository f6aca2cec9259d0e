#pragma once

#include <cstdint>
#include <optional>

namespace kova {

// One colour as the System Tray protocol gives it: 16 bits a channel.
struct TrayColour {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    bool operator==(const TrayColour&) const = default;
};

// The colours an XEmbed system tray asks its icons to draw in, so that they match the tray's
// own symbolic icons: `_NET_SYSTEM_TRAY_COLORS` (CARDINAL[12]) on the tray manager window, the
// owner of `_NET_SYSTEM_TRAY_S<screen>`.
struct TrayColours {
    TrayColour foreground;
    TrayColour error;
    TrayColour warning;
    TrayColour success;

    bool operator==(const TrayColours&) const = default;
};

// The tray colours on the X display of $DISPLAY, default screen, read over a connection of
// its own; none when no display opens, no tray manager runs or it sets no colours (the
// property missing, of another type or too short). A tray that goes away while it is read
// counts as none.
std::optional<TrayColours> readX11TrayColours();

}  // namespace kova
