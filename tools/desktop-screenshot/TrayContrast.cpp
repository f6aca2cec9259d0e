#include "TrayContrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kova {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

constexpr double sameAsTray = 1.1;
constexpr double strokePercentile = 0.9;

}  // namespace

double TrayContrast::ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayContrast TrayContrast::measure(const QImage& capture, const QRect& icon, const QColor& tray) {
    std::vector<double> drawn;
    const QRect inside = icon.intersected(capture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const double contrast = ratio(capture.pixelColor(x, y), tray);
            if (contrast > sameAsTray) {
                drawn.push_back(contrast);
            }
        }
    }
    TrayContrast result;
    result.drawnPixels = static_cast<int>(drawn.size());
    if (drawn.empty()) {
        return result;
    }
    std::sort(drawn.begin(), drawn.end());
    const auto at =
        static_cast<std::size_t>(strokePercentile * static_cast<double>(drawn.size() - 1));
    result.strokes = drawn[at];
    result.highest = drawn.back();
    return result;
}

}  // namespace kova
