#include <QtEndian>

#include "HubFixture.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

HubMessage ping() {
    return HubMessage::make(HubMessageKind::ping);
}

class HubConnection : public HubFixture {};

TEST_F(HubConnection, TwoFramesInOneReadAreBothAnsweredInOrder) {
    PhoneConnection& phone = connectPhone();
    phone.sendRaw(HubCodec::encodeFrame(ping()) + HubCodec::encodeFrame(auth(QByteArray(3, 'x'))));
    expectMessage(phone, HubMessageKind::pong);
    expectMessage(phone, HubMessageKind::pairRequired);
}

TEST_F(HubConnection, FrameSplitOverThreeReadsIsHandledWhenComplete) {
    PhoneConnection& phone = connectPhone();
    const QByteArray frame = HubCodec::encodeFrame(ping());
    phone.sendRaw(frame.left(2));
    runEventLoopFor(30ms);
    phone.sendRaw(frame.mid(2, 10));
    runEventLoopFor(30ms);
    EXPECT_EQ(phone.receive(50ms).status, Status::timedOut);
    phone.sendRaw(frame.mid(12));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, FrameAfterHelloInTheSameReadIsOpenedWithTheNewKey) {
    PhoneConnection& first = connectPhone();
    const QByteArray token = pair(first, QStringLiteral("A"), QStringLiteral("Aya"));
    const SymmetricKey sessionKey = HubCrypto::deriveSessionKey(token);

    PhoneConnection& phone = connectPhone();
    phone.sendRaw(HubCodec::encodeFrame(hello(QStringLiteral("A"), QStringLiteral("Aya"))) +
                  HubCodec::encodeFrame(ping(), sessionKey));
    phone.setKey(sessionKey);
    expectMessage(phone, HubMessageKind::challenge);
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, GarbageBeforeHelloIsDroppedAndTheConnectionStays) {
    PhoneConnection& phone = connectPhone();
    const QByteArray garbage = "\x01\x02 not json";
    phone.sendRaw(header(garbage.size()) + garbage);
    runEventLoopFor(30ms);
    phone.sendRaw(HubCodec::encodeFrame(ping()));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, FrameBehindGarbageBeforeHelloIsAnsweredWithoutWaiting) {
    PhoneConnection& phone = connectPhone();
    const QByteArray garbage = "not json";
    phone.sendRaw(header(garbage.size()) + garbage + HubCodec::encodeFrame(ping()));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, UnknownAndOutgoingKindsAreIgnored) {
    PhoneConnection& phone = connectPhone();
    phone.send(HubMessage::result(true));
    phone.send(HubMessage::make(HubMessageKind::authOK));
    phone.send(ping());
    expectMessage(phone, HubMessageKind::pong);
    EXPECT_FALSE(listener->hasAuthorizedClient());
}

TEST_F(HubConnection, FailedOpenWhileAnotherFrameWaitsEndsTheConnection) {
    PhoneConnection& phone = connectPhone();
    phone.send(hello(QStringLiteral("new"), QStringLiteral("new")));
    const SymmetricKey pairingKey = HubCrypto::derivePairingKey(listener->pairingCode());
    phone.setKey(pairingKey);
    expectMessage(phone, HubMessageKind::pairRequired);
    const SymmetricKey wrongKey = HubCrypto::derivePairingKey(otherCode(listener->pairingCode()));
    phone.sendRaw(HubCodec::encodeFrame(ping(), wrongKey) +
                  HubCodec::encodeFrame(ping(), pairingKey));
    EXPECT_TRUE(phone.waitForClosed(5s));
}

