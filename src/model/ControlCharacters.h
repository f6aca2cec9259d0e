#pragma once

#include <QString>
#include <QStringList>

namespace kova {

// Texts that come from a phone (labels, key texts, script paths, device names) may hold line
// breaks and terminal escape sequences. These two keep them from forging log lines or driving
// a terminal.

// For one-line records: backslash as "\\", line feed as "\n", carriage return as "\r", tab as
// "\t", every other control character (C0, DEL, C1) and the line and paragraph separators
// (U+2028, U+2029) as "\u{1B}" (its code point in hex, upper case); everything else as it is.
QString escapedControlCharacters(const QString& text);

// For showing a name: every control character and line or paragraph separator replaced by
// U+FFFD, so the text is drawn on one line and sends nothing to a terminal.
QString withControlCharactersReplaced(const QString& text);
// The same for each name of a list.
QStringList withControlCharactersReplaced(const QStringList& names);

}  // namespace kova
