#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QSignalSpy>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "style/AppearanceScope.h"
#include "style/KOVATheme.h"

namespace kova {
namespace {

using Appearance = KOVATheme::Appearance;

struct ColourCase {
    KOVAColour colour;
    const char* name;
    QRgb dark;
    QRgb light;
};

const ColourCase colourCases[] = {
    {KOVAColour::bg, "bg", 0x1A1A18, 0xF9F8F3},
    {KOVAColour::bgSub, "bgSub", 0x262624, 0xF3EDE1},
    {KOVAColour::text, "text", 0xF2F1EC, 0x1A1A18},
    {KOVAColour::text2, "text2", 0xB3B2AC, 0x6B6B67},
    {KOVAColour::text3, "text3", 0x8A8983, 0xA0A09C},
    {KOVAColour::border, "border", 0x3A3934, 0xE0D8C8},
    {KOVAColour::accent, "accent", 0x9DB4DD, 0x1E396B},
};

QRgb rgbOf(const QColor& colour) {
    return colour.rgb() & 0xFFFFFF;
}

TEST(KOVATheme, ResolvesEveryColourForTheDarkAndTheLightPalette) {
    for (const auto& [window, appearance] :
         {std::pair{AppearanceScope::dark(), Appearance::dark},
          std::pair{AppearanceScope::light(), Appearance::light}}) {
        const AppearanceScope scope(window);
        ASSERT_EQ(KOVATheme::appearance(), appearance);
        for (const ColourCase& expected : colourCases) {
            const QColor& value = KOVATheme::colour(expected.colour);
            EXPECT_EQ(rgbOf(value), appearance == Appearance::dark ? expected.dark : expected.light)
                << expected.name;
            EXPECT_EQ(value.alpha(), 255) << expected.name;
            // Held as plain RGB: converting to RGB changes nothing (== compares the kind too).
            EXPECT_EQ(value.convertTo(QColor::Rgb), value) << expected.name;
        }
    }
}

TEST(KOVATheme, NamedAccessorsFollowTheAppearance) {
    const AppearanceScope scope(AppearanceScope::dark());
    EXPECT_EQ(rgbOf(KOVATheme::bg()), 0x1A1A18u);
    EXPECT_EQ(rgbOf(KOVATheme::accent()), 0x9DB4DDu);
    {
        const AppearanceScope light(AppearanceScope::light());
        EXPECT_EQ(rgbOf(KOVATheme::bg()), 0xF9F8F3u);
        EXPECT_EQ(rgbOf(KOVATheme::accent()), 0x1E396Bu);
    }
}

TEST(KOVATheme, TextAndBackgroundSwapBetweenTheAppearances) {
    EXPECT_EQ(KOVATheme::colour(KOVAColour::text, Appearance::light),
              KOVATheme::colour(KOVAColour::bg, Appearance::dark));
    EXPECT_EQ(rgbOf(KOVATheme::colour(KOVAColour::bg, Appearance::dark)), 0x1A1A18u);
}

// A window colour that is neither clearly dark nor light counts as light.
TEST(KOVATheme, AnythingButADarkWindowIsLight) {
    for (const QColor window : {QColor(Qt::red), QColor(0x80, 0x80, 0x80), QColor(Qt::yellow)}) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        EXPECT_EQ(KOVATheme::appearanceOf(palette), Appearance::light)
            << window.name().toStdString();
    }
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(KOVATheme::appearanceOf(dark), Appearance::dark);
}

// Views get the one shared value, never a colour of their own.
TEST(KOVATheme, HandsOutTheSameColourObjectEveryTime) {
    const AppearanceScope scope(AppearanceScope::dark());
    EXPECT_EQ(&KOVATheme::bg(), &KOVATheme::bg());
    EXPECT_EQ(&KOVATheme::bg(), &KOVATheme::colour(KOVAColour::bg, Appearance::dark));
}

TEST(KOVATheme, RecoloursViewsWhenTheAppearanceChanges) {
    const AppearanceScope light(AppearanceScope::light());
    QLabel label(QStringLiteral("x"));
    QWidget background;
    KOVATheme::useTextColour(&label, KOVAColour::text2);
    KOVATheme::useBackground(&background, KOVAColour::bg);
    EXPECT_EQ(rgbOf(label.palette().color(QPalette::WindowText)), 0x6B6B67u);
    EXPECT_EQ(rgbOf(background.palette().color(QPalette::Window)), 0xF9F8F3u);
    EXPECT_TRUE(background.autoFillBackground());

    QSignalSpy changed(&KOVATheme::notifier(), &KOVATheme::Notifier::changed);
    {
        const AppearanceScope dark(AppearanceScope::dark());
        EXPECT_EQ(rgbOf(label.palette().color(QPalette::WindowText)), 0xB3B2ACu);
        EXPECT_EQ(rgbOf(background.palette().color(QPalette::Window)), 0x1A1A18u);
        EXPECT_EQ(changed.count(), 1);
        // Another dark palette is the same appearance: nothing to do.
        const AppearanceScope darker(QColor(0x10, 0x10, 0x10));
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(rgbOf(label.palette().color(QPalette::WindowText)), 0x6B6B67u);
    EXPECT_EQ(changed.count(), 2);
}

TEST(KOVATheme, FontIsTheSystemFontAtTheGivenPixelSize) {
    const QFont font = KOVATheme::font(17, QFont::Medium);
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_EQ(font.weight(), QFont::Medium);
    ASSERT_GE(font.families().size(), 2);
    EXPECT_EQ(font.families().back(), QString::fromLatin1(KOVATheme::japaneseFamily));
}

// Japanese text is drawn with the Japanese forms of Noto Sans CJK (fonts-noto-cjk).
TEST(KOVATheme, JapaneseIsDrawnInNotoSansCJKJP) {
    const QString family = QString::fromLatin1(KOVATheme::japaneseFamily);
    if (!QFontDatabase::hasFamily(family)) {
        if (qEnvironmentVariable("CI") == u"true") {
            FAIL() << "Noto Sans CJK JP is not installed (fonts-noto-cjk)";
        }
        GTEST_SKIP() << "Noto Sans CJK JP is not installed (fonts-noto-cjk)";
    }
    QTextLayout layout(QString::fromUtf8("接続中の iPhone"), KOVATheme::font(12));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList japaneseFamilies;
    const QList<QGlyphRun> runs = layout.glyphRuns(0, 3);
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs) {
        japaneseFamilies << run.rawFont().familyName();
    }
    EXPECT_EQ(japaneseFamilies, QStringList(runs.size(), family));
}

}  // namespace
}  // namespace kova
