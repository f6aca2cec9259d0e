// What the X11 keyboard poster posts on other layouts than US: each keysym on the key and with
// the level modifiers the layout and group in use need, checked with what a client reads.
#include <ostream>
#include <string>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "x11/DisplayKeyboard.h"
#include "x11/KeyboardLayouts.h"
#include "x11/PosterTesting.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;

constexpr quint64 command = 0x100000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 shift = 0x20000;

constexpr unsigned shiftMask = 0x1;
constexpr unsigned controlMask = 0x4;
constexpr unsigned altMask = 0x8;          // Mod1
constexpr unsigned levelThreeMask = 0x80;  // Mod5, ISO_Level3_Shift's
constexpr unsigned secondGroup = 0x2000;   // the group bits of the state

// macOS key codes of the keys in the table
constexpr quint16 keyA = 0;
constexpr quint16 key1 = 18;
constexpr quint16 key2 = 19;
constexpr quint16 key4 = 21;
constexpr quint16 keyEqual = 24;
constexpr quint16 keyMinus = 27;
constexpr quint16 keyLeftBracket = 33;
constexpr quint16 keyApostrophe = 39;
constexpr quint16 keySemicolon = 41;
constexpr quint16 keyBackslash = 42;
constexpr quint16 keyGrave = 50;

struct LevelCase {
    const char* name;
    const char* layouts;
    int group;
    quint16 keyCode;
    quint64 flags;
    QStringList modifiers;  // the modifier keys pressed, in the order they go down
    QString keysym;         // what the client reads for the key with them
    unsigned state;
};

void PrintTo(const LevelCase& level, std::ostream* out) {
    *out << level.name;
}

class X11KeyboardPosterLevelTest : public PosterTest,
                                   public ::testing::WithParamInterface<LevelCase> {
  protected:
    QString layouts() const override { return QString::fromLatin1(GetParam().layouts); }
    int group() const override { return GetParam().group; }
};

