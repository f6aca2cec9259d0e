#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace kova {

// How well a tray icon stands out, measured on a screen capture: the WCAG contrast ratio
// ((L1 + 0.05) / (L2 + 0.05), from 1 to 21) of its pixels against the tray's colour.
struct TrayContrast {
    double strokes = 1.0;  // the icon's strokes: the 90th percentile of its drawn pixels
    double highest = 1.0;  // its most contrasting pixel
    int drawnPixels = 0;   // pixels of the icon's square that differ from the tray at all

    // The icon is `icon` in `capture`; the tray behind it is `tray`. Pixels within 1.1:1 of
    // the tray are the tray showing through (or the edge of antialiasing) and are left out;
    // the percentile keeps a few stray pixels from deciding.
    static TrayContrast measure(const QImage& capture, const QRect& icon, const QColor& tray);
    static double ratio(const QColor& a, const QColor& b);
};

}  // namespace kova
