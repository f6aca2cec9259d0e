#include "style/TabularDigits.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetricsF>

namespace kova {

int tabularWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    std::array<qreal, 10> advances{};
    for (int digit = 0; digit < 10; ++digit) {
        advances[digit] = metrics.horizontalAdvance(QString::number(digit));
    }
    const qreal widest = *std::max_element(advances.begin(), advances.end());
    // The text as drawn, with every digit widened to the widest one.
    qreal width = metrics.horizontalAdvance(text);
    for (const QChar character : text) {
        if (character >= u'0' && character <= u'9') {
            width += widest - advances[character.unicode() - u'0'];
        }
    }
    return static_cast<int>(std::ceil(width));
}

}  // namespace kova
