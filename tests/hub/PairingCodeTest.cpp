#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "hub/PairingCode.h"

namespace kova {
namespace {

TEST(PairingCode, SixDigitsWithLeadingZerosAndSpread) {
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    QSet<QString> seen;
    int leadingZero = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString code = makePairingCode();
        ASSERT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
        leadingZero += code.startsWith(u'0') ? 1 : 0;
    }
    EXPECT_GT(seen.size(), 1990);
    // About one in ten starts with 0; far from none and far from most.
    EXPECT_GT(leadingZero, 100);
    EXPECT_LT(leadingZero, 350);
}

TEST(PairingCode, DisplayFormSplitsSixCharactersOnly) {
    EXPECT_EQ(formattedPairingCode(QStringLiteral("042017")), QStringLiteral("042 017"));
    EXPECT_EQ(formattedPairingCode(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(formattedPairingCode(QString()), QString());
}

}  // namespace
}  // namespace kova
