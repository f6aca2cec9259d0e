// "Forget all pairings" says whether it worked, and the forgotten phones are refused either
// way: a token store that refuses the wipe, cannot show it, or only claims it, is reported
// and changes nothing about who gets in.
#include "HubFixture.h"

namespace kova {
namespace {

enum class StoreMode { works, refusesWrites, dropsWrites, cannotBeRead };

struct ForgetCase {
    const char* name;
    StoreMode mode;
    bool forgotten;
    const char* problem;  // part of the reported problem; nullptr when none
};

const ForgetCase forgetCases[] = {
    {"StoreThatWorks", StoreMode::works, true, nullptr},
    {"StoreThatRefusesTheWrite", StoreMode::refusesWrites, false,
     "memory: the memory store refused the write"},
    {"StoreThatClaimsTheWriteAndKeepsTheTokens", StoreMode::dropsWrites, false,
     "memory reported the table as written, but it still holds 2"},
    {"StoreThatCannotBeReadBack", StoreMode::cannotBeRead, false, "could not be read back"},
};

void PrintTo(const ForgetCase& c, std::ostream* out) {
    *out << c.name;
}

class HubForgetAll : public HubFixture, public ::testing::WithParamInterface<ForgetCase> {
  protected:
    void setMode(StoreMode mode) {
        tokens.failWrites = mode == StoreMode::refusesWrites;
        tokens.silentWrites = mode == StoreMode::dropsWrites;
        tokens.failReads = mode == StoreMode::cannotBeRead;
    }

    // A fresh connection's "hello" as the phone `deviceID` with its old token: whether the
    // reply is a challenge under that token, i.e. whether the token would still authenticate.
    bool tokenStillOpensTheDoor(const QString& deviceID, const QByteArray& token) {
        PhoneConnection& phone = connectPhone();
        phone.send(hello(deviceID, deviceID));
        const auto payload = phone.receivePayload(5s);
        EXPECT_TRUE(payload);
        const auto challenge =
            payload ? PhoneConnection::open(*payload, HubCrypto::deriveSessionKey(token))
                    : std::nullopt;
        if (!challenge) {
            const auto refused = PhoneConnection::open(
                *payload, HubCrypto::derivePairingKey(listener->pairingCode()));
            EXPECT_TRUE(refused && refused->kind == HubMessageKind::pairRequired);
        }
        return challenge.has_value();
    }
};

TEST_P(HubForgetAll, ReportsTheOutcomeAndRefusesTheOldTokensEitherWay) {
    const ForgetCase& c = GetParam();
    const QByteArray tokenA = pair(connectPhone(), QStringLiteral("A"), QStringLiteral("Aya"));
    const QByteArray tokenB = pair(connectPhone(), QStringLiteral("B"), QStringLiteral("Ben"));
    const QStringList names = listener->pairedDeviceNames();
    setMode(c.mode);

    const auto outcome = listener->forgetAllPairings();
    EXPECT_EQ(outcome.forgotten, c.forgotten);
    if (c.problem == nullptr) {
        EXPECT_TRUE(outcome.problem.isEmpty()) << outcome.problem.toStdString();
        EXPECT_TRUE(listener->pairedDeviceNames().isEmpty());
    } else {
        EXPECT_TRUE(
            outcome.problem.startsWith(QStringLiteral("ペアリング情報を消去できませんでした")))
            << outcome.problem.toStdString();
        EXPECT_TRUE(outcome.problem.contains(QString::fromUtf8(c.problem)))
            << outcome.problem.toStdString();
        EXPECT_FALSE(outcome.problem.contains(QString::fromLatin1(tokenA.toBase64())));
        EXPECT_EQ(listener->pairedDeviceNames(), names);
    }
    EXPECT_TRUE(phones[0]->waitForClosed(5s));
    EXPECT_TRUE(phones[1]->waitForClosed(5s));
    EXPECT_FALSE(listener->hasAuthorizedClient());

    EXPECT_FALSE(tokenStillOpensTheDoor(QStringLiteral("A"), tokenA));
    setMode(StoreMode::works);
    EXPECT_FALSE(tokenStillOpensTheDoor(QStringLiteral("B"), tokenB));
}

INSTANTIATE_TEST_SUITE_P(Cases, HubForgetAll, ::testing::ValuesIn(forgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HubForgetAllThatFailed : public HubFixture {};

// Pairing again is the way back, and it clears what the failed wipe left behind.
TEST_F(HubForgetAllThatFailed, AForgottenPhonePairsAgainAndTheOthersLeaveTheTables) {
    pair(connectPhone(), QStringLiteral("A"), QStringLiteral("Aya"));
    pair(connectPhone(), QStringLiteral("B"), QStringLiteral("Ben"));
    tokens.failWrites = true;
    ASSERT_FALSE(listener->forgetAllPairings().forgotten);
    tokens.failWrites = false;

    const QByteArray newTokenA = pair(connectPhone(), QStringLiteral("A"), QStringLiteral("Aya"));
    connectKnownPhone(QStringLiteral("A"), newTokenA);
    EXPECT_EQ(
        paired->readTokens(),
        (PairedDevices::Table{{QStringLiteral("A"), QString::fromLatin1(newTokenA.toBase64())}}));
    EXPECT_EQ(listener->pairedDeviceNames(), QStringList{QStringLiteral("Aya")});

    PhoneConnection& b = connectPhone();
    b.send(hello(QStringLiteral("B"), QStringLiteral("Ben")));
    b.setKey(HubCrypto::derivePairingKey(listener->pairingCode()));
    expectMessage(b, HubMessageKind::pairRequired);
}

}  // namespace
}  // namespace kova
