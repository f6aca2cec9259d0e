#include "HubFixture.h"
#include "protocol/Base64.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

const QString phoneID = QStringLiteral("6F1C2A9E-3B7D-4C11-9E52-0A8D4B7F2C31");
const QString phoneName = QStringLiteral("Aya の iPhone");

class HubHandshake : public HubFixture {};

TEST_F(HubHandshake, FirstPairingOpensOnlyWithTheShownCodeAndIssuesAToken) {
    PhoneConnection& phone = connectPhone();
    const QString code = listener->pairingCode();
    phone.send(hello(phoneID, phoneName));
    const auto payload = phone.receivePayload(5s);
    ASSERT_TRUE(payload);
    EXPECT_FALSE(PhoneConnection::open(*payload, std::nullopt));
    EXPECT_FALSE(PhoneConnection::open(*payload, HubCrypto::derivePairingKey(otherCode(code))));
    const auto pairRequired = PhoneConnection::open(*payload, HubCrypto::derivePairingKey(code));
    ASSERT_TRUE(pairRequired);
    EXPECT_EQ(pairRequired->kind, HubMessageKind::pairRequired);

    phone.setKey(HubCrypto::derivePairingKey(code));
    phone.send(pairSubmit(code, phoneID, phoneName));
    const HubMessage paired = expectMessage(phone, HubMessageKind::paired);
    ASSERT_TRUE(paired.token);
    EXPECT_EQ(paired.token->size(), 32);
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{phoneName});
    EXPECT_EQ(listener->connectedDeviceNames(), QStringList{phoneName});
    EXPECT_TRUE(listener->hasAuthorizedClient());
    EXPECT_NE(listener->pairingCode(), code);
    EXPECT_EQ(listener->pairingCode().size(), 6);

    // The connection keeps the pairing key of the old code.
    phone.send(HubMessage::make(HubMessageKind::ping));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubHandshake, KnownPhoneAnswersTheChallengeAndPingsSealed) {
    const QByteArray token = pair(connectPhone(), phoneID, phoneName);
    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, QStringLiteral("later")));
    const auto payload = phone.receivePayload(5s);
    ASSERT_TRUE(payload);
    const SymmetricKey sessionKey = HubCrypto::deriveSessionKey(token);
    const auto challenge = PhoneConnection::open(*payload, sessionKey);
    ASSERT_TRUE(challenge);
    ASSERT_EQ(challenge->kind, HubMessageKind::challenge);
    ASSERT_EQ(challenge->nonce->size(), 16);

    phone.setKey(sessionKey);
    phone.send(auth(HubAuth::hmac(token, *challenge->nonce)));
    expectMessage(phone, HubMessageKind::authOK);
    EXPECT_EQ(listener->connectedDeviceNames(), (QStringList{phoneName, QStringLiteral("later")}));

    phone.send(HubMessage::make(HubMessageKind::ping));
    const auto pong = phone.receivePayload(5s);
    ASSERT_TRUE(pong);
    EXPECT_FALSE(PhoneConnection::open(*pong, std::nullopt));
    EXPECT_EQ(PhoneConnection::open(*pong, sessionKey)->kind, HubMessageKind::pong);
}

TEST_F(HubHandshake, AnswerForAnotherNonceGetsPairRequiredUnderTheSessionKey) {
    const QByteArray token = pair(connectPhone(), phoneID, phoneName);
    phones.front()->close();
    ASSERT_TRUE(waitUntil([&] { return listener->connectedDeviceNames().isEmpty(); }));

    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::deriveSessionKey(token));
    const HubMessage challenge = expectMessage(phone, HubMessageKind::challenge);
    QByteArray otherNonce = *challenge.nonce;
    otherNonce[0] = static_cast<char>(otherNonce[0] ^ 1);
    phone.send(auth(HubAuth::hmac(token, otherNonce)));
    expectMessage(phone, HubMessageKind::pairRequired);
    EXPECT_FALSE(listener->hasAuthorizedClient());
    EXPECT_TRUE(listener->connectedDeviceNames().isEmpty());

    // The nonce is still pending: the right answer now succeeds.
    phone.send(auth(HubAuth::hmac(token, *challenge.nonce)));
    expectMessage(phone, HubMessageKind::authOK);
}

