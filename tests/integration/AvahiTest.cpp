// Advertising and browsing against a real avahi-daemon (tests/integration/with-avahi.sh).
#include <algorithm>
#include <signal.h>
#include <vector>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/AvahiServiceAdvertiser.h"
#include "platform/linux/AvahiServiceBrowser.h"

namespace kova {
namespace {

using State = ServiceAdvertiser::State;

const QString serviceType = QStringLiteral("_kovahub._tcp");
constexpr int waitMs = 20'000;  // a bound for hangs, not a speed requirement

QString randomServiceName() {
    return QStringLiteral("KOVA Test %1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool settled(const ServiceAdvertiser& advertiser) {
    return advertiser.state() == State::advertised || advertiser.state() == State::failed;
}

// Everything one browse reports until the daemon says it has shown all it knows.
struct BrowseResult {
    std::vector<DiscoveredService> found;
    QString failure;
    bool complete = false;

    std::vector<DiscoveredService> named(const QString& name) const {
        std::vector<DiscoveredService> matching;
        std::copy_if(found.begin(), found.end(), std::back_inserter(matching),
                     [&](const DiscoveredService& service) { return service.name == name; });
        return matching;
    }
};

BrowseResult browseAll() {
    AvahiServiceBrowser browser;
    BrowseResult result;
    QObject::connect(&browser, &ServiceBrowser::found,
                     [&](const DiscoveredService& service) { result.found.push_back(service); });
    QObject::connect(&browser, &ServiceBrowser::allForNow, [&] { result.complete = true; });
    QObject::connect(&browser, &ServiceBrowser::failed,
                     [&](const QString& problem) { result.failure = problem; });
    browser.browse(serviceType);
    static_cast<void>(
        QTest::qWaitFor([&] { return result.complete || !result.failure.isEmpty(); }, waitMs));
    return result;
}

class Avahi : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_AVAHI", "an avahi-daemon (with-avahi.sh)");
    }
};

TEST_F(Avahi, AdvertisedServiceIsFoundOnceAtALoopbackAddressThatAnswers) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString name = randomServiceName();
    AvahiServiceAdvertiser advertiser;
    std::vector<State> states;
    QObject::connect(&advertiser, &ServiceAdvertiser::stateChanged, [&] {
        if (states.empty() || states.back() != advertiser.state()) {
            states.push_back(advertiser.state());
        }
    });

    advertiser.advertise(name, serviceType, server.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(advertiser); }, waitMs));
    ASSERT_EQ(advertiser.state(), State::advertised) << advertiser.problem().toStdString();
    EXPECT_EQ(states, (std::vector<State>{State::registering, State::advertised}));
    EXPECT_EQ(advertiser.advertisedName(), name);
    EXPECT_TRUE(advertiser.problem().isEmpty());

    const BrowseResult result = browseAll();
    ASSERT_TRUE(result.complete) << result.failure.toStdString();
    const auto ours = result.named(name);
    ASSERT_EQ(ours.size(), 1u);  // once, though the daemon answers on IPv4 for each query
    EXPECT_EQ(ours[0].port, server.serverPort());
    EXPECT_TRUE(QHostAddress(ours[0].address).isLoopback()) << ours[0].address.toStdString();
    EXPECT_FALSE(ours[0].host.isEmpty());

    QTcpSocket phone;
    phone.connectToHost(ours[0].address, ours[0].port);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, waitMs));
}

TEST_F(Avahi, SecondAdvertiserOfTheSameNameTakesAnAlternative) {
    const QString name = randomServiceName();
    AvahiServiceAdvertiser first;
    first.advertise(name, serviceType, 4101);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(first); }, waitMs));
    ASSERT_EQ(first.state(), State::advertised) << first.problem().toStdString();

    AvahiServiceAdvertiser second;
    second.advertise(name, serviceType, 4102);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(second); }, waitMs));
    ASSERT_EQ(second.state(), State::advertised) << second.problem().toStdString();
    EXPECT_EQ(second.advertisedName(), name + QStringLiteral(" #2"));
    EXPECT_EQ(first.advertisedName(), name);

    const BrowseResult result = browseAll();
    ASSERT_TRUE(result.complete) << result.failure.toStdString();
    ASSERT_EQ(result.named(name).size(), 1u);
    ASSERT_EQ(result.named(second.advertisedName()).size(), 1u);
    EXPECT_EQ(result.named(name)[0].port, 4101);
    EXPECT_EQ(result.named(second.advertisedName())[0].port, 4102);
}

TEST_F(Avahi, BrowsingATypeNobodyOffersEndsWithAllForNow) {
    AvahiServiceBrowser browser;
    bool complete = false;
    int found = 0;
    QObject::connect(&browser, &ServiceBrowser::allForNow, [&] { complete = true; });
    QObject::connect(&browser, &ServiceBrowser::found, [&] { ++found; });
    browser.browse(QStringLiteral("_kovahub-nobody._tcp"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return complete; }, waitMs));
    EXPECT_EQ(found, 0);
}

// Last in this file: it stops the fixture's daemon and starts a new one.
TEST_F(Avahi, AdvertiserComesBackWhenTheDaemonRestarts) {
    const QString pidFile = QStringLiteral("/run/avahi-daemon/pid");
    const QString name = randomServiceName();
    AvahiServiceAdvertiser advertiser;
    advertiser.advertise(name, serviceType, 4103);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(advertiser); }, waitMs));
    ASSERT_EQ(advertiser.state(), State::advertised) << advertiser.problem().toStdString();

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t daemon = file.readAll().trimmed().toInt();
    file.close();
    ASSERT_GT(daemon, 0);
    ASSERT_EQ(::kill(daemon, SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return advertiser.state() == State::registering; }, waitMs));
    EXPECT_TRUE(advertiser.problem().contains(QStringLiteral("not running")))
        << advertiser.problem().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(pidFile); }, waitMs));

    const int started =
        QProcess::execute(QStringLiteral("avahi-daemon"),
                          {QStringLiteral("-f"), qEnvironmentVariable("KOVA_AVAHI_CONF"),
                           QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                           QStringLiteral("--no-rlimits"), QStringLiteral("-D")});
    ASSERT_EQ(started, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(advertiser); }, waitMs));
    EXPECT_EQ(advertiser.state(), State::advertised) << advertiser.problem().toStdString();
    EXPECT_EQ(advertiser.advertisedName(), name);
    EXPECT_EQ(browseAll().named(name).size(), 1u);
}

}  // namespace
}  // namespace kova
