#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "hub/PairedDevices.h"
#include "support/MemoryCredentialStore.h"

namespace kova {
namespace {

class PairedDevicesTest : public ::testing::Test {
  protected:
    QTemporaryDir directory;
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    MemoryCredentialStore store;
    const QString tokensKey = QString::fromLatin1(PairedDevices::tokensKey);
    const QString namesKey = QString::fromLatin1(PairedDevices::namesKey);
};

TEST_F(PairedDevicesTest, TablesRoundTrip) {
    PairedDevices devices(store, settings);
    ASSERT_TRUE(devices.writeTokens({{QStringLiteral("A"), QStringLiteral("dG9rZW4=")}}));
    ASSERT_TRUE(devices.writeNames({{QStringLiteral("A"), QStringLiteral("Aya")}}));
    EXPECT_EQ(devices.readTokens(),
              (PairedDevices::Table{{QStringLiteral("A"), QStringLiteral("dG9rZW4=")}}));
    EXPECT_EQ(store.items.value(tokensKey), QByteArray(R"({"A":"dG9rZW4="})"));
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    EXPECT_EQ(PairedDevices(store, reread).readNames().value(QStringLiteral("A")),
              QStringLiteral("Aya"));
}

TEST_F(PairedDevicesTest, NothingStoredReadsEmptyAndAFailedStoreReadsAsNothing) {
    PairedDevices devices(store, settings);
    EXPECT_EQ(devices.readTokens(), PairedDevices::Table{});
    EXPECT_TRUE(devices.readNames().isEmpty());
    store.failReads = true;
    EXPECT_FALSE(devices.readTokens());
}

TEST_F(PairedDevicesTest, ValuesThatAreNotMapsOfTextReadAsEmpty) {
    PairedDevices devices(store, settings);
    for (const QByteArray& stored :
         {QByteArray("[1,2]"), QByteArray(R"({"A":5})"), QByteArray("{")}) {
        store.items.insert(tokensKey, stored);
        EXPECT_EQ(devices.readTokens(), PairedDevices::Table{}) << stored.toStdString();
    }
    settings.setValue(namesKey, QVariantMap{{QStringLiteral("A"), 3}});
    EXPECT_TRUE(devices.readNames().isEmpty());
    settings.setValue(namesKey, QStringLiteral("Aya"));
    EXPECT_TRUE(devices.readNames().isEmpty());
}

TEST_F(PairedDevicesTest, TableLeftInTheDefaultsMovesToTheCredentialStoreOnce) {
    settings.setValue(tokensKey, QVariantMap{{QStringLiteral("A"), QStringLiteral("dG9rZW4=")}});
    PairedDevices devices(store, settings);
    devices.migrate();
    EXPECT_EQ(devices.readTokens()->value(QStringLiteral("A")), QStringLiteral("dG9rZW4="));
    EXPECT_FALSE(settings.contains(tokensKey));
}

TEST_F(PairedDevicesTest, MigrationKeepsTheOldCopyWhenTheStoreCannotWrite) {
    settings.setValue(tokensKey, QVariantMap{{QStringLiteral("A"), QStringLiteral("dG9rZW4=")}});
    store.failWrites = true;
    PairedDevices(store, settings).migrate();
    EXPECT_TRUE(settings.contains(tokensKey));
}

TEST_F(PairedDevicesTest, MigrationLeavesAnExistingTableAlone) {
    store.items.insert(tokensKey, R"({"B":"Yg=="})");
    settings.setValue(tokensKey, QVariantMap{{QStringLiteral("A"), QStringLiteral("dG9rZW4=")}});
    PairedDevices devices(store, settings);
    devices.migrate();
    EXPECT_EQ(devices.readTokens(),
              (PairedDevices::Table{{QStringLiteral("B"), QStringLiteral("Yg==")}}));
}

TEST_F(PairedDevicesTest, TableLeftInThePreviousStoreMovesOver) {
    MemoryCredentialStore previous;
    previous.items.insert(tokensKey, R"({"A":"dG9rZW4="})");
    PairedDevices devices(store, settings, &previous);
    devices.migrate();
    EXPECT_EQ(devices.readTokens()->value(QStringLiteral("A")), QStringLiteral("dG9rZW4="));
    EXPECT_TRUE(previous.items.isEmpty());
}

}  // namespace
}  // namespace kova
