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

// The credential store's table, and an old one in the previous store (the 0600 file of a
// session without a Secret Service): what the store holds after migrate(), and whether the old
// copy is gone. Tokens are short stand-ins.
enum class Store { nothing, emptyTable, otherPhones, samePhoneOlderToken, failing, dropsWrites };

struct MergeCase {
    const char* name;
    Store store;
    std::optional<QByteArray> previous;     // the previous store's item; none: no item
    bool previousFails;                     // the previous store cannot be read
    std::optional<QByteArray> mergedTable;  // what the store holds after; none: as before
    bool previousRemoved;
};

const MergeCase mergeCases[] = {
    {"IntoAStoreWithNoItem", Store::nothing, R"({"A":"YQ=="})", false, R"({"A":"YQ=="})", true},
    {"IntoAStoreLeftEmptyByForgetting", Store::emptyTable, R"({"A":"YQ=="})", false,
     R"({"A":"YQ=="})", true},
    {"IntoAStoreWithOtherPhones", Store::otherPhones, R"({"A":"YQ=="})", false,
     R"({"A":"YQ==","B":"Yg=="})", true},
    {"PreviousTokenWinsForAPhoneInBoth", Store::samePhoneOlderToken, R"({"A":"YQ=="})", false,
     R"({"A":"YQ==","B":"Yg=="})", true},
    {"NothingMovesWhenTheStoreCannotBeRead", Store::failing, R"({"A":"YQ=="})", false, std::nullopt,
     false},
    {"PreviousCopyStaysWhileTheStoreDoesNotHoldIt", Store::dropsWrites, R"({"A":"YQ=="})", false,
     std::nullopt, false},
    {"UnreadablePreviousStoreIsLeftAlone", Store::otherPhones, std::nullopt, true, std::nullopt,
     false},
    {"NoPreviousTableChangesNothing", Store::emptyTable, std::nullopt, false, std::nullopt, false},
};

void PrintTo(const MergeCase& c, std::ostream* out) {
    *out << c.name;
}

class PairedDevicesMerge : public PairedDevicesTest,
                           public ::testing::WithParamInterface<MergeCase> {};

TEST_P(PairedDevicesMerge, EveryPhoneEndsUpInTheStore) {
    const MergeCase& c = GetParam();
    switch (c.store) {
        case Store::nothing:
            break;
        case Store::emptyTable:
            store.items.insert(tokensKey, "{}");
            break;
        case Store::otherPhones:
        case Store::failing:
        case Store::dropsWrites:
            store.items.insert(tokensKey, R"({"B":"Yg=="})");
            break;
        case Store::samePhoneOlderToken:
            store.items.insert(tokensKey, R"({"A":"b2xk","B":"Yg=="})");
            break;
    }
    store.failReads = c.store == Store::failing;
    store.silentWrites = c.store == Store::dropsWrites;
    MemoryCredentialStore previous;
    if (c.previous) {
        previous.items.insert(tokensKey, *c.previous);
    }
    previous.failReads = c.previousFails;
    const auto storedBefore = store.items;
    const auto previousBefore = previous.items;

    PairedDevices(store, settings, &previous).migrate();

    EXPECT_EQ(store.items.value(tokensKey), c.mergedTable.value_or(storedBefore.value(tokensKey)));
    EXPECT_EQ(store.items.contains(tokensKey), c.mergedTable || storedBefore.contains(tokensKey));
    EXPECT_EQ(previous.items, c.previousRemoved ? decltype(previous.items){} : previousBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairedDevicesMerge, ::testing::ValuesIn(mergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An installation older than the credential store kept the table in the user defaults; the
// store's token is the newer one for a phone in both.
TEST_F(PairedDevicesTest, TableLeftInTheDefaultsIsMergedAndTheStoreWinsForAPhoneInBoth) {
    store.items.insert(tokensKey, R"({"B":"Yg=="})");
    settings.setValue(tokensKey, QVariantMap{{QStringLiteral("A"), QStringLiteral("YQ==")},
                                             {QStringLiteral("B"), QStringLiteral("b2xk")}});
    PairedDevices devices(store, settings);
    devices.migrate();
    EXPECT_EQ(devices.readTokens(),
              (PairedDevices::Table{{QStringLiteral("A"), QStringLiteral("YQ==")},
                                    {QStringLiteral("B"), QStringLiteral("Yg==")}}));
    EXPECT_FALSE(settings.contains(tokensKey));
}

TEST_F(PairedDevicesTest, TableLeftInThePreviousStoreMovesOver) {
    MemoryCredentialStore previous;
    previous.items.insert(tokensKey, R"({"A":"dG9rZW4="})");
    PairedDevices devices(store, settings, &previous);
    devices.migrate();
    EXPECT_EQ(devices.readTokens()->value(QStringLiteral("A")), QStringLiteral("dG9rZW4="));
    EXPECT_TRUE(previous.items.isEmpty());
}

// Forgetting must not come undone at the next start: every copy migrate() would bring back goes.
TEST_F(PairedDevicesTest, ClearingRemovesEveryCopyThatWouldComeBack) {
    MemoryCredentialStore previous;
    previous.items.insert(tokensKey, R"({"A":"YQ=="})");
    store.items.insert(tokensKey, R"({"B":"Yg=="})");
    settings.setValue(tokensKey, QVariantMap{{QStringLiteral("C"), QStringLiteral("Yw==")}});
    PairedDevices devices(store, settings, &previous);

    ASSERT_TRUE(devices.clearTokens()) << devices.tokenStoreProblem().toStdString();
    devices.migrate();
    EXPECT_EQ(devices.readTokens(), PairedDevices::Table{});
    EXPECT_TRUE(previous.items.isEmpty());
    EXPECT_FALSE(settings.contains(tokensKey));
}

TEST_F(PairedDevicesTest, ClearingSaysWhichStoreRefused) {
    MemoryCredentialStore previous;
    previous.items.insert(tokensKey, R"({"A":"YQ=="})");
    previous.failWrites = true;
    PairedDevices devices(store, settings, &previous);
    EXPECT_FALSE(devices.clearTokens());
    EXPECT_EQ(devices.tokenStoreProblem(),
              QStringLiteral("memory: the memory store refused the write"));
}

}  // namespace
}  // namespace kova