TEST_F(HubHandshake, AuthBeforeHelloGetsAPlainPairRequired) {
    PhoneConnection& phone = connectPhone();
    phone.send(auth(QByteArray(32, 'x')));
    expectMessage(phone, HubMessageKind::pairRequired);
}

TEST_F(HubHandshake, PingIsAnsweredPlainBeforeHelloAndSealedAfter) {
    PhoneConnection& phone = connectPhone();
    phone.send(HubMessage::make(HubMessageKind::ping));
    expectMessage(phone, HubMessageKind::pong);
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(HubMessage::make(HubMessageKind::ping));
    expectMessage(phone, HubMessageKind::pong);
}

struct RefusedSubmission {
    const char* name;
    bool rightCode;
    bool withDeviceID;
};

class HubPairSubmitRefused : public HubFixture,
                             public ::testing::WithParamInterface<RefusedSubmission> {};

TEST_P(HubPairSubmitRefused, WithTheMismatchErrorAndNothingStored) {
    PhoneConnection& phone = connectPhone();
    const QString code = listener->pairingCode();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(code));
    expectMessage(phone, HubMessageKind::pairRequired);

    const QString submitted = GetParam().rightCode ? code : otherCode(code);
    phone.send(pairSubmit(
        submitted, GetParam().withDeviceID ? std::optional(phoneID) : std::nullopt, phoneName));
    const HubMessage error = expectMessage(phone, HubMessageKind::error);
    EXPECT_EQ(error.message, QStringLiteral("ペアリングコードが一致しません"));
    EXPECT_EQ(listener->pairingCode(), code);
    EXPECT_TRUE(listener->pairedDeviceNames().isEmpty());
    EXPECT_FALSE(listener->hasAuthorizedClient());
    EXPECT_TRUE(tokens.items.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HubPairSubmitRefused,
                         ::testing::Values(RefusedSubmission{"wrongCode", false, true},
                                           RefusedSubmission{"noDeviceID", true, false},
                                           RefusedSubmission{"both", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HubHandshake, SubmissionBeforeHelloNeverSendsATokenInTheClear) {
    PhoneConnection& phone = connectPhone();
    phone.send(pairSubmit(listener->pairingCode(), phoneID, phoneName));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("ペアリングコードが一致しません"));
    EXPECT_TRUE(tokens.items.isEmpty());
    EXPECT_FALSE(listener->hasAuthorizedClient());
}

TEST_F(HubHandshake, AbsentCodeIsAMismatch) {
    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(pairSubmit(std::nullopt, phoneID, phoneName));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("ペアリングコードが一致しません"));
}

TEST_F(HubHandshake, PairingWithoutANameStoresIPhoneButListsNoConnectedName) {
    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, std::nullopt));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(pairSubmit(listener->pairingCode(), phoneID, std::nullopt));
    expectMessage(phone, HubMessageKind::paired);
    EXPECT_EQ(paired->readNames().value(phoneID), QStringLiteral("iPhone"));
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{QStringLiteral("iPhone")});
    EXPECT_TRUE(listener->connectedDeviceNames().isEmpty());
    EXPECT_TRUE(listener->hasAuthorizedClient());
}

TEST_F(HubHandshake, SubmissionSealedForAnotherCodeIsDroppedWithoutReply) {
    PhoneConnection& phone = connectPhone();
    const QString code = listener->pairingCode();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(code));
    expectMessage(phone, HubMessageKind::pairRequired);
    const QString other = otherCode(code);
    phone.setKey(HubCrypto::derivePairingKey(other));
    phone.send(pairSubmit(other, phoneID, phoneName));
    EXPECT_EQ(phone.receive(300ms).status, Status::timedOut);
    EXPECT_TRUE(tokens.items.isEmpty());
}

