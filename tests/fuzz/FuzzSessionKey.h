#pragma once

#include <QByteArray>

#include "protocol/HubCrypto.h"

namespace kova::fuzz {

// The session key of the sealed-frame target and its seeds: a fixed token, so the seed
// frames written once stay openable.
inline SymmetricKey fuzzSessionKey() {
    return HubCrypto::deriveSessionKey(QByteArray(32, '\x01'));
}

}  // namespace kova::fuzz
