// HubCodec::decodeFrame under a session key. No input the fuzzer writes would open under the
// key, so the first byte chooses what the rest is:
//   0  the buffered bytes themselves (headers, cut boxes, frames sealed under the key);
//   1  a payload that this target seals: the frame must open and decode exactly as the
//      payload does on its own;
//   2  the same frame with one bit of its box flipped (the next two bytes, big-endian, say
//      which, cyclically) and the payload after them: it must fail to open, and be consumed.
#include <cstddef>
#include <cstdint>

#include <QtEndian>

#include "fuzz/FrameDrain.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSessionKey.h"
#include "fuzz/Outcome.h"
#include "protocol/HubCodec.h"

namespace kova::fuzz {
namespace {

const SymmetricKey& sessionKey() {
    static const SymmetricKey key = fuzzSessionKey();
    return key;
}

QByteArray sealedFrame(QByteArrayView payload) {
    const auto box = HubCrypto::seal(payload, sessionKey());
    check(box.has_value(), "sealing failed");
    QByteArray frame(HubCodec::headerSize, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(box->size()), frame.data());
    return frame + *box;
}

void checkSealedPayload(QByteArrayView payload) {
    QByteArray frame = sealedFrame(payload);
    const Outcome sealed = outcomeOf([&] {
        const auto message = HubCodec::decodeFrame(frame, sessionKey());
        check(message.has_value(), "a whole sealed frame gave nothing");
        return message->toJson();
    });
    check(frame.isEmpty(), "a sealed frame was not consumed");
    const Outcome plain = outcomeOf([&] { return HubMessage::fromJsonText(payload).toJson(); });
    checkSame(sealed, plain, "a sealed payload decodes differently from the plain one");
}

void checkTamperedPayload(quint16 where, QByteArrayView payload) {
    QByteArray frame = sealedFrame(payload);
    const qsizetype box = frame.size() - HubCodec::headerSize;
    const qsizetype bit = where % (box * 8);
    frame[HubCodec::headerSize + bit / 8] ^= static_cast<char>(1 << (bit % 8));
    try {
        HubCodec::decodeFrame(frame, sessionKey());
        fail("a tampered frame decoded");
    } catch (const HubProtocolError& error) {
        check(error.code() == HubProtocolError::Code::cryptoFailed, "tampering gave frameTooLarge");
    }
    check(frame.isEmpty(), "a tampered frame was not consumed");
}

}  // namespace
}  // namespace kova::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova::fuzz;
    if (size == 0) {
        return 0;
    }
    const QByteArrayView rest = bytesOf(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            QByteArray buffer = rest.toByteArray();
            drainFrames(buffer, sessionKey());
            break;
        }
        case 1:
            checkSealedPayload(rest);
            break;
        default:
            if (rest.size() >= 2) {
                checkTamperedPayload(qFromBigEndian<quint16>(rest.data()), rest.sliced(2));
            }
            break;
    }
    return 0;
}
