#include <chrono>
#include <iostream>
#include <ostream>
#include <string>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/X11KeyboardPoster.h"
#include "support/QtPrinters.h"
#include "x11/DisplayKeyboard.h"
#include "x11/KeyRecording.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

constexpr quint16 escapeKey = 53;  // the marker posted after what a test checks
const QString marker = QStringLiteral("Escape");

// Press and release of each keysym, as "+name" / "-name".
QStringList strokes(const QList<RecordedKey>& keys) {
    QStringList names;
    for (const RecordedKey& key : keys) {
        names << QChar(key.press ? u'+' : u'-') + key.keysym;
    }
    return names;
}

class X11KeyboardPosterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
        ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    }

    // Posts the marker and waits until it has arrived, and with it everything before it.
    void waitForEverything() {
        ASSERT_TRUE(poster.postKey(escapeKey, 0, true));
        ASSERT_TRUE(poster.postKey(escapeKey, 0, false));
        ASSERT_TRUE(recording.waitForKeyUp(marker)) << recording.output().toStdString();
    }

    QList<RecordedKey> keys() const { return recording.keysBefore(marker); }

    // Types `text` the way the companion does: `chunkUnits` UTF-16 code units at a time, with
    // `pause` after each chunk.
    void type(const QString& text, qsizetype chunkUnits, std::chrono::milliseconds pause = 8ms) {
        const std::u16string units = text.toStdU16String();
        for (std::size_t at = 0; at < units.size(); at += chunkUnits) {
            ASSERT_TRUE(poster.postText(std::u16string_view(units).substr(at, chunkUnits)));
            poster.pause(pause);
        }
    }

    X11KeyboardPoster poster;
    KeyRecording recording;
};

struct ChordCase {
    const char* name;
    quint16 keyCode;
    quint64 flags;
    QStringList modifiers;  // in the order they go down
    QString key;
    unsigned state;  // X modifier mask on the key's own events
};

void PrintTo(const ChordCase& chord, std::ostream* out) {
    *out << chord.name;
}

class X11KeyboardPosterChordTest : public X11KeyboardPosterTest,
                                   public ::testing::WithParamInterface<ChordCase> {};

TEST_P(X11KeyboardPosterChordTest, HoldsTheModifiersAroundTheKey) {
    const ChordCase& chord = GetParam();
    ASSERT_TRUE(poster.postKey(chord.keyCode, chord.flags, true));
    ASSERT_TRUE(poster.postKey(chord.keyCode, chord.flags, false));
    waitForEverything();

    QStringList expected;
    for (const QString& modifier : chord.modifiers) {
        expected << u"+"_s + modifier;
    }
    expected << u"+"_s + chord.key << u"-"_s + chord.key;
    for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it) {
        expected << u"-"_s + *it;
    }
    const QList<RecordedKey> recorded = keys();
    ASSERT_EQ(strokes(recorded), expected) << describe(recorded).toStdString();
    const qsizetype keyAt = chord.modifiers.size();
    EXPECT_EQ(recorded[keyAt].state, chord.state);
    EXPECT_EQ(recorded[keyAt + 1].state, chord.state);
}

constexpr unsigned shiftMask = 0x1;
constexpr unsigned controlMask = 0x4;
constexpr unsigned altMask = 0x8;  // Mod1

