#include "protocol/HubCrypto.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <openssl/crypto.h>

#include "protocol/CryptoPrimitives.h"

namespace kova::HubCrypto {

namespace {

QByteArrayView view(std::string_view text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

// With fixed, valid parameters HKDF only fails when OpenSSL itself is broken, and a key
// must never be made of anything else.
SymmetricKey deriveKey(QByteArrayView secret, std::string_view info) {
    std::optional<QByteArray> okm =
        crypto::hkdfSha256(secret, view(protocolSalt), view(info), SymmetricKey::byteCount);
    if (!okm) {
        std::fputs("kova: HKDF-SHA256 failed; stopping\n", stderr);
        std::abort();
    }
    return SymmetricKey(std::move(*okm));
}

void wipe(QByteArray& secret) {
    if (!secret.isEmpty()) {
        OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    }
}

}  // namespace

SymmetricKey deriveSessionKey(QByteArrayView token) {
    return deriveKey(token, sessionLabel);
}

SymmetricKey derivePairingKey(const QString& code) {
    QByteArray codeBytes = code.toUtf8();
    QByteArray secret;
    secret.reserve(static_cast<qsizetype>(pairingPrefix.size()) + codeBytes.size());
    secret.append(view(pairingPrefix)).append(codeBytes);
    SymmetricKey key = deriveKey(secret, pairingLabel);
    wipe(codeBytes);
    wipe(secret);
    return key;
}

std::optional<QByteArray> seal(QByteArrayView plaintext, const SymmetricKey& key) {
    QByteArray box;
    box.reserve(nonceSize + plaintext.size() + tagSize);
    box.resize(nonceSize);
    box.append(plaintext);
    if (!sealInPlace(box, 0, key)) {
        return std::nullopt;
    }
    return box;
}

bool sealInPlace(QByteArray& buffer, qsizetype boxStart, const SymmetricKey& key) {
    const qsizetype plaintextStart = boxStart + nonceSize;
    if (boxStart < 0 || plaintextStart > buffer.size()) {
        return false;
    }
    const QByteArray nonce = crypto::secureRandomBytes(nonceSize);
    std::memcpy(buffer.data() + boxStart, nonce.constData(), nonceSize);
    return crypto::aes256GcmSealInPlace(key.bytes(), nonce, buffer, plaintextStart, {});
}

std::optional<QByteArray> open(QByteArrayView sealed, const SymmetricKey& key) {
    if (sealed.size() < nonceSize + tagSize) {
        return std::nullopt;
    }
    return crypto::aes256GcmOpen(key.bytes(), sealed.first(nonceSize), sealed.sliced(nonceSize),
                                 {});
}

}  // namespace kova::HubCrypto
