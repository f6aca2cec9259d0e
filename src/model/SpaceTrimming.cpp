#include "model/SpaceTrimming.h"

#include <QStringView>

namespace kova {

namespace {

// Zs and the tab are all in the Basic Multilingual Plane, so code units are enough.
bool isTrimmedSpace(QChar character) {
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

}  // namespace

QString trimmedSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmedSpace(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace kova