TEST_F(HubConnection, FailedOpenWithNothingBehindItKeepsTheConnection) {
    PhoneConnection& phone = connectPhone();
    phone.send(hello(QStringLiteral("new"), QStringLiteral("new")));
    const SymmetricKey pairingKey = HubCrypto::derivePairingKey(listener->pairingCode());
    phone.setKey(pairingKey);
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.sendRaw(HubCodec::encodeFrame(ping()));  // plain, so it does not open
    EXPECT_EQ(phone.receive(200ms).status, Status::timedOut);
    phone.send(ping());
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, OversizedHeaderEndsTheConnectionAtOnce) {
    PhoneConnection& phone = connectPhone();
    phone.sendRaw(header(3'000'000));
    EXPECT_TRUE(phone.waitForClosed(5s));
}

TEST_F(HubConnection, FrameAtTheLimitIsStillHandledFromAnAuthorizedPhone) {
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    HubMessage big = HubMessage::make(HubMessageKind::ping);
    big.text = QString(HubCodec::maxPayloadLength - 100, u'x');
    ASSERT_TRUE(phone.send(big));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubConnection, StrangerMayAnnounceSixteenKilobytesAndNoMore) {
    PhoneConnection& allowed = connectPhone();
    HubMessage ping16k = ping();
    ping16k.text = QString(HubListener::unauthorizedPayloadLimit, u'x');
    QByteArray frame = HubCodec::encodeFrame(ping16k);
    // Trim the text until the payload is exactly at the cap.
    const qsizetype excess = frame.size() - 4 - HubListener::unauthorizedPayloadLimit;
    ping16k.text->chop(excess);
    frame = HubCodec::encodeFrame(ping16k);
    ASSERT_EQ(frame.size() - 4, HubListener::unauthorizedPayloadLimit);
    allowed.sendRaw(frame);
    expectMessage(allowed, HubMessageKind::pong);

    PhoneConnection& refused = connectPhone();
    refused.sendRaw(header(HubListener::unauthorizedPayloadLimit + 1));
    EXPECT_TRUE(refused.waitForClosed(5s));
}

TEST_F(HubConnection, UnauthorizedPhonesAreNeverListed) {
    PhoneConnection& phone = connectPhone();
    phone.send(hello(QStringLiteral("new"), QStringLiteral("Stranger")));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
    EXPECT_TRUE(listener->connectedDeviceNames().isEmpty());
    EXPECT_FALSE(listener->hasAuthorizedClient());
}

TEST_F(HubConnection, BadInputNeverChangesStoredPairings) {
    pair(connectPhone(), QStringLiteral("A"), QStringLiteral("Aya"));
    const auto tokensBefore = tokens.items;
    const auto namesBefore = paired->readNames();

    PhoneConnection& phone = connectPhone();
    phone.sendRaw(header(7) + "garbage");
    phone.send(hello(QStringLiteral("A"), std::nullopt));
    phone.sendRaw(header(40) + QByteArray(40, '\0'));
    runEventLoopFor(50ms);
    phone.sendRaw(header(3'000'000));
    EXPECT_TRUE(phone.waitForClosed(5s));
    EXPECT_EQ(tokens.items, tokensBefore);
    EXPECT_EQ(paired->readNames(), namesBefore);
}

TEST_F(HubConnection, FramesThatArriveWithTheEndOfTheStreamAreStillHandled) {
    user = User::away;
    bool asked = false;
    QObject::connect(listener.get(), &HubListener::pendingPairingChanged,
                     [&] { asked = asked || listener->hasPendingPairing(); });
    PhoneConnection& phone = connectPhone();
    const QString code = listener->pairingCode();
    phone.sendRaw(
        HubCodec::encodeFrame(hello(QStringLiteral("A"), QStringLiteral("Aya"))) +
        HubCodec::encodeFrame(pairSubmit(code, QStringLiteral("A"), QStringLiteral("Aya")),
                              HubCrypto::derivePairingKey(code)));
    phone.close();
    // The submission was handled, and the phone that left takes its pairing request along.
    EXPECT_TRUE(waitUntil([&] { return asked && !listener->hasPendingPairing(); }));
    EXPECT_NE(listener->pairingCode(), code);
    EXPECT_TRUE(listener->pairedDeviceNames().isEmpty());
}

}  // namespace
}  // namespace kova
