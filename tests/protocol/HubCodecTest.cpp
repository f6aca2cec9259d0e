#include <QtEndian>
#include <gtest/gtest.h>

#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"
#include "protocol/HubProtocolError.h"

namespace kova {
namespace {

using HubCodec::decodeFrame;
using HubCodec::encodeFrame;

QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

HubMessage textMessage(const QString& text) {
    HubMessage message = HubMessage::make(HubMessageKind::typeText);
    message.text = text;
    return message;
}

// A plain frame whose JSON payload is exactly `payloadLength` bytes.
QByteArray plainFrameOfPayload(qsizetype payloadLength) {
    const qsizetype overhead = textMessage(QString()).toJsonText().size();
    return encodeFrame(textMessage(QString(payloadLength - overhead, u'x')));
}

HubProtocolError::Code protocolErrorOf(QByteArray& buffer,
                                       const std::optional<SymmetricKey>& key = std::nullopt) {
    try {
        decodeFrame(buffer, key);
    } catch (const HubProtocolError& error) {
        return error.code();
    }
    ADD_FAILURE() << "no HubProtocolError";
    return HubProtocolError::Code::frameTooLarge;
}

const SymmetricKey sessionKey = HubCrypto::deriveSessionKey(QByteArray(32, '\x01'));
const SymmetricKey otherKey = HubCrypto::deriveSessionKey(QByteArray(32, '\x02'));

TEST(HubCodec, PlainFrameIsBigEndianLengthThenJson) {
    const QByteArray frame = encodeFrame(HubMessage::make(HubMessageKind::pong));
    const QByteArray json = R"({"kind":"pong","version":2})";
    EXPECT_EQ(frame, header(json.size()) + json);
}

TEST(HubCodec, ThreeBytesYieldNothingAndStayInTheBuffer) {
    QByteArray buffer = encodeFrame(HubMessage::make(HubMessageKind::ping)).left(3);
    EXPECT_FALSE(decodeFrame(buffer));
    EXPECT_EQ(buffer.size(), 3);
}

TEST(HubCodec, PartialFrameAtTheLimitYieldsNothingAndIsKept) {
    QByteArray buffer = plainFrameOfPayload(HubCodec::maxPayloadLength);
    buffer.chop(1);
    const QByteArray before = buffer;
    EXPECT_FALSE(decodeFrame(buffer));
    EXPECT_EQ(buffer, before);
}

TEST(HubCodec, FrameOfExactlyTheLimitDecodes) {
    QByteArray buffer = plainFrameOfPayload(HubCodec::maxPayloadLength);
    ASSERT_EQ(buffer.size(), 4 + HubCodec::maxPayloadLength);
    const auto message = decodeFrame(buffer);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->kind, HubMessageKind::typeText);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, HeaderAboveTheLimitThrowsAtOnceAndConsumesNothing) {
    QByteArray buffer = header(HubCodec::maxPayloadLength + 1);
    EXPECT_EQ(protocolErrorOf(buffer), HubProtocolError::Code::frameTooLarge);
    EXPECT_EQ(buffer, header(HubCodec::maxPayloadLength + 1));

    QByteArray huge = header(0xFFFFFFFFu) + "{}";
    EXPECT_EQ(protocolErrorOf(huge), HubProtocolError::Code::frameTooLarge);
    EXPECT_EQ(huge.size(), 6);
}

TEST(HubCodec, EncodingDoesNotCheckTheLimit) {
    const QByteArray frame = plainFrameOfPayload(HubCodec::maxPayloadLength + 10);
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), HubCodec::maxPayloadLength + 10);
    QByteArray buffer = frame;
    EXPECT_EQ(protocolErrorOf(buffer), HubProtocolError::Code::frameTooLarge);
}

