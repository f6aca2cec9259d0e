#include "protocol/HubAuth.h"

#include "protocol/CryptoPrimitives.h"

namespace kova::HubAuth {

QByteArray makeNonce() {
    return crypto::secureRandomBytes(nonceSize);
}

QByteArray makeToken() {
    return crypto::secureRandomBytes(tokenSize);
}

QByteArray hmac(QByteArrayView token, QByteArrayView nonce) {
    return crypto::hmacSha256(token, nonce);
}

bool verify(QByteArrayView answer, QByteArrayView token, QByteArrayView nonce) {
    const QByteArray expected = hmac(token, nonce);
    // The length is public; only the contents must not leak through timing.
    if (expected.size() != hmacSize || answer.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(answer[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace kova::HubAuth
