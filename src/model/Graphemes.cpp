#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace kova::Graphemes {

qsizetype count(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (finder.toNextBoundary() > 0) {
        ++characters;
    }
    return characters;
}

QString head(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;  // never more characters than UTF-16 units
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < limit; ++taken) {
        end = finder.toNextBoundary();
        if (end < 0 || end == text.size()) {
            return text;
        }
    }
    return text.left(end);
}

QString tail(const QString& text, qsizetype limit) {
    if (text.size() <= limit) {
        return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype start = text.size();
    for (qsizetype taken = 0; taken < limit; ++taken) {
        start = finder.toPreviousBoundary();
        if (start <= 0) {
            return text;
        }
    }
    return text.mid(start);
}

}  // namespace kova::Graphemes
