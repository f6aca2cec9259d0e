#include "x11/PosterTesting.h"

#include <string>

#include "integration/FixtureGuard.h"
#include "x11/KeyboardLayouts.h"

namespace kova {
namespace {

const QString marker = QStringLiteral("Escape");

}  // namespace

QStringList strokes(const QList<RecordedKey>& keys) {
    QStringList names;
    for (const RecordedKey& key : keys) {
        names << QChar(key.press ? u'+' : u'-') + key.keysym;
    }
    return names;
}

void PosterTest::SetUp() {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
    KOVA_REQUIRE_LAYOUTS(layouts(), group());
    poster.emplace();
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
}

void PosterTest::waitForEverything() {
    ASSERT_TRUE(poster->postKey(escapeKey, 0, true));
    ASSERT_TRUE(poster->postKey(escapeKey, 0, false));
    ASSERT_TRUE(recording.waitForKeyUp(marker)) << recording.output().toStdString();
}

QList<RecordedKey> PosterTest::keys() const {
    return recording.keysBefore(marker);
}

QString PosterTest::text() const {
    return recording.textBefore(marker);
}

void PosterTest::type(const QString& text, qsizetype chunkUnits, std::chrono::milliseconds pause) {
    const std::u16string units = text.toStdU16String();
    for (std::size_t at = 0; at < units.size(); at += chunkUnits) {
        ASSERT_TRUE(poster->postText(std::u16string_view(units).substr(at, chunkUnits)));
        poster->pause(pause);
    }
}

}  // namespace kova