TEST_F(HubHandshake, CodeChangedBeforeSubmissionIsAMismatchUnderTheOldKey) {
    PhoneConnection& phone = connectPhone();
    const QString code = listener->pairingCode();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(code));
    expectMessage(phone, HubMessageKind::pairRequired);
    while (listener->pairingCode() == code) {
        listener->regeneratePairingCode();
    }
    phone.send(pairSubmit(code, phoneID, phoneName));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("ペアリングコードが一致しません"));

    // A new hello, sealed with the current key, sets the new code's key.
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
}

TEST_F(HubHandshake, PairingAgainReplacesTheTokenAndTheOldOneStopsWorking) {
    const QByteArray first = pair(connectPhone(), phoneID, phoneName);
    // A known phone that wants to pair again: a wrong answer gets "pairRequired" under the
    // session key, and the code goes in under that key.
    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, QStringLiteral("renamed")));
    phone.setKey(HubCrypto::deriveSessionKey(first));
    expectMessage(phone, HubMessageKind::challenge);
    phone.send(auth(QByteArray(32, '\0')));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(pairSubmit(listener->pairingCode(), phoneID, QStringLiteral("renamed")));
    const QByteArray second =
        expectMessage(phone, HubMessageKind::paired).token.value_or(QByteArray());
    EXPECT_EQ(second.size(), 32);
    EXPECT_NE(first, second);
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{QStringLiteral("renamed")});

    PhoneConnection& later = connectPhone();
    later.send(hello(phoneID, phoneName));
    const auto payload = later.receivePayload(5s);
    ASSERT_TRUE(payload);
    EXPECT_FALSE(PhoneConnection::open(*payload, HubCrypto::deriveSessionKey(first)));
    const auto challenge = PhoneConnection::open(*payload, HubCrypto::deriveSessionKey(second));
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->kind, HubMessageKind::challenge);
}

TEST_F(HubHandshake, StoredTokenThatIsNotBase64MakesThePhonePairAgain) {
    ASSERT_TRUE(paired->writeTokens({{phoneID, QStringLiteral("not base64!")}}));
    PhoneConnection& phone = connectPhone();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
}

TEST_F(HubHandshake, AFurtherHelloReplacesTheKeyAndKeepsAuthorization) {
    const QByteArray token = pair(connectPhone(), phoneID, phoneName);
    PhoneConnection& phone = *phones.front();
    phone.send(hello(phoneID, phoneName));
    phone.setKey(HubCrypto::deriveSessionKey(token));
    expectMessage(phone, HubMessageKind::challenge);
    EXPECT_TRUE(listener->hasAuthorizedClient());
    phone.send(HubMessage::make(HubMessageKind::ping));
    expectMessage(phone, HubMessageKind::pong);
}

TEST_F(HubHandshake, ForgettingAllPairingsEndsEveryConnection) {
    const QByteArray tokenA = pair(connectPhone(), QStringLiteral("A"), QStringLiteral("Aya"));
    pair(connectPhone(), QStringLiteral("B"), QStringLiteral("Ben"));
    ASSERT_EQ(listener->connectedDeviceNames(),
              (QStringList{QStringLiteral("Aya"), QStringLiteral("Ben")}));
    const QString code = listener->pairingCode();

    listener->forgetAllPairings();
    EXPECT_TRUE(phones[0]->waitForClosed(5s));
    EXPECT_TRUE(phones[1]->waitForClosed(5s));
    EXPECT_TRUE(listener->pairedDeviceNames().isEmpty());
    EXPECT_TRUE(listener->connectedDeviceNames().isEmpty());
    EXPECT_FALSE(listener->hasAuthorizedClient());
    EXPECT_NE(listener->pairingCode(), code);

    PhoneConnection& again = connectPhone();
    again.send(hello(QStringLiteral("A"), QStringLiteral("Aya")));
    const auto payload = again.receivePayload(5s);
    ASSERT_TRUE(payload);
    EXPECT_FALSE(PhoneConnection::open(*payload, HubCrypto::deriveSessionKey(tokenA)));
    EXPECT_EQ(
        PhoneConnection::open(*payload, HubCrypto::derivePairingKey(listener->pairingCode()))->kind,
        HubMessageKind::pairRequired);
}

