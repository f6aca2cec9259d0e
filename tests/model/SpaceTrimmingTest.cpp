#include <gtest/gtest.h>

#include "model/SpaceTrimming.h"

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

}  // namespace
}  // namespace kova
