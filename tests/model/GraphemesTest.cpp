#include <gtest/gtest.h>

#include "model/Graphemes.h"

namespace kova {
namespace {

// A family emoji is one character of eight UTF-16 units; "e" with a combining acute accent is
// one character of two.
const QString family = QString::fromUtf8("👨‍👩‍👧");
const QString accented = QStringLiteral("e\u0301");

struct GraphemesCase {
    const char* name;
    QString text;
    qsizetype count;
    qsizetype limit;
    QString head;
    QString tail;
};

TEST(Graphemes, CountAndCutAtUserPerceivedCharacters) {
    const GraphemesCase cases[] = {
        {"empty", QString(), 0, 3, QString(), QString()},
        {"ascii", QStringLiteral("abcdef"), 6, 2, QStringLiteral("ab"), QStringLiteral("ef")},
        {"shorterThanLimit", QStringLiteral("ab"), 2, 5, QStringLiteral("ab"),
         QStringLiteral("ab")},
        {"exactlyTheLimit", QStringLiteral("abc"), 3, 3, QStringLiteral("abc"),
         QStringLiteral("abc")},
        {"familyKeptWhole", QStringLiteral("a") + family + QStringLiteral("b"), 3, 2,
         QStringLiteral("a") + family, family + QStringLiteral("b")},
        {"combiningMarkKeptWithItsLetter", accented + accented + QStringLiteral("x"), 3, 1,
         accented, QStringLiteral("x")},
        {"japanese", QString::fromUtf8("日本語の文"), 5, 2, QString::fromUtf8("日本"),
         QString::fromUtf8("の文")},
        {"zeroLimit", QStringLiteral("ab"), 2, 0, QString(), QString()},
    };
    for (const GraphemesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.count);
        EXPECT_EQ(Graphemes::head(c.text, c.limit), c.head);
        EXPECT_EQ(Graphemes::tail(c.text, c.limit), c.tail);
    }
}

}  // namespace
}  // namespace kova
