#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>

#include "HubHomeFixture.h"

namespace kova {
namespace {

using Status = PhoneConnection::Received::Status;

class HubFileTransfer : public HubHomeFixture {
  protected:
    void SetUp() override {
        HubHomeFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/folder")));
        phone = &connectPhone();
        pair(*phone, QStringLiteral("A"), QStringLiteral("Aya"));
    }

    QString makeFile(const QString& name, qint64 size) {
        const QString path = home + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator random(static_cast<quint32>(size));
        for (auto& byte : bytes) {
            byte = static_cast<char>(random.bounded(256));
        }
        file.write(bytes);
        return path;
    }

    void request(const std::optional<QString>& path) {
        HubMessage message = HubMessage::make(HubMessageKind::requestFile);
        message.path = path;
        phone->send(message);
    }

    // Every chunk up to the last; fails the test on anything else.
    QList<HubMessage> receiveChunks() {
        QList<HubMessage> chunks;
        while (true) {
            const auto received = phone->receive(10s);
            if (!received.message || received.message->kind != HubMessageKind::fileChunk) {
                ADD_FAILURE() << "expected a chunk";
                return chunks;
            }
            chunks << *received.message;
            if (received.message->isLast.value_or(false)) {
                return chunks;
            }
        }
    }

    // Whether any descriptor of this process (the companion runs in it) has `path` open.
    static bool isOpenHere(const QString& path) {
        const QString target = QFileInfo(path).canonicalFilePath();
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString& entry :
             descriptors.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries)) {
            if (QFileInfo(descriptors.filePath(entry)).symLinkTarget() == target) {
                return true;
            }
        }
        return false;
    }

    PhoneConnection* phone = nullptr;
};

struct Sizes {
    qint64 size;
    QList<qint64> offsets;
};

class HubFileTransferSizes : public HubFileTransfer, public ::testing::WithParamInterface<Sizes> {};

TEST_P(HubFileTransferSizes, ArriveInChunksByteForByte) {
    const Sizes& sizes = GetParam();
    const QString path = makeFile(QStringLiteral("data.bin"), sizes.size);
    request(path);
    const QList<HubMessage> chunks = receiveChunks();
    QList<qint64> offsets;
    QByteArray received;
    for (const HubMessage& chunk : chunks) {
        offsets << chunk.offset.value_or(-1);
        EXPECT_EQ(chunk.totalSize, sizes.size);
        EXPECT_EQ(chunk.path, QFileInfo(path).canonicalFilePath());
        received += chunk.fileData.value_or(QByteArray());
    }
    EXPECT_EQ(offsets, sizes.offsets);
    {
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_TRUE(received == original.readAll());
    }
    EXPECT_EQ(phone->receive(200ms).status, Status::timedOut);  // nothing after the last
    EXPECT_TRUE(waitUntil([&] { return !isOpenHere(path); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, HubFileTransferSizes,
                         ::testing::Values(Sizes{0, {0}}, Sizes{1'048'576, {0, 524'288}},
                                           Sizes{1'048'577, {0, 524'288, 1'048'576}}),
                         [](const auto& info) {
                             return "bytes" + std::to_string(info.param.size);
                         });

TEST_F(HubFileTransfer, EmptyFileIsOneEmptyLastChunk) {
    request(makeFile(QStringLiteral("empty"), 0));
    const QList<HubMessage> chunks = receiveChunks();
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks[0].fileData, QByteArray());
    EXPECT_EQ(chunks[0].isLast, true);
}

TEST_F(HubFileTransfer, RefusalsCarryTheirTexts) {
    const QString big = home + QStringLiteral("/big.bin");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(209'715'201));  // sparse
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {home + QStringLiteral("/folder"), "このファイルは転送できません"},
        {QStringLiteral("/etc/hostname"), "このファイルは転送できません"},
        {home + QStringLiteral("/../outside.txt"), "このファイルは転送できません"},
        {home + QStringLiteral("/missing.txt"), "ファイルを読めません"},
        {big, "200 MB を超えるファイルは転送できません"},
    };
    for (const auto& c : cases) {
        request(c.path);
        const auto received = phone->receive(5s);
        ASSERT_TRUE(received.message) << c.path.toStdString();
        EXPECT_EQ(received.message->kind, HubMessageKind::error);
        EXPECT_EQ(received.message->message, QString::fromUtf8(c.message)) << c.path.toStdString();
    }
    request(std::nullopt);
    EXPECT_EQ(phone->receive(200ms).status, Status::timedOut);
}

TEST_F(HubFileTransfer, PhoneLeavingMidTransferClosesTheFile) {
    const QString path = makeFile(QStringLiteral("large.bin"), 40 * 524'288);
    request(path);
    const auto first = phone->receive(10s);
    ASSERT_TRUE(first.message);
    EXPECT_EQ(first.message->kind, HubMessageKind::fileChunk);
    EXPECT_TRUE(isOpenHere(path));
    phone->close();
    EXPECT_TRUE(waitUntil([&] { return !isOpenHere(path); }, 10s));
}

}  // namespace
}  // namespace kova
