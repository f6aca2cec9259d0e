#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "protocol/Base64.h"

namespace kova {
namespace {

std::string_view view(const QByteArray& text) {
    return {text.constData(), static_cast<std::size_t>(text.size())};
}

TEST(Base64, EncodesLikeQtForEveryLengthAndEveryByteValue) {
    QRandomGenerator random(20261218);
    for (int length = 0; length <= 300; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (auto& byte : bytes) {
            byte = static_cast<char>(random.bounded(256));
        }
        const QByteArray text = Base64::encode(bytes);
        ASSERT_EQ(text, bytes.toBase64()) << length;
        ASSERT_EQ(Base64::decode(view(text)), bytes) << length;
    }
    QByteArray everyByte(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) {
        everyByte[i] = static_cast<char>(i);
    }
    EXPECT_EQ(Base64::encode(everyByte), everyByte.toBase64());
}

TEST(Base64, AppendKeepsWhatIsThere) {
    QByteArray text = "x:";
    Base64::append(text, QByteArray("\xfb\xff", 2));
    EXPECT_EQ(text, "x:+/8=");
}

TEST(Base64, DecodeIsStrict) {
    EXPECT_EQ(Base64::decode(""), QByteArray());
    EXPECT_EQ(Base64::decode("YWI="), QByteArray("ab"));
    EXPECT_EQ(Base64::decode("YQ=="), QByteArray("a"));
    for (const char* bad : {"YWI", "YQ=", "Y===", "====", "YW I=", "YWI=\n",
                            "\nYWI=", "YQ==YQ==", "YW=I", "-_8=", "YWI\0", "Y\xC3\xA9="}) {
        EXPECT_FALSE(Base64::decode(bad)) << bad;
    }
}

TEST(Base64, DecodeRefusesEveryByteOutsideTheAlphabetAtEveryPosition) {
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const QByteArray valid = "YWJjZGVmZ2g=";  // "abcdefgh"
    for (int byte = 0; byte < 256; ++byte) {
        if (alphabet.contains(static_cast<char>(byte))) {
            continue;
        }
        // The last character is padding already; "=" before it would be padding too.
        const qsizetype end = byte == '=' ? valid.size() - 2 : valid.size() - 1;
        for (qsizetype position = 0; position < end; ++position) {
            QByteArray text = valid;
            text[position] = static_cast<char>(byte);
            ASSERT_FALSE(Base64::decode(view(text))) << byte << " at " << position;
        }
    }
}

}  // namespace
}  // namespace kova