INSTANTIATE_TEST_SUITE_P(Chords, X11KeyboardPosterChordTest,
                         ::testing::Values(ChordCase{"CommandShift4",
                                                     21,
                                                     0x120000,
                                                     {u"Control_L"_s, u"Shift_L"_s},
                                                     u"4"_s,
                                                     controlMask | shiftMask},
                                           ChordCase{"CommandAndControlPressControlOnce",
                                                     8,
                                                     0x140000,
                                                     {u"Control_L"_s},
                                                     u"c"_s,
                                                     controlMask},
                                           ChordCase{"ControlOptionDelete",
                                                     51,
                                                     0xC0000,
                                                     {u"Control_L"_s, u"Alt_L"_s},
                                                     u"BackSpace"_s,
                                                     controlMask | altMask},
                                           ChordCase{"OptionShiftEquals",
                                                     24,
                                                     0xA0000,
                                                     {u"Alt_L"_s, u"Shift_L"_s},
                                                     u"equal"_s,
                                                     altMask | shiftMask},
                                           ChordCase{
                                               "FnAddsNothing", 103, 0x800000, {}, u"F11"_s, 0},
                                           ChordCase{"PageUp", 116, 0, {}, u"Prior"_s, 0},
                                           ChordCase{"PageDown", 121, 0, {}, u"Next"_s, 0},
                                           ChordCase{"Return", 36, 0, {}, u"Return"_s, 0},
                                           ChordCase{"Grave", 50, 0, {}, u"grave"_s, 0},
                                           ChordCase{"F1", 122, 0, {}, u"F1"_s, 0},
                                           ChordCase{"Left", 123, 0, {}, u"Left"_s, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11KeyboardPosterTest, RefusesKeysItCannotMake) {
    EXPECT_FALSE(poster.postKey(10, 0, true));          // the ISO section key: not in the key table
    EXPECT_FALSE(poster.postKey(117, 0x100000, true));  // forward delete: not either
    EXPECT_FALSE(poster.postModifier(64, true));
    EXPECT_FALSE(poster.postModifier(53, true));  // Escape is no modifier key
    EXPECT_FALSE(poster.postMediaKey(2, true));
    waitForEverything();
    EXPECT_TRUE(keys().isEmpty()) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, PostsABareControlTwice) {
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(poster.postModifier(59, true));
        ASSERT_TRUE(poster.postModifier(59, false));
    }
    waitForEverything();
    EXPECT_EQ(strokes(keys()),
              (QStringList{u"+Control_L"_s, u"-Control_L"_s, u"+Control_L"_s, u"-Control_L"_s}));
}

TEST_F(X11KeyboardPosterTest, MapsEveryBareModifierKey) {
    // 57 twice: Caps Lock locks on the first press and unlocks on the second.
    const std::vector<std::pair<quint16, QString>> modifiers{
        {54, u"Control_R"_s}, {55, u"Control_L"_s}, {56, u"Shift_L"_s},
        {57, u"Caps_Lock"_s}, {57, u"Caps_Lock"_s}, {58, u"Alt_L"_s},
        {60, u"Shift_R"_s},   {61, u"Alt_R"_s},     {62, u"Control_R"_s}};
    QStringList expected;
    for (const auto& [keyCode, keysym] : modifiers) {
        ASSERT_TRUE(poster.postModifier(keyCode, true)) << keyCode;
        ASSERT_TRUE(poster.postModifier(keyCode, false)) << keyCode;
        expected << u"+"_s + keysym << u"-"_s + keysym;
    }
    // Fn has no X key: nothing is posted, and that is no failure.
    EXPECT_TRUE(poster.postModifier(63, true));
    EXPECT_TRUE(poster.postModifier(63, false));
    waitForEverything();
    EXPECT_EQ(strokes(keys()), expected) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, PostsTheMediaKeys) {
    const std::vector<std::pair<int, QString>> media{
        {0, u"XF86AudioRaiseVolume"_s}, {1, u"XF86AudioLowerVolume"_s}, {7, u"XF86AudioMute"_s},
        {16, u"XF86AudioPlay"_s},       {17, u"XF86AudioNext"_s},       {18, u"XF86AudioPrev"_s}};
    QStringList expected;
    for (const auto& [code, keysym] : media) {
        ASSERT_TRUE(poster.postMediaKey(code, true)) << code;
        ASSERT_TRUE(poster.postMediaKey(code, false)) << code;
        expected << u"+"_s + keysym << u"-"_s + keysym;
    }
    waitForEverything();
    EXPECT_EQ(strokes(keys()), expected) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, LendsASpareKeyToAMediaKeyTheKeyboardLacks) {
    const KeysymRemoval removal(u"XF86AudioRaiseVolume"_s);
    ASSERT_GT(removal.removedKeys(), 0);
    const std::vector<unsigned long> before = keyboardMapping();

    ASSERT_TRUE(poster.postMediaKey(0, true));
    ASSERT_TRUE(poster.postMediaKey(0, false));
    waitForEverything();

    EXPECT_EQ(strokes(keys()),
              (QStringList{u"+XF86AudioRaiseVolume"_s, u"-XF86AudioRaiseVolume"_s}))
        << describe(keys()).toStdString();
    EXPECT_EQ(keyboardMapping(), before);
}

struct TextCase {
    const char* name;
    QString text;
    qsizetype chunkUnits;
};

void PrintTo(const TextCase& text, std::ostream* out) {
    *out << text.name;
}

class X11KeyboardPosterTextTest : public X11KeyboardPosterTest,
                                  public ::testing::WithParamInterface<TextCase> {};

TEST_P(X11KeyboardPosterTextTest, TypesExactlyTheTextAndPutsTheMapBack) {
    const TextCase& text = GetParam();
    const std::vector<unsigned long> before = keyboardMapping();
    ASSERT_FALSE(before.empty());

    type(text.text, text.chunkUnits);
    waitForEverything();

    EXPECT_EQ(recording.textBefore(marker), text.text) << describe(keys()).toStdString();
    EXPECT_EQ(keyboardMapping(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, X11KeyboardPosterTextTest,
    ::testing::Values(
        // 11 code units: one chunk.
        TextCase{"CjkAsciiEmoji", u"日本語 text 😀"_s, 20},
        // Chunks of 10: the emoji's surrogate pair falls across the chunk boundary.
        TextCase{"SurrogatePairAcrossChunks", u"日本語 text 😀"_s, 10},
        // Return and Tab as the keyboard's keys; Latin-1 and upper case as written.
        TextCase{"LinesTabsLatin1", u"Zeile 1\n\tÉté über Straße\nABC xyz"_s, 20},
        // More distinct characters in one chunk than there are spare keys.
        TextCase{"ManyDistinctCharacters", u"abcdefghijklmnopqrstABCDEFGHIJKLMNOPQRST"_s, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// 1,000 characters of CJK, emoji, ASCII, Latin-1 and line breaks.
QString longText() {
    const QStringList pieces{u"日本語の文章"_s, u"😀🎉"_s, u"Hello, world! "_s,
                             u"かなカナ漢字"_s, u"\n"_s, u"Ünïcödé ß "_s,
                             u"0123456789"_s,   u"🇯🇵"_s, u"键盘测试"_s};
    QString text;
    for (qsizetype i = 0; text.toUcs4().size() < 1000; ++i) {
        text += pieces[i % pieces.size()];
    }
    const QList<uint> codePoints = text.toUcs4().first(1000);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             codePoints.size());
}

TEST_F(X11KeyboardPosterTest, TypesALongTextAtTheCompanionsPaceWithoutLosingAnything) {
    const QString text = longText();
    ASSERT_EQ(text.toUcs4().size(), 1000);
    const std::vector<unsigned long> before = keyboardMapping();

    QElapsedTimer timer;
    timer.start();
    type(text, 20, 8ms);
    const qint64 elapsed = timer.elapsed();
    waitForEverything();

    std::cout << "typing 1000 characters (" << text.size() << " UTF-16 units) took " << elapsed
              << " ms\n";
    EXPECT_EQ(recording.textBefore(marker), text);
    EXPECT_EQ(keyboardMapping(), before);
}

}  // namespace
}  // namespace kova
