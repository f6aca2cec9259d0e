#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "protocol/CryptoPrimitives.h"
#include "protocol/HubAuth.h"

namespace kova {
namespace {

std::string hexOf(QByteArrayView bytes) {
    return bytes.toByteArray().toHex().toStdString();
}

// The worked example of the protocol document: token 00..1f, nonce a0..af.
const QByteArray token =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray nonce = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
const QByteArray answer =
    QByteArray::fromHex("b1489727b2602a0e047cb237580a4c795aaf9023c5bc6b0b865c7fa17e0a2367");

TEST(HubAuth, NoncesAndTokensHaveTheirSizes) {
    EXPECT_EQ(HubAuth::makeNonce().size(), HubAuth::nonceSize);
    EXPECT_EQ(HubAuth::makeToken().size(), HubAuth::tokenSize);
    EXPECT_EQ(HubAuth::nonceSize, 16);
    EXPECT_EQ(HubAuth::tokenSize, 32);
    EXPECT_EQ(HubAuth::hmacSize, 32);
}

TEST(HubAuth, EachNonceAndTokenIsFresh) {
    EXPECT_NE(hexOf(HubAuth::makeNonce()), hexOf(HubAuth::makeNonce()));
    EXPECT_NE(hexOf(HubAuth::makeToken()), hexOf(HubAuth::makeToken()));
}

TEST(HubAuth, HmacIsHmacSha256KeyedWithTheToken) {
    EXPECT_EQ(hexOf(HubAuth::hmac(token, nonce)), hexOf(answer));
    const QByteArray otherToken = HubAuth::makeToken();
    const QByteArray otherNonce = HubAuth::makeNonce();
    EXPECT_EQ(hexOf(HubAuth::hmac(otherToken, otherNonce)),
              hexOf(crypto::hmacSha256(otherToken, otherNonce)));
}

struct AnswerRow {
    const char* name;
    QByteArray answer;
    bool accepted;
};

void PrintTo(const AnswerRow& row, std::ostream* out) {
    *out << row.name;
}

const AnswerRow answerRows[] = {
    {"Correct", answer, true},
    {"OneByteShort", answer.first(31), false},
    {"OneByteLong", answer + QByteArray(1, '\0'), false},
    {"Empty", QByteArray(), false},
    {"AllZero", QByteArray(32, '\0'), false},
    {"HexText", answer.toHex(), false},
};

class HubAuthVerify : public testing::TestWithParam<AnswerRow> {};

TEST_P(HubAuthVerify, AcceptsOnlyTheExactAnswer) {
    EXPECT_EQ(HubAuth::verify(GetParam().answer, token, nonce), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Answers, HubAuthVerify, testing::ValuesIn(answerRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HubAuth, VerifyRejectsEverySingleFlippedBit) {
    for (qsizetype i = 0; i < answer.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray altered = answer;
            altered[i] = static_cast<char>(altered[i] ^ (1 << bit));
            EXPECT_FALSE(HubAuth::verify(altered, token, nonce)) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(HubAuth, VerifyRejectsAnAnswerForAnotherTokenOrNonce) {
    const QByteArray otherToken = HubAuth::makeToken();
    const QByteArray otherNonce = HubAuth::makeNonce();
    EXPECT_FALSE(HubAuth::verify(answer, otherToken, nonce));
    EXPECT_FALSE(HubAuth::verify(answer, token, otherNonce));
    EXPECT_TRUE(HubAuth::verify(HubAuth::hmac(otherToken, otherNonce), otherToken, otherNonce));
}

}  // namespace
}  // namespace kova
