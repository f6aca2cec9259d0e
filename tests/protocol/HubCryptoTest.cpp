#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "protocol/CryptoPrimitives.h"
#include "protocol/HubCrypto.h"
#include "protocol/SymmetricKey.h"

namespace kova {
namespace {

std::string hexOf(QByteArrayView bytes) {
    return bytes.toByteArray().toHex().toStdString();
}

QByteArray sequence(int first, int last) {
    QByteArray bytes;
    for (int value = first; value <= last; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    return bytes;
}

const SymmetricKey testKey(sequence(0x40, 0x5f));

// ---- SymmetricKey ----

TEST(SymmetricKey, HoldsExactly32Bytes) {
    const QByteArray bytes = sequence(0x00, 0x1f);
    EXPECT_EQ(hexOf(SymmetricKey(bytes).bytes()), hexOf(bytes));
    for (const qsizetype size : {0, 16, 31, 33, 64}) {
        EXPECT_THROW(SymmetricKey(QByteArray(size, 'k')), std::invalid_argument) << size;
    }
}

TEST(SymmetricKey, GoingAwayLeavesBytesOthersStillHold) {
    const QByteArray bytes = sequence(0x00, 0x1f);
    const QByteArray held = bytes;  // shares the buffer the key takes
    auto copy = std::make_optional<SymmetricKey>(testKey);
    {
        const SymmetricKey key(bytes);
        const SymmetricKey keyCopy = key;
    }
    copy.reset();
    EXPECT_EQ(hexOf(held), hexOf(sequence(0x00, 0x1f)));
    EXPECT_EQ(hexOf(testKey.bytes()), hexOf(sequence(0x40, 0x5f)));
}

TEST(SymmetricKey, AssignmentAndEqualityFollowTheBytes) {
    SymmetricKey key(sequence(0x00, 0x1f));
    EXPECT_FALSE(key == testKey);
    key = testKey;
    EXPECT_TRUE(key == testKey);
    EXPECT_EQ(hexOf(key.bytes()), hexOf(sequence(0x40, 0x5f)));
    SymmetricKey moved = std::move(key);
    EXPECT_TRUE(moved == testKey);
}

// ---- sealing ----

class HubCryptoRoundTrip : public testing::TestWithParam<qsizetype> {};

TEST_P(HubCryptoRoundTrip, OpensWhatWasSealed) {
    const QByteArray plaintext = pattern(GetParam());
    const auto box = HubCrypto::seal(plaintext, testKey);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->size(), plaintext.size() + HubCrypto::nonceSize + HubCrypto::tagSize);
    const auto opened = HubCrypto::open(*box, testKey);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened == plaintext);
}

TEST_P(HubCryptoRoundTrip, BoxIsNonceThenGcmCiphertextAndTag) {
    const QByteArray plaintext = pattern(GetParam());
    const auto box = HubCrypto::seal(plaintext, testKey);
    ASSERT_TRUE(box.has_value());
    const auto opened = crypto::aes256GcmOpen(testKey.bytes(), box->first(12), box->sliced(12), {});
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened == plaintext);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HubCryptoRoundTrip,
                         testing::Values(0, 1, 15, 16, 17, 1000, 700 * 1024),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

TEST(HubCrypto, EmptyPlaintextSealsToThe28ByteMinimum) {
    const auto box = HubCrypto::seal({}, testKey);
    ASSERT_TRUE(box.has_value());
    ASSERT_EQ(box->size(), 28);
    const auto opened = HubCrypto::open(*box, testKey);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->isEmpty());
}

TEST(HubCrypto, SealingTwiceGivesDifferentBoxesThatBothOpen) {
    const QByteArray plaintext = QByteArrayLiteral("{\"kind\":\"ping\"}");
    const auto first = HubCrypto::seal(plaintext, testKey);
    const auto second = HubCrypto::seal(plaintext, testKey);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(hexOf(first->first(HubCrypto::nonceSize)),
              hexOf(second->first(HubCrypto::nonceSize)));
    EXPECT_NE(hexOf(*first), hexOf(*second));
    EXPECT_EQ(HubCrypto::open(*first, testKey), plaintext);
    EXPECT_EQ(HubCrypto::open(*second, testKey), plaintext);
}

TEST(HubCrypto, SealInPlaceLeavesWhatComesBeforeTheBoxAndOpens) {
    const QByteArray plaintext = pattern(1000);
    QByteArray buffer =
        QByteArrayLiteral("head") + QByteArray(HubCrypto::nonceSize, '\0') + plaintext;
    ASSERT_TRUE(HubCrypto::sealInPlace(buffer, 4, testKey));
    EXPECT_TRUE(buffer.startsWith("head"));
    EXPECT_EQ(buffer.size(), 4 + 28 + plaintext.size());
    EXPECT_EQ(HubCrypto::open(QByteArrayView(buffer).sliced(4), testKey), plaintext);

    QByteArray tooShort(HubCrypto::nonceSize - 1, '\0');
    EXPECT_FALSE(HubCrypto::sealInPlace(tooShort, 0, testKey));
}

TEST(HubCrypto, OpenRejectsBoxesShorterThanNonceAndTag) {
    const auto box = HubCrypto::seal({}, testKey);
    ASSERT_TRUE(box.has_value());
    for (const qsizetype size : {0, 1, 12, 16, 27}) {
        EXPECT_FALSE(HubCrypto::open(box->first(size), testKey).has_value()) << size;
    }
}

