#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

#include "style/KOVATheme.h"
#include "style/KOVAWordmark.h"

namespace kova {
namespace {

QLabel* part(const KOVAWordmark& wordmark, const char* name) {
    return wordmark.findChild<QLabel*>(QLatin1String(name));
}

TEST(KOVAWordmark, ShowsKOVAAMutedDotAndTheSuffixAsOneWord) {
    KOVAWordmark wordmark(QStringLiteral("HUB"));
    EXPECT_EQ(wordmark.accessibleName(), QStringLiteral("KOVA.HUB"));
    const struct {
        const char* name;
        const char* text;
        KOVAColour colour;
    } parts[] = {{"letters", "KOVA", KOVAColour::text},
                 {"dot", ".", KOVAColour::text3},
                 {"suffix", "HUB", KOVAColour::text}};
    for (const auto& expected : parts) {
        QLabel* label = part(wordmark, expected.name);
        ASSERT_NE(label, nullptr) << expected.name;
        EXPECT_EQ(label->text(), QLatin1String(expected.text));
        EXPECT_TRUE(label->isVisibleTo(&wordmark)) << expected.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), KOVATheme::colour(expected.colour))
            << expected.name;
        EXPECT_EQ(label->font().pixelSize(), 17) << expected.name;
        EXPECT_EQ(label->font().weight(), QFont::Medium) << expected.name;
        EXPECT_EQ(label->font().letterSpacingType(), QFont::AbsoluteSpacing) << expected.name;
        EXPECT_EQ(label->font().letterSpacing(), 1.0) << expected.name;
    }
    // No gap between the parts beyond the letter spacing.
    EXPECT_EQ(wordmark.layout()->spacing(), 0);
}

TEST(KOVAWordmark, WithAnEmptySuffixShowsKOVAAndTheDotOnly) {
    KOVAWordmark wordmark;
    EXPECT_TRUE(part(wordmark, "letters")->isVisibleTo(&wordmark));
    EXPECT_TRUE(part(wordmark, "dot")->isVisibleTo(&wordmark));
    EXPECT_FALSE(part(wordmark, "suffix")->isVisibleTo(&wordmark));
    EXPECT_EQ(wordmark.accessibleName(), QStringLiteral("KOVA."));

    wordmark.setSuffix(QStringLiteral("HUB"));
    EXPECT_TRUE(part(wordmark, "suffix")->isVisibleTo(&wordmark));
    EXPECT_EQ(wordmark.accessibleName(), QStringLiteral("KOVA.HUB"));
}

}  // namespace
}  // namespace kova
