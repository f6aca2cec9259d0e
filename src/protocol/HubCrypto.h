#pragma once

#include <optional>
#include <string_view>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "protocol/SymmetricKey.h"

namespace kova::HubCrypto {

// Built into both peers; a phone must use the same four values.
inline constexpr std::string_view protocolSalt = "KOVA.HUB";           // 8 bytes
inline constexpr std::string_view pairingPrefix = "KOVA.HUB-PAIRING";  // 16 bytes
inline constexpr std::string_view sessionLabel = "SESSION";            // 7 bytes
inline constexpr std::string_view pairingLabel = "PAIRING";            // 7 bytes

inline constexpr qsizetype nonceSize = 12;  // AES-GCM nonce at the front of a sealed box
inline constexpr qsizetype tagSize = 16;    // AES-GCM tag at its end

// HKDF-SHA256 of the 32 token bytes with the protocol salt and the session label.
SymmetricKey deriveSessionKey(QByteArrayView token);
// HKDF-SHA256 of the UTF-8 pairing prefix followed by the code, salt, pairing label.
SymmetricKey derivePairingKey(const QString& code);

// nonce (12, fresh random) ‖ ciphertext ‖ tag (16), no associated data; nothing on failure.
std::optional<QByteArray> seal(QByteArrayView plaintext, const SymmetricKey& key);
// The same in place, for building a frame in one buffer: `buffer` from `boxStart` holds
// nonceSize bytes of room for the nonce, then the plaintext up to its end. The nonce is
// written, the plaintext encrypted where it stands and the tag appended. False on failure.
[[nodiscard]] bool sealInPlace(QByteArray& buffer, qsizetype boxStart, const SymmetricKey& key);
// The plaintext of a sealed box, or nothing when it is too short, altered or under another
// key; callers cannot tell these apart.
std::optional<QByteArray> open(QByteArrayView sealed, const SymmetricKey& key);

}  // namespace kova::HubCrypto
