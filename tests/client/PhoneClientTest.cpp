#include <functional>

#include <gtest/gtest.h>

#include "client/PhoneClient.h"
#include "protocol/HubAuth.h"
#include "support/PhoneTestServer.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using Behaviour = PhoneTestServer::Behaviour;
using Kinds = QList<HubMessageKind>;

constexpr auto patience = 10s;  // the waits end on the reply, long before this
constexpr auto shortWait = 200ms;

// A phone connected to a scripted server.
struct Session {
    PhoneTestServer server;
    PhoneConnection connection;
    PhoneClient client{connection};

    explicit Session(Behaviour behaviour = Behaviour::companion) : server(behaviour) {
        EXPECT_TRUE(connection.connectTo(QStringLiteral("127.0.0.1"), server.port(), patience));
    }
};

PhoneIdentity newPhone() {
    return {QStringLiteral("6F1C2A9E-3B7D-4C11-9E52-0A8D4B7F2C31"), QStringLiteral("Aki"), {}};
}

TEST(PhoneClient, PairsWithTheRightCodeAndKeepsTheToken) {
    Session s;
    PhoneIdentity phone = newPhone();
    const PhoneResult result = s.client.pair(phone, PhoneTestServer::code, patience);
    ASSERT_EQ(result.error, PhoneError::none) << result.detail.toStdString();
    EXPECT_EQ(phone.token.size(), HubAuth::tokenSize);
    EXPECT_EQ(s.server.tokenOf(phone.deviceID), phone.token);
    EXPECT_TRUE(s.client.ping(patience).ok());  // the pairing key stays on the connection
}

TEST(PhoneClient, WrongCodeIsFoundBeforeItIsSubmitted) {
    Session s;
    PhoneIdentity phone = newPhone();
    EXPECT_EQ(s.client.pair(phone, QStringLiteral("654321"), patience).error,
              PhoneError::wrongCode);
    EXPECT_TRUE(phone.token.isEmpty());
    EXPECT_EQ(s.server.received(), Kinds{HubMessageKind::hello});
}

TEST(PhoneClient, RepairsAPhoneTheCompanionStillKnows) {
    Session s;
    PhoneIdentity phone = newPhone();
    phone.token = HubAuth::makeToken();
    const QByteArray oldToken = phone.token;
    s.server.knowPhone(phone.deviceID, oldToken);
    const PhoneResult result = s.client.pair(phone, PhoneTestServer::code, patience);
    ASSERT_EQ(result.error, PhoneError::none) << result.detail.toStdString();
    EXPECT_NE(phone.token, oldToken);
    EXPECT_EQ(s.server.tokenOf(phone.deviceID), phone.token);
    EXPECT_EQ(s.server.received(),
              (Kinds{HubMessageKind::hello, HubMessageKind::auth, HubMessageKind::pairSubmit}));
    EXPECT_TRUE(s.client.ping(patience).ok());  // now under the old session key
}

TEST(PhoneClient, RepairWithAWrongCodeIsRefusedByTheCompanion) {
    Session s;
    PhoneIdentity phone = newPhone();
    phone.token = HubAuth::makeToken();
    s.server.knowPhone(phone.deviceID, phone.token);
    const PhoneResult result = s.client.pair(phone, QStringLiteral("000000"), patience);
    EXPECT_EQ(result.error, PhoneError::wrongCode);
    EXPECT_EQ(result.detail, QStringLiteral("ペアリングコードが一致しません"));
    EXPECT_EQ(s.server.tokenOf(phone.deviceID), phone.token);
}

TEST(PhoneClient, AuthenticatesWithTheStoredTokenThenPings) {
    Session s;
    PhoneIdentity phone = newPhone();
    phone.token = HubAuth::makeToken();
    s.server.knowPhone(phone.deviceID, phone.token);
    const PhoneResult result = s.client.authenticate(phone, patience);
    ASSERT_EQ(result.error, PhoneError::none) << result.detail.toStdString();
    const auto ping = s.client.ping(patience);
    EXPECT_TRUE(ping.ok()) << ping.detail.toStdString();
    EXPECT_GT(ping.roundTrip.count(), 0);
    EXPECT_EQ(s.server.received(),
              (Kinds{HubMessageKind::hello, HubMessageKind::auth, HubMessageKind::ping}));
}

struct NotPairedCase {
    const char* name;
    bool phoneHasToken;
    bool companionHasToken;
    Kinds sent;  // what reaches the companion
};

class AuthenticateNotPaired : public testing::TestWithParam<NotPairedCase> {};

TEST_P(AuthenticateNotPaired, IsReportedWithoutAnAnswer) {
    const NotPairedCase& c = GetParam();
    Session s;
    PhoneIdentity phone = newPhone();
    if (c.phoneHasToken) {
        phone.token = HubAuth::makeToken();
    }
    if (c.companionHasToken) {
        s.server.knowPhone(phone.deviceID, HubAuth::makeToken());
    }
    EXPECT_EQ(s.client.authenticate(phone, patience).error, PhoneError::notPaired);
    // Nothing is waited for beyond the hello reply, so the kinds are final.
    EXPECT_EQ(s.server.received(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    PhoneClient, AuthenticateNotPaired,
    testing::Values(NotPairedCase{"noTokenOnThePhone", false, true, {}},
                    NotPairedCase{"companionForgotThePhone", true, false, {HubMessageKind::hello}},
                    NotPairedCase{
                        "companionHoldsAnotherToken", true, true, {HubMessageKind::hello}}),
    [](const auto& info) { return info.param.name; });

// Each flow, for the failure tables below.
using Flow = std::function<PhoneError(PhoneClient&, PhoneIdentity&, std::chrono::milliseconds)>;
struct FlowCase {
    const char* name;
    Flow run;
};

const FlowCase flows[] = {
    {"pair",
     [](PhoneClient& client, PhoneIdentity& phone, std::chrono::milliseconds timeout) {
         return client.pair(phone, PhoneTestServer::code, timeout).error;
     }},
    {"authenticate",
     [](PhoneClient& client, PhoneIdentity& phone, std::chrono::milliseconds timeout) {
         return client.authenticate(phone, timeout).error;
     }},
    {"ping", [](PhoneClient& client, PhoneIdentity&,
                std::chrono::milliseconds timeout) { return client.ping(timeout).error; }},
};

class FlowFailure : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowFailure, ACompanionThatNeverAnswersTimesOut) {
    Session s(Behaviour::silent);
    PhoneIdentity phone = newPhone();
    phone.token = HubAuth::makeToken();
    EXPECT_EQ(GetParam().run(s.client, phone, shortWait), PhoneError::timedOut);
}

TEST_P(FlowFailure, ACompanionThatClosesIsReported) {
    Session s(Behaviour::closeOnMessage);
    PhoneIdentity phone = newPhone();
    phone.token = HubAuth::makeToken();
    EXPECT_EQ(GetParam().run(s.client, phone, patience), PhoneError::closed);
}

INSTANTIATE_TEST_SUITE_P(PhoneClient, FlowFailure, testing::ValuesIn(flows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kova
