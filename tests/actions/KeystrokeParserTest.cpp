#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "actions/KeystrokeParser.h"
#include "support/QtPrinters.h"

namespace kova {

// Internal linkage: other test files of this program may print strokes their own way.
static void PrintTo(const Stroke& stroke, std::ostream* out) {
    *out << "{key " << stroke.keyCode << ", flags 0x" << std::hex << stroke.flags << std::dec
         << (stroke.isModifierOnly ? ", modifier only}" : "}");
}

namespace {

using Strokes = std::optional<QList<Stroke>>;

constexpr quint64 cmd = ModifierFlag::command;
constexpr quint64 shift = ModifierFlag::shift;
constexpr quint64 ctrl = ModifierFlag::control;

Stroke key(quint16 code, quint64 flags = 0) {
    return Stroke{.keyCode = code, .flags = flags, .isModifierOnly = false};
}

Stroke bare(quint16 code) {
    return Stroke{.keyCode = code, .flags = 0, .isModifierOnly = true};
}

const Strokes none = std::nullopt;

// The input with control and non-ASCII characters spelled out, for failure messages.
std::string visible(const QString& text) {
    std::string out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out += char(c.unicode());
        } else {
            out += "\\u" + QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString();
        }
    }
    return out;
}

struct SequenceCase {
    const char16_t* keys;
    Strokes expected;
};

TEST(KeystrokeParser, SequencesParseToTheirStrokesOrToNothing) {
    const SequenceCase cases[] = {
        // Chords, case folding, glyph forms; the flag values are the ones users' decks rely on.
        {u"cmd+c", Strokes{{key(8, 0x100000)}}},
        {u"Cmd+C", Strokes{{key(8, 0x100000)}}},
        {u"CMD+SHIFT+4", Strokes{{key(21, 0x120000)}}},
        {u"cmd+shift+4", Strokes{{key(21, 0x120000)}}},
        {u"\u2318+\u21E7+4", Strokes{{key(21, 0x120000)}}},
        {u"ctrl+opt+delete", Strokes{{key(51, 0xC0000)}}},
        {u"ctrl+alt+delete", Strokes{{key(51, 0xC0000)}}},
        {u"control+option+backspace", Strokes{{key(51, 0xC0000)}}},
        {u"\u2303+\u2325+delete", Strokes{{key(51, 0xC0000)}}},
        {u"fn+f11", Strokes{{key(103, 0x800000)}}},
        {u"FN+F11", Strokes{{key(103, 0x800000)}}},
        {u"cmd+shift+opt+ctrl+fn+a", Strokes{{key(0, 0x9E0000)}}},
        {u"command+\u2318+cmd+c", Strokes{{key(8, cmd)}}},
        {u"shift+=", Strokes{{key(24, shift)}}},
        {u"cmd+,", Strokes{{key(43, cmd)}}},
        {u"ctrl+\\", Strokes{{key(42, ctrl)}}},
        // The last non-modifier name is the key, wherever the modifiers stand.
        {u"a+b", Strokes{{key(11)}}},
        {u"a+cmd+b", Strokes{{key(11, cmd)}}},
        {u"f13+c", Strokes{{key(8)}}},
        {u"c+f13", none},
        // Bare modifiers: one name alone, flags 0.
        {u"shift", Strokes{{bare(56)}}},
        {u"Shift", Strokes{{bare(56)}}},
        {u"shift shift", Strokes{{bare(56), bare(56)}}},
        {u"ctrl ctrl", Strokes{{bare(59), bare(59)}}},
        {u"\u21E7", none},
        {u"\u2318", none},
        {u"\u2325", none},
        {u"\u2303", none},
        {u"cmd+shift", none},
        {u"shift+shift", none},
        {u"\u2318+\u21E7", none},
        // Empty "+" pieces are dropped.
        {u"cmd++c", Strokes{{key(8, cmd)}}},
        {u"+cmd+c", Strokes{{key(8, cmd)}}},
        {u"cmd+c+", Strokes{{key(8, cmd)}}},
        {u"cmd++", Strokes{{bare(55)}}},
        {u"+", none},
        {u"++", none},
        // Spaces separate chords; empty pieces between spaces are dropped.
        {u"cmd+z cmd+z", Strokes{{key(6, cmd), key(6, cmd)}}},
        {u"  cmd+c   shift  ", Strokes{{key(8, cmd), bare(56)}}},
        {u"cmd + c", none},
        {u"cmd+ c", Strokes{{bare(55), key(8)}}},
        {u"", none},
        {u"   ", none},
        // Tabs, other space separators and line breaks do not separate chords.
        {u"c\tv", none},
        {u"c\u00A0v", none},
        {u"c\nv", none},
        // Names are trimmed of tabs and space separators, not of line breaks or zero-width space.
        {u"cmd+\tc", Strokes{{key(8, cmd)}}},
        {u"\tcmd\t+c\t", Strokes{{key(8, cmd)}}},
        {u"\tshift", Strokes{{bare(56)}}},
        {u"cmd+\u00A0c", Strokes{{key(8, cmd)}}},
        {u"\u3000cmd+c\u3000", Strokes{{key(8, cmd)}}},
        {u"cmd+\u2003c\u202F", Strokes{{key(8, cmd)}}},
        {u"cmd+\nc", none},
        {u"cmd+c\n", none},
        {u"cmd+\rc", none},
        {u"cmd+\u200Bc", none},
        // A name trimmed to nothing stays as an empty key name, which a later name replaces.
        {u"cmd+\t", none},
        {u"\t", none},
        {u"cmd+\t+c", Strokes{{key(8, cmd)}}},
        {u"cmd+c+\u00A0", none},
        // Named keys and names the table does not have.
        {u"return", Strokes{{key(36)}}},
        {u"enter", Strokes{{key(36)}}},
        {u"esc", Strokes{{key(53)}}},
        {u"ESCAPE", Strokes{{key(53)}}},
        {u"pageup", Strokes{{key(116)}}},
        {u"PageDown", Strokes{{key(121)}}},
        {u"f13", none},
        {u"kp5", none},
        {u"forwarddelete", none},
        {u"plus", none},
        // Full Unicode lower-casing: the Kelvin sign becomes "k"; "İ" becomes "i" plus a
        // combining dot, which is no key name.
        {u"cmd+\u212A", Strokes{{key(40, cmd)}}},
        {u"cmd+\u0130", none},
        // Names compare code point by code point: the Greek question mark is not ";".
        {u"\u037E", none},
        // One chord that does not parse voids the whole sequence.
        {u"cmd+c f13 cmd+v", none},
        {u"cmd+c \u2318", none},
        {u"cmd+c cmd+shift", none},
    };
    for (const SequenceCase& row : cases) {
        const QString keys = QString::fromUtf16(row.keys);
        SCOPED_TRACE("keys \"" + visible(keys) + '"');
        EXPECT_EQ(KeystrokeParser::parseSequence(keys), row.expected);
    }
}