// The modifiers go down, then the key; the key goes up, then the modifiers in reverse.
TEST_P(X11KeyboardPosterLevelTest, PostsTheKeyWithTheLevelTheLayoutNeeds) {
    const LevelCase& level = GetParam();
    ASSERT_TRUE(poster->postKey(level.keyCode, level.flags, true));
    ASSERT_TRUE(poster->postKey(level.keyCode, level.flags, false));
    waitForEverything();

    const QList<RecordedKey> recorded = keys();
    const qsizetype count = level.modifiers.size();
    ASSERT_EQ(recorded.size(), 2 * count + 2) << describe(recorded).toStdString();
    QStringList expected;
    for (const QString& modifier : level.modifiers) {
        expected << u"+"_s + modifier;
    }
    const QString key = recorded[count].keysym;
    expected << u"+"_s + key << u"-"_s + key;
    for (auto it = level.modifiers.rbegin(); it != level.modifiers.rend(); ++it) {
        expected << u"-"_s + *it;
    }
    EXPECT_EQ(strokes(recorded), expected) << describe(recorded).toStdString();
    EXPECT_EQ(recorded[count].translated, level.keysym) << describe(recorded).toStdString();
    EXPECT_EQ(recorded[count].state, level.state) << describe(recorded).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, X11KeyboardPosterLevelTest,
    ::testing::Values(
        LevelCase{"UsLetter", "us", 0, keyA, 0, {}, u"a"_s, 0},
        LevelCase{"UsShiftedLetter", "us", 0, keyA, shift, {u"Shift_L"_s}, u"A"_s, shiftMask},
        LevelCase{"UsDigit", "us", 0, key1, 0, {}, u"1"_s, 0},
        LevelCase{"UsShiftedDigit", "us", 0, key1, shift, {u"Shift_L"_s}, u"exclam"_s, shiftMask},
        LevelCase{"UsEqual", "us", 0, keyEqual, 0, {}, u"equal"_s, 0},
        LevelCase{"UsShiftedEqual", "us", 0, keyEqual, shift, {u"Shift_L"_s}, u"plus"_s, shiftMask},
        LevelCase{"UsGrave", "us", 0, keyGrave, 0, {}, u"grave"_s, 0},
        LevelCase{"UsApostrophe", "us", 0, keyApostrophe, 0, {}, u"apostrophe"_s, 0},
        LevelCase{"UsMinus", "us", 0, keyMinus, 0, {}, u"minus"_s, 0},
        LevelCase{"UsLeftBracket", "us", 0, keyLeftBracket, 0, {}, u"bracketleft"_s, 0},
        LevelCase{"UsSemicolon", "us", 0, keySemicolon, 0, {}, u"semicolon"_s, 0},
        LevelCase{"UsBackslash", "us", 0, keyBackslash, 0, {}, u"backslash"_s, 0},
        LevelCase{"UsCommandEqual",
                  "us",
                  0,
                  keyEqual,
                  command,
                  {u"Control_L"_s},
                  u"equal"_s,
                  controlMask},
        LevelCase{"UsControlGrave",
                  "us",
                  0,
                  keyGrave,
                  control,
                  {u"Control_L"_s},
                  u"grave"_s,
                  controlMask},
        LevelCase{"UsOptionApostrophe",
                  "us",
                  0,
                  keyApostrophe,
                  option,
                  {u"Alt_L"_s},
                  u"apostrophe"_s,
                  altMask},
        LevelCase{"UsCommandShift4",
                  "us",
                  0,
                  key4,
                  command | shift,
                  {u"Control_L"_s, u"Shift_L"_s},
                  u"dollar"_s,
                  controlMask | shiftMask},
        // Japanese: "=", "`", "'" sit on shifted levels.
        LevelCase{"JpLetter", "jp", 0, keyA, 0, {}, u"a"_s, 0},
        LevelCase{"JpShiftedLetter", "jp", 0, keyA, shift, {u"Shift_L"_s}, u"A"_s, shiftMask},
        LevelCase{"JpShiftedDigit", "jp", 0, key2, shift, {u"Shift_L"_s}, u"quotedbl"_s, shiftMask},
        LevelCase{"JpEqual", "jp", 0, keyEqual, 0, {u"Shift_L"_s}, u"equal"_s, shiftMask},
        LevelCase{
            "JpShiftedEqual", "jp", 0, keyEqual, shift, {u"Shift_L"_s}, u"equal"_s, shiftMask},
        LevelCase{"JpGrave", "jp", 0, keyGrave, 0, {u"Shift_L"_s}, u"grave"_s, shiftMask},
        LevelCase{
            "JpApostrophe", "jp", 0, keyApostrophe, 0, {u"Shift_L"_s}, u"apostrophe"_s, shiftMask},
        LevelCase{"JpMinus", "jp", 0, keyMinus, 0, {}, u"minus"_s, 0},
        LevelCase{"JpLeftBracket", "jp", 0, keyLeftBracket, 0, {}, u"bracketleft"_s, 0},
        LevelCase{"JpShiftedLeftBracket",
                  "jp",
                  0,
                  keyLeftBracket,
                  shift,
                  {u"Shift_L"_s},
                  u"braceleft"_s,
                  shiftMask},
        LevelCase{"JpSemicolon", "jp", 0, keySemicolon, 0, {}, u"semicolon"_s, 0},
        LevelCase{"JpBackslash", "jp", 0, keyBackslash, 0, {}, u"backslash"_s, 0},
        LevelCase{"JpCommandEqual",
                  "jp",
                  0,
                  keyEqual,
                  command,
                  {u"Control_L"_s, u"Shift_L"_s},
                  u"equal"_s,
                  controlMask | shiftMask},
        LevelCase{"JpControlGrave",
                  "jp",
                  0,
                  keyGrave,
                  control,
                  {u"Control_L"_s, u"Shift_L"_s},
                  u"grave"_s,
                  controlMask | shiftMask},
        LevelCase{"JpOptionApostrophe",
                  "jp",
                  0,
                  keyApostrophe,
                  option,
                  {u"Alt_L"_s, u"Shift_L"_s},
                  u"apostrophe"_s,
                  altMask | shiftMask},
        LevelCase{"JpCommandShift4",
                  "jp",
                  0,
                  key4,
                  command | shift,
                  {u"Control_L"_s, u"Shift_L"_s},
                  u"dollar"_s,
                  controlMask | shiftMask},
        // Japanese and US with the US group locked: the keys of the group in use.
        LevelCase{"SecondGroupApostrophe",
                  "jp,us",
                  1,
                  keyApostrophe,
                  0,
                  {},
                  u"apostrophe"_s,
                  secondGroup},
        LevelCase{"SecondGroupGrave", "jp,us", 1, keyGrave, 0, {}, u"grave"_s, secondGroup},
        LevelCase{"SecondGroupCommandEqual",
                  "jp,us",
                  1,
                  keyEqual,
                  command,
                  {u"Control_L"_s},
                  u"equal"_s,
                  controlMask | secondGroup},
        // German: AltGr (ISO_Level3_Shift) levels, and a keysym on no key of the layout.
        LevelCase{"DeBackslash",
                  "de",
                  0,
                  keyBackslash,
                  0,
                  {u"ISO_Level3_Shift"_s},
                  u"backslash"_s,
                  levelThreeMask},
        LevelCase{"DeCommandLeftBracket",
                  "de",
                  0,
                  keyLeftBracket,
                  command,
                  {u"Control_L"_s, u"ISO_Level3_Shift"_s},
                  u"bracketleft"_s,
                  controlMask | levelThreeMask},
        LevelCase{"DeEqual", "de", 0, keyEqual, 0, {u"Shift_L"_s}, u"equal"_s, shiftMask},
        LevelCase{"DeGraveOnASpareKey", "de", 0, keyGrave, 0, {}, u"grave"_s, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutText {
    const char* name;
    const char* layouts;
};

void PrintTo(const LayoutText& text, std::ostream* out) {
    *out << text.name;
}

class X11KeyboardPosterLayoutTextTest : public PosterTest,
                                        public ::testing::WithParamInterface<LayoutText> {
  protected:
    QString layouts() const override { return QString::fromLatin1(GetParam().layouts); }
};

QString printableAscii() {
    QString text;
    for (char16_t character = 0x20; character < 0x7f; ++character) {
        text += QChar(character);
    }
    return text + u"\n\tend"_s;
}

// Every character the layout has is typed on its own key, with Shift where needed: no change
// of the keyboard map that clients would have to catch up with.
TEST_P(X11KeyboardPosterLayoutTextTest, TypesAsciiOnTheLayoutsKeysWithoutChangingTheMap) {
    KeyboardMapChanges changes;
    ASSERT_TRUE(changes.isWatching());
    const int before = changes.count();
    const QString typed = printableAscii();

    type(typed, 20);
    waitForEverything();

    EXPECT_EQ(text(), typed) << describe(keys()).toStdString();
    EXPECT_EQ(changes.count(), before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11KeyboardPosterLayoutTextTest,
                         ::testing::Values(LayoutText{"Us", "us"}, LayoutText{"Jp", "jp"}),
                         [](const auto& info) { return std::string(info.param.name); });

using X11KeyboardPosterLayoutChangeTest = PosterTest;

// The poster reads the layout again when it changes (a new layout, another group) while it
// lives.
TEST_F(X11KeyboardPosterLayoutChangeTest, FollowsTheLayoutAndTheGroupAsTheyChange) {
    const auto postApostrophe = [this] {
        return poster->postKey(keyApostrophe, 0, true) && poster->postKey(keyApostrophe, 0, false);
    };
    ASSERT_TRUE(postApostrophe());
    KOVA_REQUIRE_LAYOUTS(u"jp"_s, 0);
    ASSERT_TRUE(postApostrophe());
    KOVA_REQUIRE_LAYOUTS(u"jp,us"_s, 0);
    ASSERT_TRUE(postApostrophe());
    ASSERT_TRUE(lockGroup(1));
    ASSERT_TRUE(postApostrophe());
    waitForEverything();

    QStringList read;
    for (const RecordedKey& key : keys()) {
        if (key.press && key.translated == u"apostrophe") {
            read << u"%1 0x%2"_s.arg(key.translated).arg(key.state, 0, 16);
        }
    }
    EXPECT_EQ(read, (QStringList{u"apostrophe 0x0"_s, u"apostrophe 0x1"_s, u"apostrophe 0x1"_s,
                                 u"apostrophe 0x2000"_s}))
        << describe(keys()).toStdString();
}

}  // namespace
}  // namespace kova
