// The keychain store against a real Secret Service: gnome-keyring-daemon in a private D-Bus
// session (tests/integration/with-secret-service.sh).
#include <chrono>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/CredentialStoreChooser.h"
#include "platform/linux/KeychainCredentialStore.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using Status = CredentialStore::ReadStatus;

// Generous: the limit only bounds a hang; the daemon answers in milliseconds.
constexpr auto limit = 20s;
const QString testService = QStringLiteral("KOVAHubCompanion.test");

QString randomKey() {
    return QStringLiteral("hub.test.%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QByteArray allByteValues() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(char(value));
    }
    return bytes;
}

class SecretService : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SECRET_SERVICE",
                             "a Secret Service (with-secret-service.sh)");
    }
};

TEST_F(SecretService, WritesReadsAndRemovesBinaryItems) {
    KeychainCredentialStore store(testService, limit);
    const QString key = randomKey();
    EXPECT_EQ(store.read(key).status, Status::notFound) << store.lastProblem().toStdString();

    ASSERT_TRUE(store.write(key, allByteValues())) << store.lastProblem().toStdString();
    const auto first = store.read(key);
    EXPECT_EQ(first.status, Status::found);
    EXPECT_EQ(first.value, allByteValues());

    ASSERT_TRUE(store.write(key, QByteArray("replaced")));
    KeychainCredentialStore second(testService, limit);  // shares the one keychain thread
    EXPECT_EQ(second.read(key).value, QByteArray("replaced"));
    EXPECT_EQ(KeychainCredentialStore(QStringLiteral("another service"), limit).read(key).status,
              Status::notFound);

    EXPECT_TRUE(store.remove(key)) << store.lastProblem().toStdString();
    EXPECT_EQ(store.read(key).status, Status::notFound);
    EXPECT_TRUE(store.remove(key));  // not there: fine
    EXPECT_TRUE(store.lastProblem().isEmpty());
    EXPECT_EQ(store.description(), QStringLiteral("Secret Service"));
}

// The answers come from the keychain thread's own event loop: the caller only waits, so work
// queued on the caller's event loop (the network handlers, in the companion) does not run.
TEST_F(SecretService, CallsFinishWithoutRunningTheCallersEventLoop) {
    KeychainCredentialStore store(testService, limit);
    const QString key = randomKey();
    bool callerLoopRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { callerLoopRan = true; }, Qt::QueuedConnection);

    ASSERT_TRUE(store.write(key, QByteArray("value")));
    EXPECT_EQ(store.read(key).value, QByteArray("value"));
    EXPECT_TRUE(store.remove(key));
    EXPECT_FALSE(callerLoopRan);

    QCoreApplication::processEvents();
    EXPECT_TRUE(callerLoopRan);
}

TEST_F(SecretService, ChooserTakesTheKeychainWhenItAnswers) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString fallback = directory.filePath(QStringLiteral("KOVAHubCompanion"));

    const ChosenCredentialStore chosen = openCredentialStore(fallback, limit);
    EXPECT_FALSE(chosen.usingFallback) << chosen.reason.toStdString();
    EXPECT_TRUE(chosen.reason.isEmpty());
    ASSERT_TRUE(chosen.store);
    EXPECT_EQ(chosen.store->description(), QStringLiteral("Secret Service"));
    ASSERT_TRUE(chosen.fallbackFile);
    EXPECT_EQ(chosen.fallbackFile->description(),
              QStringLiteral("file %1/credentials.json (mode 0600)").arg(fallback));
    EXPECT_FALSE(QFile::exists(fallback));  // probing writes nothing anywhere
}

}  // namespace
}  // namespace kova