TEST(KeystrokeParser, ChordIsTrimmedOfSpacesWhenParsedOnItsOwn) {
    EXPECT_EQ(KeystrokeParser::parse(QStringLiteral("cmd + c")), key(8, cmd));
    EXPECT_EQ(KeystrokeParser::parse(QStringLiteral(" shift ")), bare(56));
    EXPECT_EQ(KeystrokeParser::parse(QStringLiteral(" ")), std::nullopt);
    EXPECT_EQ(KeystrokeParser::parse(QString()), std::nullopt);
}

struct NamedCode {
    const char16_t* name;
    quint16 code;
};

TEST(KeystrokeParser, EveryKeyNameMapsToItsCode) {
    const NamedCode table[] = {
        {u"a", 0},       {u"s", 1},       {u"d", 2},          {u"f", 3},          {u"h", 4},
        {u"g", 5},       {u"z", 6},       {u"x", 7},          {u"c", 8},          {u"v", 9},
        {u"b", 11},      {u"q", 12},      {u"w", 13},         {u"e", 14},         {u"r", 15},
        {u"y", 16},      {u"t", 17},      {u"o", 31},         {u"u", 32},         {u"i", 34},
        {u"p", 35},      {u"l", 37},      {u"j", 38},         {u"k", 40},         {u"n", 45},
        {u"m", 46},      {u"1", 18},      {u"2", 19},         {u"3", 20},         {u"4", 21},
        {u"6", 22},      {u"5", 23},      {u"9", 25},         {u"7", 26},         {u"8", 28},
        {u"0", 29},      {u"=", 24},      {u"-", 27},         {u"]", 30},         {u"[", 33},
        {u"'", 39},      {u";", 41},      {u"\\", 42},        {u",", 43},         {u"/", 44},
        {u".", 47},      {u"`", 50},      {u"return", 36},    {u"enter", 36},     {u"tab", 48},
        {u"space", 49},  {u"delete", 51}, {u"backspace", 51}, {u"esc", 53},       {u"escape", 53},
        {u"home", 115},  {u"end", 119},   {u"pageup", 116},   {u"pagedown", 121}, {u"left", 123},
        {u"right", 124}, {u"down", 125},  {u"up", 126},       {u"f1", 122},       {u"f2", 120},
        {u"f3", 99},     {u"f4", 118},    {u"f5", 96},        {u"f6", 97},        {u"f7", 98},
        {u"f8", 100},    {u"f9", 101},    {u"f10", 109},      {u"f11", 103},      {u"f12", 111},
    };
    ASSERT_EQ(std::size(table), 75u);
    EXPECT_EQ(KeystrokeParser::keyCodes().size(), 75);
    for (const NamedCode& entry : table) {
        const QString name = QString::fromUtf16(entry.name);
        SCOPED_TRACE("key name \"" + visible(name) + '"');
        EXPECT_EQ(KeystrokeParser::keyCodes().value(name, 0xFFFF), entry.code);
        EXPECT_EQ(KeystrokeParser::parse(name), key(entry.code));
        EXPECT_EQ(KeystrokeParser::parse(QStringLiteral("ctrl+") + name), key(entry.code, ctrl));
    }
}

