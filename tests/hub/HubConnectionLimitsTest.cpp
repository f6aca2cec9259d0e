// How many strangers the listener keeps, which one it closes to make room, and how long it
// waits for a "hello" and then for authentication. 127.0.0.x stand for other hosts.
#include <memory>
#include <vector>

#include "HubFixture.h"
#include "Stranger.h"

namespace kova {
namespace {

enum class Stage { silent, saidHello, authorized, awaitingConsent };

struct Arrival {
    int host;  // 127.0.0.host
    Stage stage;
};

std::vector<Arrival> arrivals(int host, int count, Stage stage) {
    return std::vector<Arrival>(static_cast<size_t>(count), Arrival{host, stage});
}

std::vector<Arrival> operator+(std::vector<Arrival> first, const std::vector<Arrival>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Eight connections past "hello" from each of 127.0.0.first to .last.
std::vector<Arrival> eightEach(int first, int last) {
    std::vector<Arrival> all;
    for (int host = first; host <= last; ++host) {
        all = all + arrivals(host, 8, Stage::saidHello);
    }
    return all;
}

// The listener's 64.
std::vector<Arrival> fullHouse() {
    return eightEach(2, 9);
}

std::vector<Arrival> withStage(std::vector<Arrival> all, size_t index, Stage stage) {
    all.at(index).stage = stage;
    return all;
}

struct EvictionCase {
    const char* name;
    std::vector<Arrival> before;
    int newcomer;                  // its host
    std::optional<size_t> closed;  // which of `before` the newcomer closes
};

const EvictionCase evictionCases[] = {
    {"NinthFromOneAddressClosesItsOldestSilentOne",
     arrivals(2, 1, Stage::saidHello) + arrivals(2, 2, Stage::silent) +
         arrivals(2, 5, Stage::saidHello),
     2, 1},
    {"NinthFromOneAddressClosesItsOldestWhenAllSaidHello", arrivals(2, 8, Stage::saidHello), 2, 0},
    {"NinthFromOneAddressLeavesOtherAddressesAlone",
     arrivals(3, 1, Stage::silent) + arrivals(2, 8, Stage::saidHello), 2, 1},
    {"EighthFromOneAddressClosesNothing", arrivals(2, 7, Stage::silent), 2, std::nullopt},
    {"SixtyFifthFromANewAddressClosesTheOldestSilentOneAnywhere",
     withStage(fullHouse(), 20, Stage::silent), 10, 20},
    {"SixtyFifthFromANewAddressClosesTheOldestWhenAllSaidHello", fullHouse(), 10, 0},
    {"SixtyFifthFromAKnownAddressClosesThatAddressFirst",
     arrivals(2, 7, Stage::silent) + eightEach(3, 9) + arrivals(10, 1, Stage::saidHello), 10, 63},
    {"AuthorizedPhonesAreNeverClosed",
     arrivals(2, 8, Stage::authorized) + arrivals(2, 8, Stage::saidHello), 2, 8},
    {"AuthorizedPhonesDoNotCount",
     arrivals(2, 8, Stage::authorized) + arrivals(2, 7, Stage::silent), 2, std::nullopt},
    {"ThePairingThatAwaitsConsentIsSpared",
     arrivals(2, 1, Stage::awaitingConsent) + arrivals(2, 7, Stage::silent), 2, 1},
};

void PrintTo(const EvictionCase& c, std::ostream* out) {
    *out << c.name;
}

class HubConnectionLimits : public HubFixture, public ::testing::WithParamInterface<EvictionCase> {
  protected:
    Stranger& connectFrom(int host) {
        strangers.push_back(std::make_unique<Stranger>(
            QHostAddress(QStringLiteral("127.0.0.%1").arg(host)), listener->port()));
        Stranger& stranger = *strangers.back();
        EXPECT_TRUE(stranger.waitForConnected());
        return stranger;
    }

    // Brings a new connection to `stage` and waits for the listener's answer, so that the
    // connections arrive in the order given.
    void arrive(const Arrival& arrival, int index) {
        Stranger& stranger = connectFrom(arrival.host);
        const QString deviceID = QStringLiteral("device-%1").arg(index);
        if (arrival.stage == Stage::silent) {
            ASSERT_TRUE(stranger.isServed());
            return;
        }
        stranger.send(hello(deviceID, deviceID));
        stranger.key = HubCrypto::derivePairingKey(listener->pairingCode());
        const auto reply = stranger.receive();
        ASSERT_TRUE(reply && reply->kind == HubMessageKind::pairRequired);
        if (arrival.stage == Stage::saidHello) {
            return;
        }
        user = arrival.stage == Stage::authorized ? User::allows : User::away;
        stranger.send(pairSubmit(listener->pairingCode(), deviceID, deviceID));
        if (arrival.stage == Stage::authorized) {
            const auto paired = stranger.receive();
            ASSERT_TRUE(paired && paired->kind == HubMessageKind::paired);
        } else {
            ASSERT_TRUE(waitUntil([&] { return listener->hasPendingPairing(); }));
        }
    }

    std::vector<std::unique_ptr<Stranger>> strangers;
};

TEST_P(HubConnectionLimits, NewcomerClosesTheRightStranger) {
    const EvictionCase& c = GetParam();
    for (size_t i = 0; i < c.before.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(arrive(c.before[i], static_cast<int>(i)));
    }
    Stranger& newcomer = connectFrom(c.newcomer);
    ASSERT_TRUE(newcomer.isServed());

    if (c.closed) {
        EXPECT_TRUE(strangers.at(*c.closed)->waitForClosed()) << "connection " << *c.closed;
    }
    for (size_t i = 0; i < c.before.size(); ++i) {
        if (i != c.closed) {
            EXPECT_TRUE(strangers[i]->isServed()) << "connection " << i << " was closed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HubConnectionLimits, ::testing::ValuesIn(evictionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HubConnectionLimitsDefaults, AreTheListenersConstants) {
    EXPECT_EQ(HubListener::maxUnauthenticatedConnections, 64);
    EXPECT_EQ(HubListener::maxUnauthenticatedPerAddress, 8);
    const HubServices services;
    EXPECT_EQ(services.helloTimeout, std::chrono::seconds(10));
    EXPECT_EQ(services.authenticationTimeout, std::chrono::minutes(5));
}

// Short durations; each wait below has seconds of room, so a slow machine only takes longer.
class HubStrangerTimeouts : public HubConnectionLimits {
  protected:
    void configure(HubServices& services) override {
        services.helloTimeout = 300ms;
        services.authenticationTimeout = 2s;
    }
};

TEST_F(HubStrangerTimeouts, SilenceEndsAfterTheHelloTimeoutAndAStrangerAfterTheAuthTimeout) {
    ASSERT_NO_FATAL_FAILURE(arrive({2, Stage::authorized}, 0));
    ASSERT_NO_FATAL_FAILURE(arrive({2, Stage::saidHello}, 1));
    Stranger& silent = connectFrom(2);

    EXPECT_TRUE(silent.waitForClosed());
    // Its "hello" came before the silent one connected: only the longer clock runs for it.
    EXPECT_TRUE(strangers[1]->isServed());
    EXPECT_TRUE(strangers[1]->waitForClosed(10s));
    EXPECT_TRUE(strangers[0]->isServed());
}

TEST_F(HubStrangerTimeouts, APingDoesNotCountAsHello) {
    Stranger& stranger = connectFrom(2);
    ASSERT_TRUE(stranger.isServed());
    EXPECT_TRUE(stranger.waitForClosed());
}

}  // namespace
}  // namespace kova
