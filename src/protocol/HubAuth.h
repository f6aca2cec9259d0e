#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kova::HubAuth {

inline constexpr qsizetype nonceSize = 16;
inline constexpr qsizetype tokenSize = 32;
inline constexpr qsizetype hmacSize = 32;

QByteArray makeNonce();  // 16 secure random bytes
QByteArray makeToken();  // 32 secure random bytes

// HMAC-SHA256 of the nonce keyed with the token.
QByteArray hmac(QByteArrayView token, QByteArrayView nonce);

// True when `answer` equals hmac(token, nonce). Time does not depend on where the bytes
// differ: every byte pair is visited.
bool verify(QByteArrayView answer, QByteArrayView token, QByteArrayView nonce);

}  // namespace kova::HubAuth