TEST(KeystrokeParser, EveryModifierKeyNameAloneIsABarePressOfItsKey) {
    const NamedCode table[] = {
        {u"cmd", 55}, {u"command", 55}, {u"shift", 56},   {u"opt", 58}, {u"option", 58},
        {u"alt", 58}, {u"ctrl", 59},    {u"control", 59}, {u"fn", 63},
    };
    EXPECT_EQ(KeystrokeParser::modifierKeyCodes().size(), 9);
    for (const NamedCode& entry : table) {
        const QString name = QString::fromUtf16(entry.name);
        SCOPED_TRACE("modifier name \"" + visible(name) + '"');
        EXPECT_EQ(KeystrokeParser::modifierKeyCodes().value(name, 0xFFFF), entry.code);
        EXPECT_EQ(KeystrokeParser::parse(name), bare(entry.code));
        EXPECT_EQ(KeystrokeParser::parse(name.toUpper()), bare(entry.code));
    }
}

TEST(KeystrokeParser, EveryModifierNameAddsItsFlagToAChord) {
    struct NamedFlag {
        const char16_t* name;
        quint64 flag;
    };
    const NamedFlag table[] = {
        {u"cmd", 0x100000},   {u"command", 0x100000}, {u"\u2318", 0x100000}, {u"shift", 0x20000},
        {u"\u21E7", 0x20000}, {u"opt", 0x80000},      {u"option", 0x80000},  {u"alt", 0x80000},
        {u"\u2325", 0x80000}, {u"ctrl", 0x40000},     {u"control", 0x40000}, {u"\u2303", 0x40000},
        {u"fn", 0x800000},
    };
    for (const NamedFlag& entry : table) {
        const QString name = QString::fromUtf16(entry.name);
        SCOPED_TRACE("modifier name \"" + visible(name) + '"');
        EXPECT_EQ(KeystrokeParser::parse(name + QStringLiteral("+x")), key(7, entry.flag));
        EXPECT_EQ(KeystrokeParser::parse(QStringLiteral("x+") + name), key(7, entry.flag));
    }
}

TEST(KeystrokeParser, ConcurrentCallersGetTheSameStrokes) {
    const QString keys = QStringLiteral("cmd+shift+4 shift shift fn+f11");
    const Strokes expected{{key(21, cmd | shift), bare(56), bare(56), key(103, 0x800000)}};
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int& count : mismatches) {
        threads.emplace_back([&keys, &expected, &count] {
            for (int i = 0; i < 200; ++i) {
                count += KeystrokeParser::parseSequence(keys) != expected ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kova
