#include <gtest/gtest.h>

#include "editor/ButtonEditContext.h"

namespace kova {
namespace {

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
