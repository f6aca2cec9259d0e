#include "DisplayWidth.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

#include <QList>

namespace kova::DisplayWidth {

namespace {

// wcwidth() answers for the characters of the thread's LC_CTYPE, which is "C" (ASCII only) for
// many users of a terminal; the C.UTF-8 locale built into glibc knows every character.
locale_t utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

}  // namespace

int of(const QString& text) {
    const locale_t locale = utf8Locale();
    const locale_t previous = locale ? uselocale(locale) : nullptr;
    int columns = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const int width = locale ? ::wcwidth(static_cast<wchar_t>(codePoint)) : 1;
        columns += width < 0 ? 1 : width;  // a control character still takes a cell here
    }
    if (previous) {
        uselocale(previous);
    }
    return columns;
}

QString padded(const QString& text, int columns) {
    return text + QString(std::max(0, columns - of(text)), u' ');
}

}  // namespace kova::DisplayWidth
