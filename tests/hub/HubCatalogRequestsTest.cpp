#include <QDir>

#include "HubHomeFixture.h"
#include "catalog/FolderCatalog.h"

namespace kova {
namespace {

class HubCatalogRequests : public HubHomeFixture {
  protected:
    void SetUp() override {
        HubHomeFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents/empty")));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents/Beta")));
        writeHomeFile(QStringLiteral("Documents/alpha.txt"), {});
    }

    HubMessage listing(PhoneConnection& phone, const std::optional<QString>& path) {
        HubMessage request = HubMessage::make(HubMessageKind::requestFileList);
        request.path = path;
        phone.send(request);
        const auto received = phone.receive(5s);
        EXPECT_TRUE(received.message);
        return received.message.value_or(HubMessage::make(HubMessageKind::ping));
    }
};

TEST_F(HubCatalogRequests, NoPathListsTheStartingFoldersUnderAnEmptyPath) {
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    const HubMessage reply = listing(phone, std::nullopt);
    ASSERT_EQ(reply.kind, HubMessageKind::fileList);
    EXPECT_EQ(reply.path, QString());
    ASSERT_EQ(reply.entries->size(), 2);
    EXPECT_EQ(reply.entries->at(0).name, QStringLiteral("ホーム"));
    EXPECT_EQ(reply.entries->at(1).name, QStringLiteral("書類"));
    EXPECT_TRUE(reply.entries->at(1).isDirectory);
}

TEST_F(HubCatalogRequests, FolderListsFoldersFirstAndAnEmptyFolderIsNoError) {
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    const QString documents = home + QStringLiteral("/Documents");
    const HubMessage reply = listing(phone, documents);
    ASSERT_EQ(reply.kind, HubMessageKind::fileList);
    EXPECT_EQ(reply.path, documents);
    QStringList names;
    for (const FileEntry& entry : *reply.entries) {
        names << entry.name;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Beta"), QStringLiteral("empty"),
                                  QStringLiteral("alpha.txt")}));

    const HubMessage empty = listing(phone, documents + QStringLiteral("/empty"));
    ASSERT_EQ(empty.kind, HubMessageKind::fileList);
    EXPECT_TRUE(empty.entries->isEmpty());
}

TEST_F(HubCatalogRequests, FolderOutsideHomeCannotBeOpened) {
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    for (const QString& path : {QStringLiteral("/etc"), home + QStringLiteral("/../"),
                                home + QStringLiteral("/Documents/alpha.txt")}) {
        const HubMessage reply = listing(phone, path);
        EXPECT_EQ(reply.kind, HubMessageKind::error) << path.toStdString();
        EXPECT_EQ(reply.message, QStringLiteral("このフォルダは開けません"));
    }
}

// Folders of the test's own, with no file behind them: the phone hears what the listener was
// given, and may fetch only what the catalog lets it.
class ListedFolders final : public FolderCatalog {
  public:
    QList<FileEntry> rootEntries() const override {
        return {{QStringLiteral("Only"), QStringLiteral("/only"), true}};
    }
    std::optional<QList<FileEntry>> list(const QString& path) const override {
        if (path != u"/only") {
            return std::nullopt;
        }
        return QList<FileEntry>{{QStringLiteral("a.txt"), QStringLiteral("/only/a.txt"), false}};
    }
    std::optional<QString> resolveFile(const QString&) const override { return std::nullopt; }
};

class HubCatalogRequestsFromGivenFolders : public HubCatalogRequests {
  protected:
    void configure(HubServices& services) override {
        services.folders = std::make_shared<ListedFolders>();
    }
};

TEST_F(HubCatalogRequestsFromGivenFolders, ListingsAndFetchesGoThroughThem) {
    PhoneConnection& phone = connectPhone();
    pair(phone, QStringLiteral("A"), QStringLiteral("Aya"));
    EXPECT_EQ(listing(phone, std::nullopt).entries,
              (QList<FileEntry>{{QStringLiteral("Only"), QStringLiteral("/only"), true}}));
    EXPECT_EQ(listing(phone, QStringLiteral("/only")).entries,
              (QList<FileEntry>{{QStringLiteral("a.txt"), QStringLiteral("/only/a.txt"), false}}));
    EXPECT_EQ(listing(phone, home + QStringLiteral("/Documents")).message,
              QStringLiteral("このフォルダは開けません"));
    // A file inside home, which the home folder's catalog would send, is refused by this one.
    HubMessage fetch = HubMessage::make(HubMessageKind::requestFile);
    fetch.path = home + QStringLiteral("/Documents/alpha.txt");
    phone.send(fetch);
    EXPECT_EQ(expectMessage(phone, HubMessageKind::error).message,
              QStringLiteral("このファイルは転送できません"));
}

}  // namespace
}  // namespace kova