TEST(HubCodec, TwoAndAHalfFramesDecodeInOrderAndKeepTheRest) {
    const QByteArray third = encodeFrame(textMessage(QStringLiteral("third")));
    QByteArray buffer = encodeFrame(textMessage(QStringLiteral("first"))) +
                        encodeFrame(textMessage(QStringLiteral("second"))) +
                        third.left(third.size() / 2);

    EXPECT_EQ(decodeFrame(buffer)->text, QStringLiteral("first"));
    EXPECT_EQ(decodeFrame(buffer)->text, QStringLiteral("second"));
    EXPECT_FALSE(decodeFrame(buffer));
    EXPECT_EQ(buffer, third.left(third.size() / 2));

    buffer += third.mid(third.size() / 2);
    EXPECT_EQ(decodeFrame(buffer)->text, QStringLiteral("third"));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, DecodingMovesTheFrontInsteadOfCopyingTheRest) {
    const QByteArray first = encodeFrame(textMessage(QString(1000, u'a')));
    QByteArray buffer = first + encodeFrame(textMessage(QStringLiteral("b")));
    buffer.detach();
    const char* start = buffer.constData();
    ASSERT_TRUE(decodeFrame(buffer));
    EXPECT_EQ(buffer.constData(), start + first.size());
}

TEST(HubCodec, EmptyPayloadIsAJsonErrorAndIsConsumed) {
    QByteArray buffer = header(0) + encodeFrame(HubMessage::make(HubMessageKind::ping));
    EXPECT_THROW(decodeFrame(buffer), JsonError);
    EXPECT_EQ(decodeFrame(buffer)->kind, HubMessageKind::ping);
}

TEST(HubCodec, UndecodableMessageIsConsumed) {
    const QByteArray json = R"({"kind":"Ping","version":2})";
    QByteArray buffer = header(json.size()) + json;
    EXPECT_THROW(decodeFrame(buffer), JsonError);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, SealedFrameLayoutAndRoundTrip) {
    const HubMessage message = textMessage(QStringLiteral("秘密"));
    const QByteArray json = message.toJsonText();
    QByteArray buffer = encodeFrame(message, sessionKey);
    EXPECT_EQ(qFromBigEndian<quint32>(buffer.constData()), json.size() + 28);
    EXPECT_EQ(buffer.indexOf(json), -1);
    EXPECT_EQ(decodeFrame(buffer, sessionKey)->text, QStringLiteral("秘密"));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, SameMessageSealedTwiceDiffersAndBothDecode) {
    const HubMessage message = HubMessage::make(HubMessageKind::pong);
    QByteArray first = encodeFrame(message, sessionKey);
    QByteArray second = encodeFrame(message, sessionKey);
    EXPECT_NE(first, second);
    EXPECT_EQ(decodeFrame(first, sessionKey)->kind, HubMessageKind::pong);
    EXPECT_EQ(decodeFrame(second, sessionKey)->kind, HubMessageKind::pong);
}

TEST(HubCodec, WrongKeyThrowsCryptoFailedAndConsumesOnlyThatFrame) {
    const QByteArray next = encodeFrame(HubMessage::make(HubMessageKind::ping), sessionKey);
    QByteArray buffer = encodeFrame(HubMessage::make(HubMessageKind::ping), otherKey) + next;
    EXPECT_EQ(protocolErrorOf(buffer, sessionKey), HubProtocolError::Code::cryptoFailed);
    EXPECT_EQ(buffer, next);
    EXPECT_EQ(decodeFrame(buffer, sessionKey)->kind, HubMessageKind::ping);
}

TEST(HubCodec, PlainFrameWhileAKeyIsSetThrowsCryptoFailed) {
    QByteArray buffer = encodeFrame(HubMessage::make(HubMessageKind::ping));
    EXPECT_EQ(protocolErrorOf(buffer, sessionKey), HubProtocolError::Code::cryptoFailed);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, SealedFrameShorterThanABoxThrowsCryptoFailed) {
    QByteArray buffer = header(27) + QByteArray(27, '\0');
    EXPECT_EQ(protocolErrorOf(buffer, sessionKey), HubProtocolError::Code::cryptoFailed);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, SealedEmptyJsonOpensButIsAJsonError) {
    const auto sealed = HubCrypto::seal(QByteArray(), sessionKey);
    ASSERT_TRUE(sealed);
    QByteArray buffer = header(sealed->size()) + *sealed;
    EXPECT_THROW(decodeFrame(buffer, sessionKey), JsonError);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(HubCodec, UnencodableMessageProducesNoFrame) {
    HubMessage message = HubMessage::make(HubMessageKind::scriptResult);
    message.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encodeFrame(message), JsonError);
    EXPECT_THROW(encodeFrame(message, sessionKey), JsonError);
}

}  // namespace
}  // namespace kova
