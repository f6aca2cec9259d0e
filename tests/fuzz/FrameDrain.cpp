#include "fuzz/FrameDrain.h"

#include <QtEndian>

#include "fuzz/FuzzCheck.h"
#include "protocol/HubCodec.h"
#include "protocol/HubProtocolError.h"

namespace kova::fuzz {

namespace {

// The announced length of the frame at the front; nothing while the header is incomplete.
std::optional<qsizetype> announcedLength(const QByteArray& buffer) {
    if (buffer.size() < HubCodec::headerSize) {
        return std::nullopt;
    }
    return static_cast<qsizetype>(qFromBigEndian<quint32>(buffer.constData()));
}

void checkConsumedOneFrame(const QByteArray& before, const QByteArray& after, const char* what) {
    const auto length = announcedLength(before);
    check(length && *length <= HubCodec::maxPayloadLength &&
              before.size() >= HubCodec::headerSize + *length,
          what);
    check(after == before.sliced(HubCodec::headerSize + *length), what);
}

void checkReencodes(const HubMessage& message, const std::optional<SymmetricKey>& key) {
    QByteArray frame = HubCodec::encodeFrame(message, key);
    const qsizetype frameSize = frame.size();
    const auto again = HubCodec::decodeFrame(frame, key);
    check(again.has_value() && frame.isEmpty(), "a re-encoded frame does not decode whole");
    if (again->toJson() != message.toJson()) {
        fail("a message changes when encoded again: " + describe(message.toJson()) + " became " +
             describe(again->toJson()) + " (frame of " + std::to_string(frameSize) + " bytes)");
    }
}

}  // namespace

void drainFrames(QByteArray& buffer, const std::optional<SymmetricKey>& key) {
    while (true) {
        // A deep copy: sharing the data would make the codec's removal copy instead of moving
        // the front, and that path is the one connections take.
        const QByteArray before(buffer.constData(), buffer.size());
        try {
            const auto message = HubCodec::decodeFrame(buffer, key);
            if (!message) {
                const auto length = announcedLength(before);
                check(!length || before.size() < HubCodec::headerSize + *length,
                      "nothing decoded although a whole frame is there");
                check(buffer == before, "the buffer changed while no frame was whole");
                return;
            }
            checkConsumedOneFrame(before, buffer, "a decoded frame was not consumed exactly");
            checkReencodes(*message, key);
        } catch (const HubProtocolError& error) {
            if (error.code() == HubProtocolError::Code::frameTooLarge) {
                const auto length = announcedLength(before);
                check(length && *length > HubCodec::maxPayloadLength,
                      "frameTooLarge for an allowed length");
                check(buffer == before, "frameTooLarge consumed something");
                return;  // a connection closes here
            }
            check(key.has_value(), "cryptoFailed without a key");
            checkConsumedOneFrame(before, buffer, "an unopenable frame was not consumed exactly");
        } catch (const JsonError&) {
            checkConsumedOneFrame(before, buffer, "an undecodable frame was not consumed exactly");
        }
    }
}

}  // namespace kova::fuzz
