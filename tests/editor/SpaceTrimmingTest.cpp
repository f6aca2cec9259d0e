#include <gtest/gtest.h>

#include "editor/ButtonEditContext.h"
#include "editor/SpaceTrimming.h"

namespace kova {
namespace {

struct TrimCase {
    const char16_t* text;
    const char16_t* trimmed;
};

class SpaceTrimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(SpaceTrimming, RemovesSpaceSeparatorsAndTabsAtBothEndsOnly) {
    EXPECT_EQ(trimmedSpaces(QString::fromUtf16(GetParam().text)),
              QString::fromUtf16(GetParam().trimmed));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceTrimming,
                         ::testing::Values(TrimCase{u"  Deck  ", u"Deck"},
                                           TrimCase{u"\u3000\u00a0\tDeck\u2003", u"Deck"},
                                           TrimCase{u"a b", u"a b"},
                                           TrimCase{u"\nDeck\n", u"\nDeck\n"},
                                           TrimCase{u" \u3000 ", u""}, TrimCase{u"", u""}));

TEST(ButtonEditContext, IdentityNamesProfilePageAndButton) {
    ButtonEditContext adding{0, 1, std::nullopt};
    EXPECT_EQ(adding.id(), QStringLiteral("0-1-new"));
    DeckButton button;
    button.id = QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
    ButtonEditContext editing{2, 0, button};
    EXPECT_EQ(editing.id(), QStringLiteral("2-0-6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
}

}  // namespace
}  // namespace kova
