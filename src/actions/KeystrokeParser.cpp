#include "actions/KeystrokeParser.h"

#include <QStringList>

#include "model/SpaceTrimming.h"

namespace kova::KeystrokeParser {
namespace {

// Names that add a modifier flag inside a chord; the glyphs count here but not as bare keys.
std::optional<quint64> modifierFlag(const QString& name) {
    static const QHash<QString, quint64> flags = {
        {QStringLiteral("cmd"), ModifierFlag::command},
        {QStringLiteral("command"), ModifierFlag::command},
        {QStringLiteral("\u2318"), ModifierFlag::command},
        {QStringLiteral("shift"), ModifierFlag::shift},
        {QStringLiteral("\u21E7"), ModifierFlag::shift},
        {QStringLiteral("opt"), ModifierFlag::option},
        {QStringLiteral("option"), ModifierFlag::option},
        {QStringLiteral("alt"), ModifierFlag::option},
        {QStringLiteral("\u2325"), ModifierFlag::option},
        {QStringLiteral("ctrl"), ModifierFlag::control},
        {QStringLiteral("control"), ModifierFlag::control},
        {QStringLiteral("\u2303"), ModifierFlag::control},
        {QStringLiteral("fn"), ModifierFlag::function},
    };
    const auto found = flags.constFind(name);
    if (found == flags.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// QString::toLower is locale-independent and applies the full mappings ("İ" becomes "i"
// plus a combining dot, not "i"); no key name is Greek, so final-sigma context does not matter.
QStringList chordNames(const QString& chord) {
    QStringList names = chord.toLower().split(u'+', Qt::SkipEmptyParts);
    for (QString& name : names) {
        name = trimmedSpaces(name);  // QString::trimmed would also strip line breaks
    }
    return names;
}

std::optional<Stroke> bareModifier(const QString& name) {
    const auto found = modifierKeyCodes().constFind(name);
    if (found == modifierKeyCodes().constEnd()) {
        return std::nullopt;
    }
    return Stroke{.keyCode = *found, .flags = 0, .isModifierOnly = true};
}

}  // namespace

std::optional<QList<Stroke>> parseSequence(const QString& keys) {
    const QStringList chords = keys.split(u' ', Qt::SkipEmptyParts);
    if (chords.isEmpty()) {
        return std::nullopt;
    }
    QList<Stroke> strokes;
    strokes.reserve(chords.size());
    for (const QString& chord : chords) {
        const auto stroke = parse(chord);
        if (!stroke) {
            return std::nullopt;
        }
        strokes.append(*stroke);
    }
    return strokes;
}

std::optional<Stroke> parse(const QString& chord) {
    const QStringList names = chordNames(chord);
    if (names.isEmpty()) {
        return std::nullopt;
    }
    quint64 flags = 0;
    std::optional<QString> keyName;
    for (const QString& name : names) {
        if (const auto flag = modifierFlag(name)) {
            flags |= *flag;
        } else {
            keyName = name;  // the last non-modifier name wins
        }
    }
    if (!keyName) {
        return names.size() == 1 ? bareModifier(names.front()) : std::nullopt;
    }
    const auto found = keyCodes().constFind(*keyName);
    if (found == keyCodes().constEnd()) {
        return std::nullopt;
    }
    return Stroke{.keyCode = *found, .flags = flags, .isModifierOnly = false};
}

const QHash<QString, quint16>& keyCodes() {
    static const QHash<QString, quint16> codes = {
        // Letters.
        {QStringLiteral("a"), 0},
        {QStringLiteral("s"), 1},
        {QStringLiteral("d"), 2},
        {QStringLiteral("f"), 3},
        {QStringLiteral("h"), 4},
        {QStringLiteral("g"), 5},
        {QStringLiteral("z"), 6},
        {QStringLiteral("x"), 7},
        {QStringLiteral("c"), 8},
        {QStringLiteral("v"), 9},
        {QStringLiteral("b"), 11},
        {QStringLiteral("q"), 12},
        {QStringLiteral("w"), 13},
        {QStringLiteral("e"), 14},
        {QStringLiteral("r"), 15},
        {QStringLiteral("y"), 16},
        {QStringLiteral("t"), 17},
        {QStringLiteral("o"), 31},
        {QStringLiteral("u"), 32},
        {QStringLiteral("i"), 34},
        {QStringLiteral("p"), 35},
        {QStringLiteral("l"), 37},
        {QStringLiteral("j"), 38},
        {QStringLiteral("k"), 40},
        {QStringLiteral("n"), 45},
        {QStringLiteral("m"), 46},
        // Digits.
        {QStringLiteral("1"), 18},
        {QStringLiteral("2"), 19},
        {QStringLiteral("3"), 20},
        {QStringLiteral("4"), 21},
        {QStringLiteral("6"), 22},
        {QStringLiteral("5"), 23},
        {QStringLiteral("9"), 25},
        {QStringLiteral("7"), 26},
        {QStringLiteral("8"), 28},
        {QStringLiteral("0"), 29},
        // Punctuation; "+" has no name, since it separates the names of a chord.
        {QStringLiteral("="), 24},
        {QStringLiteral("-"), 27},
        {QStringLiteral("]"), 30},
        {QStringLiteral("["), 33},
        {QStringLiteral("'"), 39},
        {QStringLiteral(";"), 41},
        {QStringLiteral("\\"), 42},
        {QStringLiteral(","), 43},
        {QStringLiteral("/"), 44},
        {QStringLiteral("."), 47},
        {QStringLiteral("`"), 50},
        // Named keys: "enter" is Return, "delete" the backward delete.
        {QStringLiteral("return"), 36},
        {QStringLiteral("enter"), 36},
        {QStringLiteral("tab"), 48},
        {QStringLiteral("space"), 49},
        {QStringLiteral("delete"), 51},
        {QStringLiteral("backspace"), 51},
        {QStringLiteral("esc"), 53},
        {QStringLiteral("escape"), 53},
        {QStringLiteral("home"), 115},
        {QStringLiteral("end"), 119},
        {QStringLiteral("pageup"), 116},
        {QStringLiteral("pagedown"), 121},
        {QStringLiteral("left"), 123},
        {QStringLiteral("right"), 124},
        {QStringLiteral("down"), 125},
        {QStringLiteral("up"), 126},
        // Function keys.
        {QStringLiteral("f1"), 122},
        {QStringLiteral("f2"), 120},
        {QStringLiteral("f3"), 99},
        {QStringLiteral("f4"), 118},
        {QStringLiteral("f5"), 96},
        {QStringLiteral("f6"), 97},
        {QStringLiteral("f7"), 98},
        {QStringLiteral("f8"), 100},
        {QStringLiteral("f9"), 101},
        {QStringLiteral("f10"), 109},
        {QStringLiteral("f11"), 103},
        {QStringLiteral("f12"), 111},
    };
    return codes;
}

const QHash<QString, quint16>& modifierKeyCodes() {
    static const QHash<QString, quint16> codes = {
        {QStringLiteral("cmd"), 55},    {QStringLiteral("command"), 55},
        {QStringLiteral("shift"), 56},  {QStringLiteral("opt"), 58},
        {QStringLiteral("option"), 58}, {QStringLiteral("alt"), 58},
        {QStringLiteral("ctrl"), 59},   {QStringLiteral("control"), 59},
        {QStringLiteral("fn"), 63},
    };
    return codes;
}

}  // namespace kova::KeystrokeParser
