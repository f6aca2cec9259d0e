#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/linux/FileCredentialStore.h"

namespace kova {
namespace {

using Status = CredentialStore::ReadStatus;

QByteArray allByteValues() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(char(value));
    }
    return bytes;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

// Lowers this process's file size limit for one scope. Root is bound by it too, so a write
// can be made to fail for real where permission bits would not stop root.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);  // fail the write, do not kill us
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

class FileCredentialStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_temporary.isValid()); }

    // Two levels that do not exist yet, as $XDG_DATA_HOME/KOVAHubCompanion may not.
    QString parentDirectory() const { return m_temporary.filePath(QStringLiteral("data")); }
    QString directory() const { return parentDirectory() + QStringLiteral("/KOVAHubCompanion"); }
    QString filePath() const { return directory() + QStringLiteral("/credentials.json"); }

  private:
    QTemporaryDir m_temporary;
};

TEST_F(FileCredentialStoreTest, KeepsBinaryValuesUnderTheirKeys) {
    FileCredentialStore store(directory());
    ASSERT_TRUE(store.write(QStringLiteral("hub.pairedTokens"), allByteValues()));
    ASSERT_TRUE(store.write(QStringLiteral("other"), QByteArray("second")));

    FileCredentialStore reopened(directory());
    const auto tokens = reopened.read(QStringLiteral("hub.pairedTokens"));
    EXPECT_EQ(tokens.status, Status::found);
    EXPECT_EQ(tokens.value, allByteValues());

    ASSERT_TRUE(reopened.write(QStringLiteral("hub.pairedTokens"), QByteArray("replaced")));
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).value, QByteArray("replaced"));

    ASSERT_TRUE(store.remove(QStringLiteral("hub.pairedTokens")));
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::notFound);
    EXPECT_EQ(store.read(QStringLiteral("other")).value, QByteArray("second"));
    EXPECT_TRUE(store.remove(QStringLiteral("hub.pairedTokens")));  // not there: fine
}

TEST_F(FileCredentialStoreTest, MissingFileReadsAsNotFoundAndCreatesNothing) {
    FileCredentialStore store(directory());
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::notFound);
    EXPECT_TRUE(store.remove(QStringLiteral("hub.pairedTokens")));
    EXPECT_FALSE(QFileInfo::exists(parentDirectory()));
    EXPECT_EQ(store.description(), QStringLiteral("file %1 (mode 0600)").arg(filePath()));
}

TEST_F(FileCredentialStoreTest, CreatesItsDirectory0700AndItsFile0600) {
    FileCredentialStore store(directory());
    ASSERT_TRUE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("{}")));
    EXPECT_EQ(modeOf(parentDirectory()), 0700u);
    EXPECT_EQ(modeOf(directory()), 0700u);
    EXPECT_EQ(modeOf(filePath()), 0600u);

    // A file someone opened up is private again after the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), 0644), 0);
    ASSERT_TRUE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("{\"a\":\"b\"}")));
    EXPECT_EQ(modeOf(filePath()), 0600u);
}

TEST_F(FileCredentialStoreTest, UnreadableContentFailsAndIsNeverOverwritten) {
    const struct {
        const char* what;
        QByteArray contents;
    } cases[] = {
        {"empty file", ""},
        {"not JSON", "hub.pairedTokens=abc"},
        {"cut short", "{\"hub.pairedTokens\": \"YWJj"},
        {"an array", "[\"YWJj\"]"},
        {"a value that is not text", "{\"hub.pairedTokens\": 3}"},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        ASSERT_TRUE(QDir().mkpath(directory()));
        writeFile(filePath(), broken.contents);
        FileCredentialStore store(directory());

        EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::failed);
        EXPECT_FALSE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("new")));
        EXPECT_FALSE(store.remove(QStringLiteral("hub.pairedTokens")));
        EXPECT_TRUE(store.lastProblem().contains(filePath())) << store.lastProblem().toStdString();
        EXPECT_EQ(contentsOf(filePath()), broken.contents);
    }
}

TEST_F(FileCredentialStoreTest, ValueThatIsNotBase64ReadsAsFailed) {
    ASSERT_TRUE(QDir().mkpath(directory()));
    writeFile(filePath(), "{\"hub.pairedTokens\": \"not base64!\", \"other\": \"YWJj\"}");
    FileCredentialStore store(directory());
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::failed);
    EXPECT_EQ(store.read(QStringLiteral("other")).value, QByteArray("abc"));
}

TEST_F(FileCredentialStoreTest, WriteThatFailsKeepsThePreviousContent) {
    FileCredentialStore store(directory());
    ASSERT_TRUE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("old")));
    const QByteArray before = contentsOf(filePath());
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray(1 << 20, 'x')));
    }
    EXPECT_EQ(contentsOf(filePath()), before);
    EXPECT_TRUE(store.lastProblem().startsWith(QStringLiteral("cannot write ") + filePath()))
        << store.lastProblem().toStdString();
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).value, QByteArray("old"));
    EXPECT_TRUE(store.lastProblem().isEmpty());
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("credentials.json")});  // no half-written file left
}

TEST_F(FileCredentialStoreTest, DirectoryInPlaceOfTheFileFails) {
    ASSERT_TRUE(QDir().mkpath(filePath()));
    FileCredentialStore store(directory());
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::failed);
    EXPECT_FALSE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("new")));
    EXPECT_TRUE(QFileInfo(filePath()).isDir());
}

// Nothing secret left: no file at all, rather than an empty table that looks like one.
TEST_F(FileCredentialStoreTest, RemovingTheLastItemRemovesTheFile) {
    FileCredentialStore store(directory());
    ASSERT_TRUE(store.write(QStringLiteral("hub.pairedTokens"), QByteArray("{}")));
    ASSERT_TRUE(store.write(QStringLiteral("other"), QByteArray("x")));
    ASSERT_TRUE(store.remove(QStringLiteral("other")));
    EXPECT_TRUE(QFileInfo::exists(filePath()));
    ASSERT_TRUE(store.remove(QStringLiteral("hub.pairedTokens")));
    EXPECT_FALSE(QFileInfo::exists(filePath()));
    EXPECT_EQ(store.read(QStringLiteral("hub.pairedTokens")).status, Status::notFound);
}

}  // namespace
}  // namespace kova
