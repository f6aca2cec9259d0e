// The tray icon as it shows on a dark (#1F1F1F) and a light (#DCDAD5) tray, under the light
// and the dark application palette: its outline against the tray, measured as WCAG contrast,
// is at least 3:1 in all four, and its nine buttons stand out on the tile.
#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <gtest/gtest.h>

#include "app/TrayIconPainter.h"

namespace kova {
namespace {

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour) {
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon as the tray shows it: drawn over the tray's colour.
QImage onTray(const QImage& icon, QRgb tray) {
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(tray);
    QPainter painter(&shown);
    painter.drawImage(0, 0, icon);
    return shown;
}

bool covers(const QImage& icon, int x, int y) {
    return qAlpha(icon.pixel(x, y)) >= 128;
}

// Seen from every side, along every row and column that crosses the icon, the icon's edge (its
// first four covered pixels) holds a pixel of at least 3:1 against the tray. The outermost
// rows and columns run along the edge, not across it. Gives the number of lines where it
// does not.
int linesWithAFaintEdge(const QImage& icon, const QImage& shown, QRgb tray) {
    const int size = icon.width();
    int faint = 0;
    auto scan = [&](auto at) {  // at(step) gives the pixel `step` in from the side
        int seen = 0;
        bool strong = false;
        for (int step = 0; step < size && seen < 4; ++step) {
            const QPoint p = at(step);
            if (!covers(icon, p.x(), p.y())) {
                continue;
            }
            ++seen;
            strong = strong || contrast(shown.pixel(p), tray) >= 3.0;
        }
        if (seen > 0 && !strong) {
            ++faint;
        }
    };
    for (int line = 1; line < size - 1; ++line) {
        scan([&](int s) { return QPoint(s, line); });
        scan([&](int s) { return QPoint(size - 1 - s, line); });
        scan([&](int s) { return QPoint(line, s); });
        scan([&](int s) { return QPoint(line, size - 1 - s); });
    }
    return faint;
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1A1A18));
    palette.setColor(QPalette::WindowText, QColor(0xF2F1EC));
    palette.setColor(QPalette::Base, QColor(0x262624));
    palette.setColor(QPalette::Text, QColor(0xF2F1EC));
    return palette;
}

constexpr QRgb darkTray = 0xFF1F1F1F;
constexpr QRgb lightTray = 0xFFDCDAD5;

TEST(TrayIconPainter, TheBadgesOutlineHasThreeToOneOnDarkAndLightTraysWithEitherPalette) {
    const QPalette before = QApplication::palette();
    const struct {
        const char* palette;
        QPalette value;
    } palettes[] = {{"light palette", QApplication::style()->standardPalette()},
                    {"dark palette", darkPalette()}};
    for (const auto& [paletteName, palette] : palettes) {
        QApplication::setPalette(palette);
        for (const QRgb tray : {darkTray, lightTray}) {
            for (const int size : {16, 22, 24, 32, 48}) {
                SCOPED_TRACE(testing::Message() << paletteName << ", tray " << std::hex << tray
                                                << std::dec << ", " << size << " px");
                const QImage icon = TrayIconPainter::image(size, std::nullopt);
                const QImage shown = onTray(icon, tray);
                EXPECT_EQ(linesWithAFaintEdge(icon, shown, tray), 0);

                // The buttons: light on the dark tile, a fair share of its inside.
                int inside = 0;
                int buttons = 0;
                for (int y = size / 4; y < size - size / 4; ++y) {
                    for (int x = size / 4; x < size - size / 4; ++x) {
                        ++inside;
                        buttons += contrast(shown.pixel(x, y), TrayIconPainter::tileColour) >= 3.0;
                    }
                }
                EXPECT_GE(buttons * 4, inside) << buttons << " of " << inside;
            }
        }
    }
    QApplication::setPalette(before);
}

// The nine buttons alone, exactly in the colour the tray asks for, on the transparent tray.
TEST(TrayIconPainter, WithTheTraysForegroundColourTheButtonsAreDrawnInIt) {
    for (const QColor foreground : {QColor(0xEEEEEC), QColor(0x2E3436)}) {
        const QImage icon = TrayIconPainter::image(24, foreground);
        int opaque = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb pixel = icon.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    ++opaque;
                    EXPECT_EQ(pixel, foreground.rgb()) << x << "," << y;
                }
            }
        }
        EXPECT_GT(opaque, 24 * 24 / 6);
        // Across the middle row: button, gap, button, gap, button.
        int gaps = 0;
        bool inButton = false;
        for (int x = 0; x < icon.width(); ++x) {
            const bool covered = qAlpha(icon.pixel(x, icon.height() / 2)) >= 128;
            gaps += inButton && !covered;
            inButton = covered;
        }
        EXPECT_EQ(gaps, 2 + (inButton ? 0 : 1)) << "the gaps between the buttons";
    }
}

TEST(TrayIconPainter, TheIconHasEverySizeTraysAskFor) {
    const QIcon icon = TrayIconPainter::icon(std::nullopt);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    }
}

}  // namespace
}  // namespace kova
