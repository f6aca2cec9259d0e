#pragma once

#include <QByteArray>

namespace kova {

// A 256-bit key for AES-256-GCM. Only the HKDF derivations of HubCrypto make one in the
// program; tests may build one from known bytes. The bytes are wiped when the key goes.
class SymmetricKey {
  public:
    static constexpr qsizetype byteCount = 32;

    // `bytes` must hold exactly byteCount bytes.
    explicit SymmetricKey(QByteArray bytes);
    SymmetricKey(const SymmetricKey&) = default;
    // Copy and swap, so the bytes this key held are wiped if it was their last holder.
    SymmetricKey& operator=(const SymmetricKey& other);
    SymmetricKey(SymmetricKey&&) noexcept = default;
    SymmetricKey& operator=(SymmetricKey&&) noexcept = default;
    ~SymmetricKey();

    const QByteArray& bytes() const { return m_bytes; }

    // In constant time.
    friend bool operator==(const SymmetricKey& a, const SymmetricKey& b);

  private:
    QByteArray m_bytes;
};

}  // namespace kova
