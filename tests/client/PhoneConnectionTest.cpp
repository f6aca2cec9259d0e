#include <QTcpServer>
#include <QtEndian>
#include <gtest/gtest.h>

#include "client/PhoneConnection.h"
#include "protocol/HubCodec.h"
#include "protocol/HubCrypto.h"
#include "support/PhoneTestServer.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using Status = PhoneConnection::Received::Status;

// Long enough never to run out on a loaded machine; the waits end on the condition.
constexpr auto patience = 10s;
// For a wait that is meant to run out.
constexpr auto shortWait = 200ms;

HubMessage textMessage(const QString& text) {
    HubMessage message = HubMessage::make(HubMessageKind::typeText);
    message.text = text;
    return message;
}

QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

// The next message's text; nothing when no message arrived whole in time.
std::optional<QString> nextText(PhoneConnection& phone) {
    const auto received = phone.receive(patience);
    return received.message ? received.message->text : std::nullopt;
}

// A phone connected to a silent server, which sends only what the test gives it.
struct Connected {
    PhoneTestServer server{PhoneTestServer::Behaviour::silent};
    PhoneConnection phone;

    Connected() {
        EXPECT_TRUE(phone.connectTo(QStringLiteral("127.0.0.1"), server.port(), patience));
        EXPECT_TRUE(server.waitForPhone(patience));
    }
};

TEST(PhoneConnection, FrameSplitOverReadsArrivesWhole) {
    Connected c;
    const QByteArray frame = HubCodec::encodeFrame(textMessage(QStringLiteral("split")));
    c.server.sendRaw(QByteArrayView(frame).first(2));
    EXPECT_EQ(c.phone.receive(shortWait).status, Status::timedOut);
    c.server.sendRaw(QByteArrayView(frame).sliced(2, 10));
    EXPECT_EQ(c.phone.receive(shortWait).status, Status::timedOut);
    c.server.sendRaw(QByteArrayView(frame).sliced(12));
    const auto received = c.phone.receive(patience);
    ASSERT_EQ(received.status, Status::message);
    EXPECT_EQ(received.message->text, QStringLiteral("split"));
}

TEST(PhoneConnection, CoalescedFramesAreAllKeptInOrder) {
    Connected c;
    QByteArray bytes;
    for (const auto text : {u"one", u"two", u"three"}) {
        bytes += HubCodec::encodeFrame(textMessage(QString::fromUtf16(text)));
    }
    const QByteArray fourth = HubCodec::encodeFrame(textMessage(QStringLiteral("four")));
    c.server.sendRaw(bytes + fourth.first(5));
    for (const auto text : {u"one", u"two", u"three"}) {
        const auto received = c.phone.receive(patience);
        ASSERT_EQ(received.status, Status::message);
        EXPECT_EQ(received.message->text, QString::fromUtf16(text));
    }
    EXPECT_EQ(c.phone.receive(shortWait).status, Status::timedOut);
    c.server.sendRaw(QByteArrayView(fourth).sliced(5));
    EXPECT_EQ(nextText(c.phone), QStringLiteral("four"));
}

TEST(PhoneConnection, PayloadOpensOnlyWithTheKeyItWasSealedWith) {
    Connected c;
    const SymmetricKey pairingKey = HubCrypto::derivePairingKey(QStringLiteral("123456"));
    const SymmetricKey otherPairingKey = HubCrypto::derivePairingKey(QStringLiteral("654321"));
    const SymmetricKey sessionKey = HubCrypto::deriveSessionKey(QByteArray(32, '\x07'));
    c.server.sendRaw(
        HubCodec::encodeFrame(HubMessage::make(HubMessageKind::pairRequired), pairingKey));
    const auto payload = c.phone.receivePayload(patience);
    ASSERT_TRUE(payload);
    EXPECT_FALSE(PhoneConnection::open(*payload, std::nullopt));
    EXPECT_FALSE(PhoneConnection::open(*payload, sessionKey));
    EXPECT_FALSE(PhoneConnection::open(*payload, otherPairingKey));
    const auto opened = PhoneConnection::open(*payload, pairingKey);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, HubMessageKind::pairRequired);
}

TEST(PhoneConnection, ReceiveOpensWithTheKeySetOnIt) {
    Connected c;
    const SymmetricKey key = HubCrypto::deriveSessionKey(QByteArray(32, '\x03'));
    c.phone.setKey(key);
    c.server.sendRaw(HubCodec::encodeFrame(HubMessage::make(HubMessageKind::pong), key));
    c.server.sendRaw(HubCodec::encodeFrame(HubMessage::make(HubMessageKind::pong)));
    const auto sealed = c.phone.receive(patience);
    ASSERT_EQ(sealed.status, Status::message);
    EXPECT_EQ(sealed.message->kind, HubMessageKind::pong);
    EXPECT_EQ(c.phone.receive(patience).status, Status::undecodable);  // plain under a key
}

TEST(PhoneConnection, AcceptsFramesAboveTheCompanionsOwnLimit) {
    Connected c;
    const QString big(HubCodec::maxPayloadLength + 1000, u'x');
    c.server.sendRaw(HubCodec::encodeFrame(textMessage(big)));
    const auto received = c.phone.receive(patience);
    ASSERT_EQ(received.status, Status::message);
    EXPECT_EQ(received.message->text->size(), big.size());
}

TEST(PhoneConnection, AnAbsurdFrameLengthClosesTheConnection) {
    Connected c;
    c.server.sendRaw(header(0xFFFF'FFFF));
    EXPECT_EQ(c.phone.receive(patience).status, Status::closed);
    EXPECT_FALSE(c.phone.isConnected());
}

TEST(PhoneConnection, FramesSentBeforeTheCompanionClosesAreStillReceived) {
    Connected c;
    c.server.sendRaw(HubCodec::encodeFrame(textMessage(QStringLiteral("last words"))));
    c.server.closePhone();
    EXPECT_TRUE(c.phone.waitForClosed(patience));
    EXPECT_TRUE(c.phone.waitForClosed(patience));  // repeated waits are harmless
    EXPECT_EQ(nextText(c.phone), QStringLiteral("last words"));
    EXPECT_EQ(c.phone.receive(patience).status, Status::closed);
}

TEST(PhoneConnection, NothingArrivingIsATimeoutNotAClose) {
    Connected c;
    EXPECT_FALSE(c.phone.receivePayload(shortWait));
    EXPECT_EQ(c.phone.receive(shortWait).status, Status::timedOut);
    EXPECT_FALSE(c.phone.waitForClosed(shortWait));
    EXPECT_TRUE(c.phone.isConnected());
}

TEST(PhoneConnection, ConnectingToAPortNobodyListensOnIsRefused) {
    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    PhoneConnection phone;
    EXPECT_FALSE(phone.connectTo(QStringLiteral("127.0.0.1"), freePort, patience));
    EXPECT_EQ(phone.connectError(), PhoneConnection::ConnectError::refused);
    EXPECT_FALSE(phone.errorText().isEmpty());
}

}  // namespace
}  // namespace kova
