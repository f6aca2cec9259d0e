#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/linux/X11KeyboardPoster.h"
#include "x11/KeyRecording.h"
#include "x11/KeyboardLayouts.h"

namespace kova {

// Press and release of each key, as "+keysym" / "-keysym" (the key's first level).
QStringList strokes(const QList<RecordedKey>& keys);

// An X11KeyboardPoster against the test's X display, made after the keyboard has the layouts
// of `layouts()`, and kova_key_recorder with the focus receiving what it posts.
class PosterTest : public ::testing::Test {
  protected:
    static constexpr quint16 escapeKey = 53;  // the marker posted after what a test checks

    void SetUp() override;
    // The layouts (setxkbmap -layout) and the locked group the test runs under.
    virtual QString layouts() const { return QStringLiteral("us"); }
    virtual int group() const { return 0; }

    // Posts the marker and waits until it has arrived, and with it everything before it.
    void waitForEverything();
    QList<RecordedKey> keys() const;
    QString text() const;
    // Types `text` the way the companion does: `chunkUnits` UTF-16 code units at a time, with
    // `pause` after each chunk.
    void type(const QString& text, qsizetype chunkUnits,
              std::chrono::milliseconds pause = std::chrono::milliseconds(8));

    std::optional<X11KeyboardPoster> poster;
    KeyRecording recording;
};

}  // namespace kova

// Switches the keyboard's layouts, or skips the test when setxkbmap cannot (fails under
// CI=true, where a missing tool would hide a missing install step).
#define KOVA_REQUIRE_LAYOUTS(layouts, group)                                    \
    do {                                                                        \
        if (!::kova::useLayouts((layouts), (group))) {                          \
            if (qEnvironmentVariable("CI") == QStringLiteral("true")) {         \
                FAIL() << "setxkbmap cannot set " << (layouts).toStdString();   \
            }                                                                   \
            GTEST_SKIP() << "setxkbmap cannot set " << (layouts).toStdString(); \
        }                                                                       \
    } while (false)
