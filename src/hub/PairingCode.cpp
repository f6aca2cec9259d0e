#include "hub/PairingCode.h"

#include <QtEndian>

#include "protocol/CryptoPrimitives.h"

namespace kova {

QString makePairingCode() {
    constexpr quint32 range = 1'000'000;
    // Rejection sampling: drawing below the largest multiple of the range keeps every code
    // equally likely.
    constexpr quint32 limit = UINT32_MAX - UINT32_MAX % range;
    quint32 value = 0;
    do {
        value = qFromBigEndian<quint32>(crypto::secureRandomBytes(4).constData());
    } while (value >= limit);
    return QStringLiteral("%1").arg(value % range, 6, 10, QLatin1Char('0'));
}

QString formattedPairingCode(const QString& code) {
    if (code.size() != 6) {
        return code;
    }
    return code.left(3) + u' ' + code.right(3);
}

}  // namespace kova
