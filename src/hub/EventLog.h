#pragma once

#include <QString>

namespace kova::EventLog {

// $XDG_STATE_HOME/KOVAHubCompanion/KOVAHubCompanion.log ($HOME/.local/state when the variable
// is not set), read anew on every call.
QString path();

// Appends one line: the UTC time in ISO 8601 with whole seconds ("2025-01-31T09:15:02Z"), a
// space, the text, a line feed. One event is always one line: line breaks and other control
// characters in the text are written as escapes ("\n", "\u{1B}", a backslash as "\\"), so a
// phone's text can neither forge an entry nor drive the terminal of whoever reads the log.
// Opens and closes the file each time, so the user may read or delete it between entries; the
// folder is made (0700) when missing. Failures lose the entry without a word.
void append(const QString& text);

}  // namespace kova::EventLog
