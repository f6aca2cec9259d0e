// The Wayland keyboard poster against a real headless sway: what a focused Wayland client
// (kova_wayland_recorder) receives is what was posted.
#include <string>

#include <QString>
#include <gtest/gtest.h>

#include "platform/wayland/WaylandKeyboardPoster.h"
#include "support/QtPrinters.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;

constexpr quint64 command = 0x100000;
constexpr quint64 shift = 0x20000;
constexpr quint64 option = 0x80000;
constexpr quint16 f12KeyCode = 111;  // the marker after what a test posts

class WaylandKeyboardPosterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
            << "run inside with-sway.sh";
        ASSERT_TRUE(recording.start()) << recording.output().toStdString();
        ASSERT_TRUE(poster.usable());
    }

    void tap(quint16 keyCode, quint64 flags = 0) {
        ASSERT_TRUE(poster.postKey(keyCode, flags, true));
        ASSERT_TRUE(poster.postKey(keyCode, flags, false));
    }

    // Posts the marker and waits until it has arrived, with everything before it.
    void finish() {
        tap(f12KeyCode);
        ASSERT_TRUE(recording.waitForKeyUp(u"F12"_s)) << recording.output().toStdString();
    }

    // Types `text` as the companion does: in chunks of 20 UTF-16 units.
    void type(const QString& text) {
        const std::u16string units = text.toStdU16String();
        for (std::size_t start = 0; start < units.size(); start += 20) {
            ASSERT_TRUE(poster.postText(std::u16string_view(units).substr(start, 20)));
        }
    }

    QList<RecordedWaylandKey> presses() const {
        QList<RecordedWaylandKey> pressed;
        for (const RecordedWaylandKey& key : recording.keysBefore(u"F12"_s)) {
            if (key.press) {
                pressed << key;
            }
        }
        return pressed;
    }

    WaylandRecording recording;
    WaylandKeyboardPoster poster;
};

// Command is Control and Option is Alt, as on X11: "cmd+c" copies in a Wayland editor.
TEST_F(WaylandKeyboardPosterTest, ChordsArriveWithCommandAsControlAndOptionAsAlt) {
    struct Case {
        quint16 keyCode;
        quint64 flags;
        QString keysym;
        QStringList modifiers;
    };
    const QList<Case> cases{
        {8, command, u"c"_s, {u"Control"_s}},
        {21, command | shift, u"dollar"_s, {u"Shift"_s, u"Control"_s}},
        {0, option, u"a"_s, {u"Mod1"_s}},
        {36, 0, u"Return"_s, {}},
        {123, command, u"Left"_s, {u"Control"_s}},
    };
    for (const Case& c : cases) {
        tap(c.keyCode, c.flags);
    }
    finish();
    QList<RecordedWaylandKey> keys;
    for (const RecordedWaylandKey& key : presses()) {
        if (!key.keysym.startsWith(u"Control"_s) && !key.keysym.startsWith(u"Shift"_s) &&
            !key.keysym.startsWith(u"Alt"_s)) {
            keys << key;
        }
    }
    ASSERT_EQ(keys.size(), cases.size()) << describe(recording.keys()).toStdString();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(keys[i].keysym, cases[i].keysym);
        EXPECT_EQ(keys[i].modifiers, cases[i].modifiers) << cases[i].keysym.toStdString();
    }
    // Nothing stays held after the chords: the marker comes with no modifier.
    EXPECT_TRUE(recording.keys().constLast().modifiers.isEmpty())
        << describe(recording.keys()).toStdString();
}

TEST_F(WaylandKeyboardPosterTest, MediaKeysArriveAsXF86AudioKeys) {
    for (const int code : {0, 1, 7, 16, 17, 18}) {
        ASSERT_TRUE(poster.postMediaKey(code, true));
        ASSERT_TRUE(poster.postMediaKey(code, false));
    }
    finish();
    QStringList keysyms;
    for (const RecordedWaylandKey& key : presses()) {
        keysyms << key.keysym;
    }
    EXPECT_EQ(keysyms,
              (QStringList{u"XF86AudioRaiseVolume"_s, u"XF86AudioLowerVolume"_s, u"XF86AudioMute"_s,
                           u"XF86AudioPlay"_s, u"XF86AudioNext"_s, u"XF86AudioPrev"_s}));
}

TEST_F(WaylandKeyboardPosterTest, ABareModifierKeyHoldsItsModifierForTheKeysBetween) {
    ASSERT_TRUE(poster.postModifier(55, true));  // Command
    tap(8);
    ASSERT_TRUE(poster.postModifier(55, false));
    tap(8);
    finish();
    QList<RecordedWaylandKey> letters;
    for (const RecordedWaylandKey& key : presses()) {
        if (key.keysym == u"c"_s) {
            letters << key;
        }
    }
    ASSERT_EQ(letters.size(), 2) << describe(recording.keys()).toStdString();
    EXPECT_EQ(letters[0].modifiers, QStringList{u"Control"_s});
    EXPECT_TRUE(letters[1].modifiers.isEmpty());
}

// Characters of every script arrive as themselves, whatever keys they need; the chunks split
// a surrogate pair (😀 at units 19 and 20) and keep Shift's characters on their keys.
TEST_F(WaylandKeyboardPosterTest, TextOfAnyScriptArrivesExactly) {
    const QString text = QString::fromUtf8(
        "日本語 text 😀\nABC!@# Ünïcödé e\u0301 한국어\tΣύνθεση ~`'\"\\ 🇯🇵 "
        "👍🏽 "
        "٢٣ "
        "עברית");
    ASSERT_EQ(text.mid(0, 20).toStdU16String().size(), 20u);
    type(text);
    finish();
    EXPECT_EQ(recording.textBefore(u"F12"_s), text) << recording.output().toStdString();
}

// More distinct characters than one keymap holds beside the deck's keys: keymaps follow one
// another, and none of the characters is lost or changed on the way.
TEST_F(WaylandKeyboardPosterTest, TextWithMoreCharactersThanAKeymapHoldsArrivesExactly) {
    QString text;
    for (char32_t codePoint = U'一'; codePoint < U'一' + 400; ++codePoint) {
        text += QString::fromUcs4(&codePoint, 1);
        if (codePoint % 37 == 0) {
            text += u"a\n"_s;
        }
    }
    type(text);
    finish();
    EXPECT_EQ(recording.textBefore(u"F12"_s), text);
}

TEST_F(WaylandKeyboardPosterTest, ControlCharactersOtherThanNewlineAndTabTypeNothing) {
    type(u"a\r\nb\u0007c\td"_s);
    finish();
    EXPECT_EQ(recording.textBefore(u"F12"_s), u"a\nbc\td"_s);
}

TEST(WaylandKeyboardPosterWithoutCompositor, PostsNothingAndSaysSo) {
    const QByteArray saved = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-socket");
    WaylandKeyboardPoster poster;
    qputenv("WAYLAND_DISPLAY", saved);
    EXPECT_FALSE(poster.usable());
    EXPECT_FALSE(poster.postKey(8, command, true));
    EXPECT_FALSE(poster.postModifier(55, true));
    EXPECT_FALSE(poster.postMediaKey(0, true));
    EXPECT_FALSE(poster.postText(u"abc"));
}

}  // namespace
}  // namespace kova
