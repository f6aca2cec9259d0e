#pragma once

#include <optional>
#include <string_view>

#include <QByteArray>
#include <QByteArrayView>

// Standard Base64 (A–Z a–z 0–9 + /, "=" padding, no line breaks), fast enough for file
// chunks: table coders both ways, the reading one checking every character as it goes.
namespace kova::Base64 {

// Appends the Base64 text of `bytes` to `text`.
void append(QByteArray& text, QByteArrayView bytes);

QByteArray encode(QByteArrayView bytes);

// Strict: the length is a multiple of four, only the alphabet before at most two "=" at the
// end, nothing else (no spaces, no line breaks, no URL alphabet). Nothing otherwise.
std::optional<QByteArray> decode(std::string_view text);

}  // namespace kova::Base64