TEST(HubCrypto, OpenRejectsAnotherKey) {
    const auto box = HubCrypto::seal(QByteArrayLiteral("secret"), testKey);
    ASSERT_TRUE(box.has_value());
    EXPECT_FALSE(HubCrypto::open(*box, SymmetricKey(sequence(0x41, 0x60))).has_value());
}

TEST(HubCrypto, OpenRejectsAnyAlteredByte) {
    const auto box = HubCrypto::seal(QByteArrayLiteral("hello"), testKey);
    ASSERT_TRUE(box.has_value());
    for (qsizetype i = 0; i < box->size(); ++i) {
        for (const char mask : {'\x01', '\x80'}) {
            QByteArray altered = *box;
            altered[i] = static_cast<char>(altered[i] ^ mask);
            EXPECT_FALSE(HubCrypto::open(altered, testKey).has_value()) << "byte " << i;
        }
    }
    EXPECT_FALSE(HubCrypto::open(box->chopped(1), testKey).has_value());
    EXPECT_FALSE(HubCrypto::open(*box + QByteArray(1, '\0'), testKey).has_value());
}

// ---- key derivation ----

TEST(HubCrypto, ConstantsHaveTheirSizesAndAreAscii) {
    EXPECT_EQ(HubCrypto::protocolSalt.size(), 8U);
    EXPECT_EQ(HubCrypto::pairingPrefix.size(), 16U);
    EXPECT_EQ(HubCrypto::sessionLabel.size(), 7U);
    EXPECT_EQ(HubCrypto::pairingLabel.size(), 7U);
    for (const std::string_view constant : {HubCrypto::protocolSalt, HubCrypto::pairingPrefix,
                                            HubCrypto::sessionLabel, HubCrypto::pairingLabel}) {
        for (const char c : constant) {
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << constant;
        }
    }
}

TEST(HubCrypto, SessionKeyDependsOnlyOnTheToken) {
    const QByteArray token = sequence(0x00, 0x1f);
    EXPECT_EQ(HubCrypto::deriveSessionKey(token), HubCrypto::deriveSessionKey(token));
    EXPECT_NE(HubCrypto::deriveSessionKey(token),
              HubCrypto::deriveSessionKey(sequence(0x01, 0x20)));
}

TEST(HubCrypto, PairingKeysOfNeighbouringCodesDiffer) {
    EXPECT_EQ(HubCrypto::derivePairingKey(QStringLiteral("123456")),
              HubCrypto::derivePairingKey(QStringLiteral("123456")));
    EXPECT_NE(HubCrypto::derivePairingKey(QStringLiteral("123456")),
              HubCrypto::derivePairingKey(QStringLiteral("123457")));
}

TEST(HubCrypto, SessionAndPairingKeysDifferForTheSameSecret) {
    // The same HKDF input either way: only the label separates the two keys.
    EXPECT_NE(HubCrypto::deriveSessionKey(QByteArrayLiteral("KOVA.HUB-PAIRING123456")),
              HubCrypto::derivePairingKey(QStringLiteral("123456")));
}

// Spelled out here rather than taken from the header, so a changed constant is caught; the
// hex is what the phone must derive too.
struct KnownKeyRow {
    const char* name;
    SymmetricKey (*derive)();
    QByteArray inputKeyMaterial;
    QByteArray info;
    const char* keyHex;
};

void PrintTo(const KnownKeyRow& row, std::ostream* out) {
    *out << row.name;
}

const KnownKeyRow knownKeyRows[] = {
    {"SessionKeyOfToken00To1f", [] { return HubCrypto::deriveSessionKey(sequence(0x00, 0x1f)); },
     sequence(0x00, 0x1f), QByteArrayLiteral("SESSION"),
     "a07511ea81e6204c9989392f0e07a44a240e6791b11e9428427ed72bb68c97b8"},
    {"PairingKeyOfCode123456", [] { return HubCrypto::derivePairingKey(QStringLiteral("123456")); },
     QByteArrayLiteral("KOVA.HUB-PAIRING123456"), QByteArrayLiteral("PAIRING"),
     "0f6cd8f6cd7b8b6638fd009949e9532e1c172f0d8083287afb48c25c8fab486e"},
    // Arabic-Indic digits: the code goes in as UTF-8.
    {"PairingKeyOfNonAsciiCode",
     [] {
         return HubCrypto::derivePairingKey(QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666"));
     },
     QByteArrayLiteral("KOVA.HUB-PAIRING\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6"),
     QByteArrayLiteral("PAIRING"),
     "5b299a4f2c99f040bc67487948daea378610945715e36cacd50c79a70b45ebe8"},
};

class HubCryptoKnownKeys : public testing::TestWithParam<KnownKeyRow> {};

TEST_P(HubCryptoKnownKeys, EqualsHkdfOfTheSpelledOutInputs) {
    const KnownKeyRow& row = GetParam();
    const auto expected =
        crypto::hkdfSha256(row.inputKeyMaterial, QByteArrayLiteral("KOVA.HUB"), row.info, 32);
    ASSERT_TRUE(expected.has_value());
    const SymmetricKey derived = row.derive();
    EXPECT_EQ(hexOf(derived.bytes()), hexOf(*expected));
    EXPECT_EQ(hexOf(derived.bytes()), row.keyHex);
}

INSTANTIATE_TEST_SUITE_P(Derivations, HubCryptoKnownKeys, testing::ValuesIn(knownKeyRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova
