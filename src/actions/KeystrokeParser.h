#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "actions/Stroke.h"

// Turns the key text of a keystroke button ("cmd+shift+4", "ctrl+c", "shift shift") into strokes.
// Pure and stateless; every operation may be called from any thread.
namespace kova::KeystrokeParser {

// A button's whole key text: chords separated by U+0020 spaces. Absent when it holds no chord or
// when any chord does not parse (never a partial list).
std::optional<QList<Stroke>> parseSequence(const QString& keys);

// One chord: names joined by "+", compared after lower-casing and trimming each name. The last
// non-modifier name is the key; a single modifier name alone is a bare press of that modifier.
std::optional<Stroke> parse(const QString& chord);

// Key names (75, lower case) to macOS virtual key codes of the US ANSI layout.
const QHash<QString, quint16>& keyCodes();

// Names of bare modifier keys (nine, no glyphs) to their key codes.
const QHash<QString, quint16>& modifierKeyCodes();

}  // namespace kova::KeystrokeParser
