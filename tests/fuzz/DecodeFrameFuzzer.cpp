// HubCodec::decodeFrame without a key: the input is what a connection has buffered, any
// number of frames, the last perhaps cut short.
#include <cstddef>
#include <cstdint>

#include "fuzz/FrameDrain.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray buffer = kova::fuzz::bytesOf(data, size).toByteArray();
    kova::fuzz::drainFrames(buffer, std::nullopt);
    return 0;
}