TEST_F(HubHandshake, TwoPhonesWithTheSameNameAreListedTwice) {
    pair(connectPhone(), QStringLiteral("A"), QStringLiteral("iPhone"));
    pair(connectPhone(), QStringLiteral("B"), QStringLiteral("iPhone"));
    EXPECT_EQ(listener->connectedDeviceNames(),
              (QStringList{QStringLiteral("iPhone"), QStringLiteral("iPhone")}));
}

TEST_F(HubHandshake, NamesAreSortedByCodePoint) {
    // U+1F600 comes after U+FF21 by code point, though its UTF-16 form sorts first.
    pair(connectPhone(), QStringLiteral("A"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    pair(connectPhone(), QStringLiteral("B"), QString::fromUtf8("\xEF\xBC\xA1"));
    pair(connectPhone(), QStringLiteral("C"), QStringLiteral("a"));
    const QStringList expected{QStringLiteral("a"), QString::fromUtf8("\xEF\xBC\xA1"),
                               QString::fromUtf8("\xF0\x9F\x98\x80")};
    EXPECT_EQ(listener->connectedDeviceNames(), expected);
    EXPECT_EQ(listener->pairedDeviceNames(), expected);
}

TEST_F(HubHandshake, ClosedConnectionLeavesTheConnectedList) {
    pair(connectPhone(), phoneID, phoneName);
    phones.front()->close();
    EXPECT_TRUE(waitUntil([&] { return !listener->hasAuthorizedClient(); }));
    EXPECT_TRUE(listener->connectedDeviceNames().isEmpty());
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{phoneName});
}

// A credential store that does not answer must never cost the phones already paired.
TEST_F(HubHandshake, UnreadableTokenStoreRefusesPairingAndKeepsTheTable) {
    const QByteArray token = pair(connectPhone(), phoneID, phoneName);
    const auto before = tokens.items;
    tokens.failReads = true;

    PhoneConnection& phone = connectPhone();
    phone.send(hello(QStringLiteral("other"), QStringLiteral("other")));
    phone.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(
        pairSubmit(listener->pairingCode(), QStringLiteral("other"), QStringLiteral("other")));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("ペアリング情報を保存できませんでした"));
    EXPECT_EQ(tokens.items, before);

    tokens.failReads = false;
    connectKnownPhone(phoneID, token);
}

TEST_F(HubHandshake, FailedTokenWriteKeepsThePreviousTableAndDoesNotAuthorize) {
    const QByteArray token = pair(connectPhone(), phoneID, phoneName);
    const auto before = tokens.items;
    tokens.failWrites = true;
    const QString code = listener->pairingCode();

    PhoneConnection& phone = connectPhone();
    phone.send(hello(QStringLiteral("other"), QStringLiteral("other")));
    phone.setKey(HubCrypto::derivePairingKey(code));
    expectMessage(phone, HubMessageKind::pairRequired);
    phone.send(pairSubmit(code, QStringLiteral("other"), QStringLiteral("other")));
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("ペアリング情報を保存できませんでした"));
    EXPECT_EQ(tokens.items, before);
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{phoneName});
    EXPECT_EQ(listener->connectedDeviceNames(), QStringList{phoneName});

    tokens.failWrites = false;
    connectKnownPhone(phoneID, token);
}

}  // namespace
}  // namespace kova
