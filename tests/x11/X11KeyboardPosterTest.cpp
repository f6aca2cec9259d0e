#include <chrono>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/linux/X11KeyboardPoster.h"
#include "support/QtPrinters.h"
#include "x11/DisplayKeyboard.h"
#include "x11/KeyRecording.h"
#include "x11/KeyboardLayouts.h"
#include "x11/MixedText.h"
#include "x11/PosterTesting.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

using X11KeyboardPosterTest = PosterTest;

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
    ASSERT_TRUE(poster->postKey(chord.keyCode, chord.flags, true));
    ASSERT_TRUE(poster->postKey(chord.keyCode, chord.flags, false));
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
    EXPECT_FALSE(poster->postKey(10, 0, true));  // the ISO section key: not in the key table
    EXPECT_FALSE(poster->postKey(117, 0x100000, true));  // forward delete: not either
    EXPECT_FALSE(poster->postModifier(64, true));
    EXPECT_FALSE(poster->postModifier(53, true));  // Escape is no modifier key
    EXPECT_FALSE(poster->postMediaKey(2, true));
    waitForEverything();
    EXPECT_TRUE(keys().isEmpty()) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, PostsABareControlTwice) {
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(poster->postModifier(59, true));
        ASSERT_TRUE(poster->postModifier(59, false));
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
        ASSERT_TRUE(poster->postModifier(keyCode, true)) << keyCode;
        ASSERT_TRUE(poster->postModifier(keyCode, false)) << keyCode;
        expected << u"+"_s + keysym << u"-"_s + keysym;
    }
    // Fn has no X key: nothing is posted, and that is no failure.
    EXPECT_TRUE(poster->postModifier(63, true));
    EXPECT_TRUE(poster->postModifier(63, false));
    waitForEverything();
    EXPECT_EQ(strokes(keys()), expected) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, PostsTheMediaKeys) {
    const std::vector<std::pair<int, QString>> media{
        {0, u"XF86AudioRaiseVolume"_s}, {1, u"XF86AudioLowerVolume"_s}, {7, u"XF86AudioMute"_s},
        {16, u"XF86AudioPlay"_s},       {17, u"XF86AudioNext"_s},       {18, u"XF86AudioPrev"_s}};
    QStringList expected;
    for (const auto& [code, keysym] : media) {
        ASSERT_TRUE(poster->postMediaKey(code, true)) << code;
        ASSERT_TRUE(poster->postMediaKey(code, false)) << code;
        expected << u"+"_s + keysym << u"-"_s + keysym;
    }
    waitForEverything();
    EXPECT_EQ(strokes(keys()), expected) << describe(keys()).toStdString();
}

TEST_F(X11KeyboardPosterTest, LendsASpareKeyToAMediaKeyTheKeyboardLacks) {
    const KeysymRemoval removal(u"XF86AudioRaiseVolume"_s);
    ASSERT_GT(removal.removedKeys(), 0);
    const std::vector<unsigned long> before = keyboardMapping();

    ASSERT_TRUE(poster->postMediaKey(0, true));
    ASSERT_TRUE(poster->postMediaKey(0, false));
    waitForEverything();

    EXPECT_EQ(strokes(keys()),
              (QStringList{u"+XF86AudioRaiseVolume"_s, u"-XF86AudioRaiseVolume"_s}))
        << describe(keys()).toStdString();
    poster.reset();  // the spare key stays lent until then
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
    const TextCase& typed = GetParam();
    const std::vector<unsigned long> before = keyboardMapping();
    ASSERT_FALSE(before.empty());

    type(typed.text, typed.chunkUnits);
    waitForEverything();

    EXPECT_EQ(text(), typed.text) << describe(keys()).toStdString();
    poster.reset();  // spare keys stay lent until then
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
        // Letters of both cases: the layout's keys, with and without Shift.
        TextCase{"ManyDistinctCharacters", u"abcdefghijklmnopqrstABCDEFGHIJKLMNOPQRST"_s, 40},
        // More distinct characters off the layout in one chunk than there are spare keys
        // (19 under Xvfb): the keys lent first carry others in the same chunk.
        TextCase{"MoreCharactersOffTheLayoutThanSpareKeys",
                 u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"_s,
                 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11KeyboardPosterTest, TypesALongTextAtTheCompanionsPaceWithoutLosingAnything) {
    const QString text = mixedText(1000);
    ASSERT_EQ(text.toUcs4().size(), 1000);
    const std::vector<unsigned long> before = keyboardMapping();

    QElapsedTimer timer;
    timer.start();
    type(text, 20, 8ms);
    const qint64 elapsed = timer.elapsed();
    waitForEverything();

    std::cout << "typing 1000 characters (" << text.size() << " UTF-16 units) took " << elapsed
              << " ms\n";
    EXPECT_EQ(this->text(), text);
    poster.reset();
    EXPECT_EQ(keyboardMapping(), before);
}

// A client that reads its events late (on a busy machine) reads them with the map as it is
// by then: the keys that carried the text must still carry it.
TEST_F(X11KeyboardPosterTest, TypesCorrectlyForAClientThatReadsItsEventsLate) {
    const QString typed = u"日本語 text 😀 かな"_s;
    recording.suspend();
    type(typed, 20);
    ASSERT_TRUE(poster->postKey(escapeKey, 0, true));
    ASSERT_TRUE(poster->postKey(escapeKey, 0, false));
    recording.resume();
    ASSERT_TRUE(recording.waitForKeyUp(u"Escape"_s)) << recording.output().toStdString();
    EXPECT_EQ(text(), typed) << describe(keys()).toStdString();
}

// Caps Lock turns the layout's letters to upper case: lower case is typed with Shift then,
// while shortcuts keep their letter as asked.
TEST_F(X11KeyboardPosterTest, TypesTextAsWrittenWithCapsLockOn) {
    constexpr unsigned lockMask = 0x2;
    const LockedModifiers capsLock(lockMask);
    type(u"aB1 ü"_s, 20);
    ASSERT_TRUE(poster->postKey(0, 0x100000, true));  // cmd+a
    ASSERT_TRUE(poster->postKey(0, 0x100000, false));
    waitForEverything();

    // The last "A" is cmd+a's: the letter's key, read in upper case as a keyboard's would be.
    EXPECT_EQ(text(), u"aB1 üA"_s) << describe(keys()).toStdString();
    const QList<RecordedKey> recorded = keys();
    ASSERT_GE(recorded.size(), 4);
    EXPECT_EQ(strokes(recorded.last(4)),
              (QStringList{u"+Control_L"_s, u"+a"_s, u"-a"_s, u"-Control_L"_s}));
}

// The poster is made, used and destroyed on a plain thread without an event loop, the way the
// companion's input thread runs it.
TEST_F(X11KeyboardPosterTest, WorksOnAThreadOfItsOwn) {
    poster.reset();
    const std::vector<unsigned long> before = keyboardMapping();
    bool typed = false;
    std::thread input([&typed] {
        X11KeyboardPoster own;
        typed = own.postText(u"日本語 text") && own.postKey(escapeKey, 0, true) &&
                own.postKey(escapeKey, 0, false);
    });
    input.join();
    EXPECT_TRUE(typed);
    ASSERT_TRUE(recording.waitForKeyUp(u"Escape"_s)) << recording.output().toStdString();
    EXPECT_EQ(text(), u"日本語 text"_s);
    EXPECT_EQ(keyboardMapping(), before);
}

}  // namespace
}  // namespace kova
