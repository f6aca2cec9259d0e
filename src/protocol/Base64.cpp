#include "protocol/Base64.h"

#include <array>

#include <openssl/evp.h>

namespace kova::Base64 {

namespace {

constexpr std::array<bool, 256> alphabetTable() {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[c] = true;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        table[c] = true;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = true;
    }
    table['+'] = true;
    table['/'] = true;
    return table;
}

constexpr std::array<bool, 256> inAlphabet = alphabetTable();

// EVP_EncodeBlock and EVP_DecodeBlock take int lengths; blocks stay well below that and
// are whole multiples of 3 (encoding) or 4 (decoding) bytes.
constexpr qsizetype encodeBlock = 3 << 20;
constexpr qsizetype decodeBlock = 4 << 20;

}  // namespace

void append(QByteArray& text, QByteArrayView bytes) {
    const qsizetype start = text.size();
    text.resize(start + (bytes.size() + 2) / 3 * 4);
    auto* out = reinterpret_cast<unsigned char*>(text.data() + start);
    for (qsizetype done = 0; done < bytes.size(); done += encodeBlock) {
        const qsizetype length = std::min(encodeBlock, bytes.size() - done);
        out += EVP_EncodeBlock(out, reinterpret_cast<const unsigned char*>(bytes.data() + done),
                               static_cast<int>(length));
    }
}

QByteArray encode(QByteArrayView bytes) {
    QByteArray text;
    append(text, bytes);
    return text;
}

std::optional<QByteArray> decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const std::size_t digits = text.size() - padding;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!inAlphabet[static_cast<unsigned char>(text[i])]) {
            return std::nullopt;
        }
    }
    QByteArray bytes(static_cast<qsizetype>(text.size() / 4 * 3), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t done = 0; done < text.size(); done += decodeBlock) {
        const auto length = std::min<std::size_t>(decodeBlock, text.size() - done);
        const int written = EVP_DecodeBlock(out, in + done, static_cast<int>(length));
        if (written < 0) {
            return std::nullopt;
        }
        out += written;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    bytes.chop(static_cast<qsizetype>(padding));
    return bytes;
}

}  // namespace kova::Base64
