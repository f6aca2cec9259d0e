#pragma once

#include <QString>

// Cuts texts at user-perceived characters (grapheme clusters), never inside one.
namespace kova::Graphemes {

qsizetype count(const QString& text);

// The first `limit` characters of text, or the whole text when it has no more.
QString head(const QString& text, qsizetype limit);

// The last `limit` characters of text, or the whole text when it has no more.
QString tail(const QString& text, qsizetype limit);

}  // namespace kova::Graphemes
