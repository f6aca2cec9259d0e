#pragma once

#include <QString>

namespace kova {

// `count` code points of kanji, kana, emoji (a flag too), ASCII, Latin-1 and line breaks, in a
// repeating pattern.
QString mixedText(int count);

}  // namespace kova
