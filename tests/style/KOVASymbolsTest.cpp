#include <QDir>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include "model/DeckTemplates.h"
#include "style/KOVASymbols.h"

namespace kova {
namespace {

// The symbols the companion's own views show.
const QStringList companionSymbols = {
    QStringLiteral("square.grid.3x3"),
    QStringLiteral("arrow.clockwise"),
    QStringLiteral("slider.horizontal.3"),
    QStringLiteral("iphone.gen3.slash"),
    QStringLiteral("paintpalette"),
    QStringLiteral("plus.circle.fill"),
    QStringLiteral("plus"),
    QStringLiteral("trash"),
    QStringLiteral("chevron.down"),
    QStringLiteral("chevron.up"),
    QStringLiteral("terminal"),
};

// Every symbol of the built-in deck templates: the decks' and their buttons'.
QStringList templateSymbols() {
    QSet<QString> symbols;
    for (const DeckTemplateCategory& category : DeckTemplates::categories()) {
        for (const DeckTemplate& deck : category.templates) {
            symbols.insert(deck.symbol);
            for (const DeckPage& page : deck.pages) {
                for (const DeckButton& button : page.buttons) {
                    symbols.insert(button.symbol);
                }
            }
        }
    }
    return symbols.values();
}

bool adwaitaInstalled() {
    return QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists(QStringLiteral("index.theme"));
}

// Every mostly opaque pixel of `picture` has `colour` (edges are blended with transparency).
bool drawnOnlyIn(const QPixmap& picture, const QColor& colour) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    bool anyPixel = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128) {
                continue;
            }
            anyPixel = true;
            const QColor opaque = QColor::fromRgba(pixel);
            if (std::abs(opaque.red() - colour.red()) > 3 ||
                std::abs(opaque.green() - colour.green()) > 3 ||
                std::abs(opaque.blue() - colour.blue()) > 3) {
                return false;
            }
        }
    }
    return anyPixel;
}

TEST(KOVASymbols, KnowsEverySymbolOfTheCompanionAndTheDeckTemplates) {
    const QStringList symbols = companionSymbols + templateSymbols();
    ASSERT_GT(symbols.size(), 80);
    for (const QString& symbol : symbols) {
        EXPECT_FALSE(KOVASymbols::iconNames(symbol).isEmpty()) << symbol.toStdString();
    }
}

TEST(KOVASymbols, AFilledSymbolStandsForTheSameIconsAsTheOutlinedOne) {
    EXPECT_EQ(KOVASymbols::iconNames(QStringLiteral("plus.circle.fill")),
              KOVASymbols::iconNames(QStringLiteral("plus.circle")));
    EXPECT_EQ(KOVASymbols::iconNames(QStringLiteral("folder.fill")),
              KOVASymbols::iconNames(QStringLiteral("folder")));
}

// Checks the table against a real theme: every row names at least one icon Adwaita has.
TEST(KOVASymbols, EveryKnownSymbolIsInTheInstalledSymbolicTheme) {
    if (!adwaitaInstalled()) {
        if (qEnvironmentVariable("CI") == u"true") {
            FAIL() << "the Adwaita icon theme is not installed (adwaita-icon-theme)";
        }
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
    }
    ASSERT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
    for (const QString& symbol : KOVASymbols::knownSymbols()) {
        const QStringList names = KOVASymbols::iconNames(symbol);
        const bool found = std::any_of(names.begin(), names.end(), [](const QString& name) {
            return QIcon::hasThemeIcon(name);
        });
        EXPECT_TRUE(found) << symbol.toStdString() << ": none of "
                           << names.join(u' ').toStdString();
    }
}

// How much of its own bounding box a drawing covers: a solid square covers all of it.
struct Coverage {
    int drawn = 0;
    int box = 0;
};

Coverage coverageOf(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect bounds;
    Coverage coverage;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128) {
                ++coverage.drawn;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    coverage.box = bounds.width() * bounds.height();
    return coverage;
}

// Qt's SVG renderer draws no masks or embedded pictures: an icon made of them comes out blank
// or as a filled square. Every symbol must come out as a shape.
TEST(KOVASymbols, EveryKnownSymbolDrawsAShapeWithTheInstalledTheme) {
    if (!adwaitaInstalled()) {
        if (qEnvironmentVariable("CI") == u"true") {
            FAIL() << "the Adwaita icon theme is not installed (adwaita-icon-theme)";
        }
        GTEST_SKIP() << "the Adwaita icon theme is not installed";
    }
    // The media keys' stop is a filled square by design.
    const QStringList solidByDesign = {QStringLiteral("stop")};
    for (const QString& symbol : KOVASymbols::knownSymbols()) {
        for (const int size : {16, 32}) {
            const Coverage coverage = coverageOf(KOVASymbols::pixmap(symbol, size, Qt::black));
            EXPECT_GT(coverage.drawn, size / 2) << symbol.toStdString() << " is blank at " << size;
            if (!solidByDesign.contains(symbol)) {
                EXPECT_LT(coverage.drawn, coverage.box * 9 / 10)
                    << symbol.toStdString() << " is a filled square at " << size;
            }
        }
    }
}

TEST(KOVASymbols, AnUnknownSymbolShowsTheGenericIcon) {
    EXPECT_TRUE(KOVASymbols::iconNames(QStringLiteral("no.such.symbol")).isEmpty());
    const QIcon icon = KOVASymbols::icon(QStringLiteral("no.such.symbol"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32).isNull());
    EXPECT_TRUE(
        drawnOnlyIn(KOVASymbols::pixmap(QStringLiteral("no.such.symbol"), 32, Qt::red), Qt::red));
}

TEST(KOVASymbols, PixmapIsDrawnInTheGivenColourAtTheGivenSize) {
    const QColor accent(0x1E, 0x39, 0x6B);
    for (const QString& symbol :
         {QStringLiteral("arrow.clockwise"), QStringLiteral("square.grid.3x3"),
          QStringLiteral("no.such.symbol")}) {
        const QPixmap picture = KOVASymbols::pixmap(symbol, 13, accent, 2.0);
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(13, 13)) << symbol.toStdString();
        EXPECT_EQ(picture.devicePixelRatio(), 2.0);
        EXPECT_TRUE(drawnOnlyIn(picture, accent)) << symbol.toStdString();
    }
}

}  // namespace
}  // namespace kova
