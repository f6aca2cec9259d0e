#include "app/TrayIconPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPixmap>

namespace kova::TrayIconPainter {

namespace {

constexpr int traySizes[] = {16, 22, 24, 32, 48, 64};

// The nine buttons of a deck, 3 × 3, centred in `area`, on whole pixels so that the gaps stay
// open at 16 px.
void drawButtons(QPainter& painter, const QRect& area, const QColor& colour) {
    const int gap = std::max(1, static_cast<int>(std::lround(area.width() * 0.1)));
    const int button = std::max(1, (area.width() - 2 * gap) / 3);
    const int offset = (area.width() - 3 * button - 2 * gap) / 2;
    const qreal radius = button * 0.25;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.drawRoundedRect(
                QRectF(area.left() + offset + column * (button + gap),
                       area.top() + offset + row * (button + gap), button, button),
                radius, radius);
        }
    }
}

// The rim is one device pixel up to 95 px and grows slowly after that: on a light tray the
// dark tile just inside it is the outline. It is drawn inside the tile's edge so that the
// outline stays where the icon ends.
void drawBadge(QPainter& painter, int size) {
    const qreal rim = std::max(1, size / 48);
    const QRectF tile(0, 0, size, size);
    const qreal radius = size * 0.22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(rimColour));
    painter.drawRoundedRect(tile, radius, radius);
    painter.setBrush(QColor::fromRgb(tileColour));
    painter.drawRoundedRect(tile.adjusted(rim, rim, -rim, -rim), radius - rim, radius - rim);
    const int inset = static_cast<int>(std::lround(size * 0.22));
    drawButtons(painter, QRect(inset, inset, size - 2 * inset, size - 2 * inset),
                QColor::fromRgb(buttonColour));
}

}  // namespace

QImage image(int size, const std::optional<QColor>& trayForeground, qreal devicePixelRatio) {
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    if (trayForeground.has_value()) {
        const int inset = static_cast<int>(std::lround(pixels / 16.0));
        drawButtons(painter, QRect(inset, inset, pixels - 2 * inset, pixels - 2 * inset),
                    *trayForeground);
    } else {
        drawBadge(painter, pixels);
    }
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const std::optional<QColor>& trayForeground) {
    QIcon result;
    for (const int size : traySizes) {
        result.addPixmap(QPixmap::fromImage(image(size, trayForeground)));
    }
    return result;
}

}  // namespace kova::TrayIconPainter
