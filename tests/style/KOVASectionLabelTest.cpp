#include <QLabel>
#include <QLayout>
#include <QWidgetItem>
#include <gtest/gtest.h>

#include "style/KOVARule.h"
#include "style/KOVASectionLabel.h"
#include "style/KOVATheme.h"

namespace kova {
namespace {

QLabel* child(const KOVASectionLabel& heading, const char* name) {
    return heading.findChild<QLabel*>(QLatin1String(name));
}

TEST(KOVASectionLabel, ShowsTheLabelInUpperCaseWhateverItsCase) {
    for (const char* label : {"pairing", "Pairing", "PAIRING", "paIRing"}) {
        KOVASectionLabel heading(QStringLiteral("001"), QLatin1String(label));
        EXPECT_EQ(child(heading, "label")->text(), QStringLiteral("PAIRING")) << label;
        EXPECT_EQ(heading.label(), QLatin1String(label));
        EXPECT_EQ(heading.accessibleName(), QStringLiteral("001 PAIRING")) << label;
    }
}

TEST(KOVASectionLabel, DrawsIndexDashAndLabelInTheirColoursAndSizes) {
    KOVASectionLabel heading(QStringLiteral("001"), QStringLiteral("PAIRING"));
    QLabel* index = child(heading, "index");
    QLabel* label = child(heading, "label");
    auto* dash = heading.findChild<KOVARule*>(QStringLiteral("dash"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(index->text(), QStringLiteral("001"));
    EXPECT_EQ(index->font().pixelSize(), 10);
    EXPECT_EQ(index->palette().color(QPalette::WindowText), KOVATheme::text3());
    EXPECT_EQ(dash->size(), QSize(20, 1));
    EXPECT_EQ(dash->colour(), KOVAColour::border);
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_NEAR(label->font().letterSpacing(), 1.8, 1.0 / 64);  // kept in 1/64 px
    EXPECT_EQ(label->palette().color(QPalette::WindowText), KOVATheme::accent());
    EXPECT_EQ(heading.layout()->spacing(), 8);
}

TEST(KOVASectionLabel, IndexKeepsItsWidthWhenItsDigitsChange) {
    KOVASectionLabel heading(QStringLiteral("111"), QStringLiteral("PAIRING"));
    // The width the row's layout gives the index.
    const auto laidOutWidth = [&] {
        return QWidgetItem(child(heading, "index")).sizeHint().width();
    };
    const int width = laidOutWidth();
    for (const char* digits : {"000", "888", "147", "001"}) {
        heading.setIndex(QLatin1String(digits));
        EXPECT_EQ(laidOutWidth(), width) << digits;
    }
}

}  // namespace
}  // namespace kova
