// What the platform services do when neither a Secret Service nor avahi-daemon can be reached:
// the CTest entry integration.no-secret-service points both D-Bus addresses at sockets that
// do not exist.
#include <chrono>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/AvahiServiceAdvertiser.h"
#include "platform/linux/AvahiServiceBrowser.h"
#include "platform/linux/CredentialStoreChooser.h"
#include "platform/linux/KeychainCredentialStore.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using Status = CredentialStore::ReadStatus;

class NoDaemon : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_NO_DAEMON", "D-Bus addresses that lead nowhere");
    }
};

TEST_F(NoDaemon, ChooserFallsBackToTheFile) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString fallback = directory.filePath(QStringLiteral("KOVAHubCompanion"));

    // Returns within its time limit; with nothing listening it knows at once.
    const ChosenCredentialStore chosen = openCredentialStore(fallback, 3s);
    EXPECT_TRUE(chosen.usingFallback);
    EXPECT_FALSE(chosen.reason.isEmpty());
    EXPECT_FALSE(chosen.fallbackFile);
    ASSERT_TRUE(chosen.store);
    EXPECT_EQ(chosen.store->description(),
              QStringLiteral("file %1/credentials.json (mode 0600)").arg(fallback));

    ASSERT_TRUE(chosen.store->write(QStringLiteral("hub.pairedTokens"), QByteArray("{}")));
    EXPECT_EQ(chosen.store->read(QStringLiteral("hub.pairedTokens")).value, QByteArray("{}"));
}

TEST_F(NoDaemon, KeychainCallsFailAndSayWhy) {
    KeychainCredentialStore store(QStringLiteral("KOVAHubCompanion.test"), 3s);
    EXPECT_EQ(store.read(QStringLiteral("hub.probe")).status, Status::failed);
    EXPECT_FALSE(store.write(QStringLiteral("hub.probe"), QByteArray("x")));
    EXPECT_FALSE(store.remove(QStringLiteral("hub.probe")));
    EXPECT_TRUE(store.lastProblem().startsWith(QStringLiteral("the Secret Service failed: ")))
        << store.lastProblem().toStdString();
}

TEST_F(NoDaemon, AdvertiserKeepsWaitingForTheDaemon) {
    AvahiServiceAdvertiser advertiser;
    advertiser.advertise(QStringLiteral("KOVA Test no daemon"), QStringLiteral("_kovahub._tcp"),
                         4104);
    EXPECT_EQ(advertiser.state(), ServiceAdvertiser::State::registering);
    EXPECT_TRUE(advertiser.problem().contains(QStringLiteral("avahi-daemon is not running")))
        << advertiser.problem().toStdString();
}

TEST_F(NoDaemon, BrowserFailsAfterBrowseReturns) {
    AvahiServiceBrowser browser;
    QSignalSpy failed(&browser, &ServiceBrowser::failed);
    browser.browse(QStringLiteral("_kovahub._tcp"));
    EXPECT_EQ(failed.count(), 0);
    ASSERT_TRUE(failed.wait(10'000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("avahi-daemon is not running"));
}

}  // namespace
}  // namespace kova
