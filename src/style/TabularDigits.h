#pragma once

#include <QFont>
#include <QString>

namespace kova {

// The width `text` takes in `font` when every digit is as wide as the widest one: a label at
// least this wide keeps its width whatever its digits, in fonts with proportional digits too.
int tabularWidth(const QFont& font, const QString& text);

}  // namespace kova
