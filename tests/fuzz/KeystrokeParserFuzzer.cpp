// KeystrokeParser::parseSequence over a button's key text: nothing, or one stroke per
// space-separated chord, each a key of the table with modifier flags only, or a bare press of a
// modifier key with no flags.
#include <cstddef>
#include <cstdint>

#include <QSet>
#include <QStringList>

#include "actions/KeystrokeParser.h"
#include "fuzz/FuzzCheck.h"

namespace kova::fuzz {
namespace {

constexpr quint64 allFlags = ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option |
                             ModifierFlag::control | ModifierFlag::function;

QSet<quint16> codesOf(const QHash<QString, quint16>& table) {
    const QList<quint16> codes = table.values();
    return QSet<quint16>(codes.begin(), codes.end());
}

void checkStroke(const Stroke& stroke) {
    static const QSet<quint16> keyCodes = codesOf(KeystrokeParser::keyCodes());
    static const QSet<quint16> modifierCodes = codesOf(KeystrokeParser::modifierKeyCodes());
    if (stroke.isModifierOnly) {
        check(stroke.flags == 0, "a bare modifier press carries flags");
        check(modifierCodes.contains(stroke.keyCode),
              "a bare modifier press of a key that is no modifier");
        return;
    }
    check((stroke.flags & ~allFlags) == 0, "a stroke carries a flag that no modifier adds");
    check(keyCodes.contains(stroke.keyCode), "a stroke of a key code the table does not have");
}

}  // namespace
}  // namespace kova::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    using namespace kova::fuzz;
    const QString keys = textOf(data, size);
    const auto strokes = KeystrokeParser::parseSequence(keys);
    if (!strokes) {
        return 0;
    }
    check(!strokes->isEmpty(), "an empty stroke list instead of nothing");
    check(strokes->size() == keys.split(u' ', Qt::SkipEmptyParts).size(),
          "not one stroke per chord");
    for (const Stroke& stroke : *strokes) {
        checkStroke(stroke);
    }
    return 0;
}
