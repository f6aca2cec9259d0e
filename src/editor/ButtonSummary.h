#pragma once

#include <QString>

#include "model/DeckButton.h"

namespace kova {

// The second line of a button's row in the deck editor: what the button acts on (its
// application, keys, shortcut, script and schedule, address or scheme), "テキスト送信" for a
// text button, and the type's name for the phone's clocks. A field the button lacks gives the
// empty text.
QString buttonSummary(const DeckButton& button);

}  // namespace kova
