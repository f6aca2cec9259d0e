#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>

#include "HubHomeFixture.h"
#include "hub/FileTransfer.h"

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

// A FIFO at the path (swapped in after any earlier look, say) is refused by what was opened,
// and opening it does not wait for a writer that never comes.
TEST_F(HubFileTransfer, FifoIsRefusedWithoutBlocking) {
    const QString fifo = home + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    auto opening = std::make_shared<std::promise<FileTransfer::Opened>>();
    auto opened = opening->get_future();
    std::thread([opening, path = QFile::encodeName(fifo)] {
        opening->set_value(FileTransfer::open(path));
    }).detach();
    if (opened.wait_for(5s) != std::future_status::ready) {
        // Lets the blocked open finish, so the thread ends with the test.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "opening a FIFO blocked";
        opened.wait();
        ::close(writer);
        return;
    }
    const auto result = opened.get();
    EXPECT_EQ(result.refusal, FileTransfer::Opened::Refusal::notRegular);
    EXPECT_EQ(result.descriptor, -1);

    request(fifo);
    EXPECT_EQ(expectMessage(*phone, HubMessageKind::error).message,
              QStringLiteral("このファイルは転送できません"));
}

TEST_F(HubFileTransfer, OpeningJudgesWhatWasOpened) {
    const QString link = home + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(makeFile(QStringLiteral("target"), 10), link));
    const QString big = home + QStringLiteral("/big.bin");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(FileTransfer::sizeLimit + 1));  // sparse
    }
    using Refusal = FileTransfer::Opened::Refusal;
    const struct {
        QString path;
        Refusal refusal;
    } cases[] = {
        {makeFile(QStringLiteral("plain"), 1000), Refusal::none},
        {home + QStringLiteral("/folder"), Refusal::notRegular},
        {link, Refusal::notRegular},
        {home + QStringLiteral("/missing"), Refusal::unreadable},
        {big, Refusal::tooLarge},
    };
    for (const auto& c : cases) {
        const auto opened = FileTransfer::open(QFile::encodeName(c.path));
        EXPECT_EQ(opened.refusal, c.refusal) << c.path.toStdString();
        if (opened.refusal == Refusal::none) {
            EXPECT_EQ(opened.size, 1000);
            EXPECT_EQ(::fcntl(opened.descriptor, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(opened.descriptor, F_GETFD) & FD_CLOEXEC, 0);
            ::close(opened.descriptor);
        } else {
            EXPECT_EQ(opened.descriptor, -1) << c.path.toStdString();
        }
    }
}

}  // namespace
}  // namespace kova
