#pragma once

#include <optional>

#include <QByteArray>

#include "protocol/SymmetricKey.h"

namespace kova::fuzz {

// Decodes frames off the front of `buffer` as a connection does, until no whole frame is left
// or the codec refuses the stream, and aborts when a call breaks the codec's promises: nothing
// is consumed while no whole frame is there or when the announced length is too large; exactly
// one frame is consumed otherwise, whether it decodes, fails to open (only under a key) or
// fails as JSON. Every decoded message must survive another encoding and decoding unchanged.
void drainFrames(QByteArray& buffer, const std::optional<SymmetricKey>& key);

}  // namespace kova::fuzz
