#include "model/ControlCharacters.h"

#include <QList>

namespace kova {

namespace {

// C0, DEL and C1 controls, and the two Unicode line breaks some terminals and viewers honour.
bool breaksOutOfALine(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0) || codePoint == 0x2028 ||
           codePoint == 0x2029;
}

QString escaped(char32_t codePoint) {
    switch (codePoint) {
        case U'\\':
            return QStringLiteral("\\\\");
        case U'\n':
            return QStringLiteral("\\n");
        case U'\r':
            return QStringLiteral("\\r");
        case U'\t':
            return QStringLiteral("\\t");
        default:
            break;
    }
    return QStringLiteral("\\u{") + QString::number(codePoint, 16).toUpper() + u'}';
}

}  // namespace

QString escapedControlCharacters(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'\\' || breaksOutOfALine(codePoint)) {
            result += escaped(codePoint);
        } else {
            result += QString::fromUcs4(&codePoint, 1);
        }
    }
    return result;
}

QString withControlCharactersReplaced(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        result +=
            breaksOutOfALine(codePoint) ? QString(QChar(0xfffd)) : QString::fromUcs4(&codePoint, 1);
    }
    return result;
}

QStringList withControlCharactersReplaced(const QStringList& names) {
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        shown << withControlCharactersReplaced(name);
    }
    return shown;
}

}  // namespace kova
