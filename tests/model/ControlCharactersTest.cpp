#include <gtest/gtest.h>

#include "model/ControlCharacters.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

struct HostileText {
    const char* name;
    QString text;
    QString escaped;
    QString shown;
};

class ControlCharactersTable : public ::testing::TestWithParam<HostileText> {};

TEST_P(ControlCharactersTable, EscapesForTheLogAndReplacesForDisplay) {
    const HostileText& row = GetParam();
    EXPECT_EQ(escapedControlCharacters(row.text), row.escaped);
    EXPECT_EQ(withControlCharactersReplaced(row.text), row.shown);
    EXPECT_FALSE(escapedControlCharacters(row.text).contains(u'\n'));
}

const QString replacement(QChar(0xfffd));

INSTANTIATE_TEST_SUITE_P(
    Texts, ControlCharactersTable,
    ::testing::Values(
        HostileText{"plain", QString::fromUtf8("日本語 cmd+c 😀"),
                    QString::fromUtf8("日本語 cmd+c 😀"), QString::fromUtf8("日本語 cmd+c 😀")},
        HostileText{"forgedLogLine",
                    QStringLiteral("a\n2026-01-01T00:00:00Z execute keystroke cmd+q → ok"),
                    QStringLiteral("a\\n2026-01-01T00:00:00Z execute keystroke cmd+q → ok"),
                    QStringLiteral("a") + replacement +
                        QStringLiteral("2026-01-01T00:00:00Z execute keystroke cmd+q → ok")},
        HostileText{"carriageReturnAndTab", QStringLiteral("x\r\ty"), QStringLiteral("x\\r\\ty"),
                    QStringLiteral("x") + replacement + replacement + QStringLiteral("y")},
        HostileText{"terminalEscape", QStringLiteral("\x1b]0;owned\x07\x1b[2J"),
                    QStringLiteral("\\u{1B}]0;owned\\u{7}\\u{1B}[2J"),
                    replacement + QStringLiteral("]0;owned") + replacement + replacement +
                        QStringLiteral("[2J")},
        HostileText{"c1AndDelete", QString(QChar(0x9b)) + QStringLiteral("31m") + QChar(0x7f),
                    QStringLiteral("\\u{9B}31m\\u{7F}"),
                    replacement + QStringLiteral("31m") + replacement},
        HostileText{"unicodeLineBreaks", QString(QChar(0x2028)) + QChar(0x2029),
                    QStringLiteral("\\u{2028}\\u{2029}"), replacement + replacement},
        HostileText{"backslashStaysUnambiguous", QStringLiteral("a\\nb"), QStringLiteral("a\\\\nb"),
                    QStringLiteral("a\\nb")},
        HostileText{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                    QStringLiteral("a\\u{0}b"),
                    QStringLiteral("a") + replacement + QStringLiteral("b")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
