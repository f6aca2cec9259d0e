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
    SymmetricKey& operator=(const SymmetricKey&) = default;
    SymmetricKey(SymmetricKey&&) noexcept = default;
    SymmetricKey& operator=(SymmetricKey&&) noexcept = default;
    ~SymmetricKey();

    const QByteArray& bytes() const { return m_bytes; }

    friend bool operator==(const SymmetricKey&, const SymmetricKey&) = default;

  private:
    QByteArray m_bytes;
};

}  // namespace kova
