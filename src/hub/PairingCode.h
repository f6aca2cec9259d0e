#pragma once

#include <QString>

namespace kova {

// Six decimal digits with leading zeros, uniformly drawn from 0 to 999,999 with the system's
// secure random source.
QString makePairingCode();

// "123456" as "123 456" for display; any other length unchanged.
QString formattedPairingCode(const QString& code);

}  // namespace kova
