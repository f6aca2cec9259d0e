#include "platform/CodePointJoiner.h"

#include <utility>

#include <QChar>

namespace kova {

std::vector<char32_t> CodePointJoiner::join(std::u16string_view chunk) {
    std::vector<char32_t> codePoints;
    codePoints.reserve(chunk.size());
    for (const char16_t unit : chunk) {
        const char16_t high = std::exchange(m_pendingHigh, 0);
        if (QChar::isHighSurrogate(unit)) {
            m_pendingHigh = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            if (high != 0) {
                codePoints.push_back(QChar::surrogateToUcs4(high, unit));
            }
        } else {
            codePoints.push_back(unit);
        }
    }
    return codePoints;
}

}  // namespace kova
