#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "catalog/FileCatalog.h"
#include "support/QtPrinters.h"
#include "support/ScratchTreeTest.h"

namespace kova {

static void PrintTo(const FileEntry& entry, std::ostream* out) {
    *out << '{' << entry.name.toStdString() << ", " << entry.path.toStdString()
         << (entry.isDirectory ? ", folder}" : ", file}");
}

namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

using Listing = std::optional<QList<FileEntry>>;

// The scratch tree, with no XDG user-dirs file of the machine's in the way.
class FileCatalogTest : public ScratchTreeTest {
  protected:
    void SetUp() override {
        ScratchTreeTest::SetUp();
        qunsetenv("XDG_CONFIG_HOME");
    }

    void TearDown() override {
        ScratchTreeTest::TearDown();
        restore("XDG_CONFIG_HOME", savedConfigHome);
    }

    QString homePath(QStringView relative) const {
        return scratchPath(u"home/"_s + relative.toString());
    }

    void writeFile(QStringView relative, const QString& text) const {
        QFile file(scratchPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toString().toStdString();
        file.write(text.toUtf8());
    }

    static FileEntry folder(const QString& name, const QString& path) {
        return FileEntry{name, path, true};
    }

    static FileEntry file(const QString& name, const QString& path) {
        return FileEntry{name, path, false};
    }

    std::optional<QByteArray> savedConfigHome = saved("XDG_CONFIG_HOME");
};

// --- confinement ---

TEST_F(FileCatalogTest, OffersAHomeReachedThroughALinkByItsOwnName) {
    makeLink(u"homeLink", scratchPath(u"home"));
    useHome(scratchPath(u"homeLink"));

    EXPECT_EQ(FileCatalog::rootEntries().value(0).path, scratchPath(u"homeLink"));
}

// A home whose canonical form is "/" would hold every path of the machine.
TEST_F(FileCatalogTest, AHomeThatIsTheRootFolderOffersNothing) {
    makeFile(u"home/notes.txt");
    makeFolder(u"home/Documents");
    makeRootHomes();
    const QString canon = canonical(scratchPath(u"home"));
    for (const HomeCase& c : rootHomeCases) {
        SCOPED_TRACE(c.label);
        const QString home = useHomeOf(c);

        const Listing homeListing =
            c.confines ? Listing({folder(QStringLiteral("Documents"), canon + u"/Documents"_s),
                                  file(QStringLiteral("notes.txt"), canon + u"/notes.txt"_s)})
                       : std::nullopt;
        EXPECT_EQ(FileCatalog::list(QDir::homePath()), homeListing);
        EXPECT_EQ(FileCatalog::list(scratch.path()), std::nullopt);
        const QList<FileEntry> startingFolders =
            c.confines ? QList<FileEntry>({folder(QStringLiteral("ホーム"), home),
                                           folder(QStringLiteral("書類"), home + u"/Documents"_s)})
                       : QList<FileEntry>();
        EXPECT_EQ(FileCatalog::rootEntries(), startingFolders);
    }
}

// --- listing ---

TEST_F(FileCatalogTest, ListsFoldersFirstThenNamesIgnoringCaseWithCanonicalPaths) {
    makeFolder(u"home/Mixed");
    makeFile(u"home/Mixed/b");
    makeFolder(u"home/Mixed/A");
    makeFile(u"home/Mixed/a");
    makeLink(u"home/mixedLink", QStringLiteral("Mixed"));
    const QString at = canonical(homePath(u"Mixed"));
    const QList<FileEntry> expected = {folder(QStringLiteral("A"), at + u"/A"_s),
                                       file(QStringLiteral("a"), at + u"/a"_s),
                                       file(QStringLiteral("b"), at + u"/b"_s)};

    EXPECT_EQ(FileCatalog::list(homePath(u"Mixed")), expected);
    EXPECT_EQ(FileCatalog::list(homePath(u"mixedLink")), expected);
}

TEST_F(FileCatalogTest, OrdersNamesByTheUserLocale) {
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    makeFolder(u"home/Words");
    for (const QString& name :
         {QStringLiteral("zeta"), QStringLiteral("Éclair"), QStringLiteral("apple")}) {
        makeFile(u"home/Words/"_s + name);
    }
    makeFolder(u"home/Words/Zoo");
    makeFolder(u"home/Words/beta");

    const auto listing = FileCatalog::list(homePath(u"Words"));
    QLocale::setDefault(savedLocale);

    ASSERT_TRUE(listing);
    QStringList names;
    for (const FileEntry& entry : *listing) {
        names.append(entry.name);
    }
    // Code point order would put "Zoo" before "beta" and "Éclair" after "zeta".
    EXPECT_EQ(names,
              QStringList({QStringLiteral("beta"), QStringLiteral("Zoo"), QStringLiteral("apple"),
                           QStringLiteral("Éclair"), QStringLiteral("zeta")}));
}

TEST_F(FileCatalogTest, KeepsTheReadingOrderOfNamesThatCompareEqual) {
    makeFolder(u"home/Cases");
    // All 16 spellings of "name" compare equal ignoring case; enough for an unstable sort to
    // reorder them.
    for (int bits = 0; bits < 16; ++bits) {
        QString name = QStringLiteral("name");
        for (int i = 0; i < 4; ++i) {
            if (bits & (1 << i)) {
                name[i] = name[i].toUpper();
            }
        }
        makeFile(u"home/Cases/"_s + name);
    }
    makeFile(u"home/Cases/other");
    QStringList readingOrder;
    for (const auto& entry : fs::directory_iterator(QFile::encodeName(homePath(u"Cases")).data())) {
        const QString name = QFile::decodeName(entry.path().filename().c_str());
        if (name != u"other") {
            readingOrder.append(name);
        }
    }

    const auto listing = FileCatalog::list(homePath(u"Cases"));

    ASSERT_TRUE(listing);
    QStringList names;
    for (const FileEntry& entry : *listing) {
        names.append(entry.name);
    }
    EXPECT_EQ(names, readingOrder + QStringList{QStringLiteral("other")});
}

TEST_F(FileCatalogTest, LeavesOutHiddenEntries) {
    makeFolder(u"home/Shelf/.config");
    makeFolder(u"home/Shelf/shown");
    makeFile(u"home/Shelf/.hidden");
    makeFile(u"home/Shelf/visible");
    const QString at = canonical(homePath(u"Shelf"));

    EXPECT_EQ(FileCatalog::list(homePath(u"Shelf")),
              Listing({folder(QStringLiteral("shown"), at + u"/shown"_s),
                       file(QStringLiteral("visible"), at + u"/visible"_s)}));
}

TEST_F(FileCatalogTest, ListsLinksByWhatTheyPointToAndUnreadableFlagsAsFiles) {
    makeFolder(u"home/Documents");
    makeFolder(u"home/Links");
    makeFile(u"home/Links/plain");
    makeLink(u"home/Links/toFolder", QStringLiteral("../Documents"));
    makeLink(u"home/Links/broken", QStringLiteral("nowhere"));
    const QString at = canonical(homePath(u"Links"));

    EXPECT_EQ(FileCatalog::list(homePath(u"Links")),
              Listing({folder(QStringLiteral("toFolder"), at + u"/toFolder"_s),
                       file(QStringLiteral("broken"), at + u"/broken"_s),
                       file(QStringLiteral("plain"), at + u"/plain"_s)}));
}

TEST_F(FileCatalogTest, KeepsTheFirst500EntriesOfTheSortedOrder) {
    makeFolder(u"home/Big");
    for (int i = 599; i >= 0; --i) {
        makeFile(QStringLiteral("home/Big/f%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < 3; ++i) {
        makeFolder(QStringLiteral("home/Big/d%1").arg(i));
    }

    const auto listing = FileCatalog::list(homePath(u"Big"));

    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), FileCatalog::listingLimit);
    for (qsizetype i = 0; i < listing->size(); ++i) {
        const FileEntry& entry = listing->at(i);
        const QString expected = i < 3 ? QStringLiteral("d%1").arg(i)
                                       : QStringLiteral("f%1").arg(i - 3, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(entry.name, expected) << "at " << i;
        EXPECT_EQ(entry.isDirectory, i < 3) << "at " << i;
    }
}

TEST_F(FileCatalogTest, GivesNothingForWhatIsNotAFolderInsideHome) {
    makeFile(u"home/notes.txt");
    makeFolder(u"outside");
    makeFolder(u"home1");
    makeLink(u"home/linkOut", scratchPath(u"outside"));
    for (const QString& path :
         {homePath(u"notes.txt"), homePath(u"missing"), scratchPath(u"outside"),
          homePath(u"linkOut"), scratchPath(u"home1"), QString()}) {
        EXPECT_EQ(FileCatalog::list(path), std::nullopt) << path.toStdString();
    }
}

TEST_F(FileCatalogTest, AnEmptyFolderGivesAnEmptyList) {
    makeFolder(u"home/Empty");
    EXPECT_EQ(FileCatalog::list(homePath(u"Empty")), Listing(QList<FileEntry>{}));
}

// --- starting folders ---

TEST_F(FileCatalogTest, OffersOnlyHomeWhenNoStartingFolderIsAFolder) {
    makeFile(u"home/Desktop");  // a file of that name is no starting folder
    makeFolder(u"home/Other");
    EXPECT_EQ(FileCatalog::rootEntries(),
              QList<FileEntry>{folder(QStringLiteral("ホーム"), scratchPath(u"home"))});
}

TEST_F(FileCatalogTest, OffersTheStartingFoldersThatExistInTableOrder) {
    makeFolder(u"outside/desk");
    makeLink(u"home/Desktop", scratchPath(u"outside/desk"));  // a link to a folder counts
    for (const char16_t* name : {u"Documents", u"Downloads", u"Pictures", u"Music"}) {
        makeFolder(u"home/"_s + QString::fromUtf16(name));
    }
    const QString home = scratchPath(u"home");
    QList<FileEntry> expected = {
        folder(QStringLiteral("ホーム"), home),
        folder(QStringLiteral("デスクトップ"), home + u"/Desktop"_s),
        folder(QStringLiteral("書類"), home + u"/Documents"_s),
        folder(QStringLiteral("ダウンロード"), home + u"/Downloads"_s),
        folder(QStringLiteral("ピクチャ"), home + u"/Pictures"_s),
        folder(QStringLiteral("ミュージック"), home + u"/Music"_s),
    };
    EXPECT_EQ(FileCatalog::rootEntries(), expected);

    makeFolder(u"home/Movies");
    expected.insert(5, folder(QStringLiteral("ムービー"), home + u"/Movies"_s));
    EXPECT_EQ(FileCatalog::rootEntries(), expected);
}

struct UserDirsCase {
    const char* label;
    const char16_t* file;       // user-dirs.dirs; <scratch>, <home> stand for those folders
    QStringList folders;        // made under home
    QList<FileEntry> expected;  // after ホーム; paths relative to home
};

TEST_F(FileCatalogTest, TakesRenamedFoldersFromTheUserDirsFile) {
    const auto entry = [](const char16_t* name, const char16_t* path) {
        return FileEntry{QString::fromUtf16(name), QString::fromUtf16(path), true};
    };
    const QStringList none;
    const UserDirsCase cases[] = {
        {"Pictures renamed",
         u"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         {QStringLiteral("Bilder"), QStringLiteral("Pictures")},
         {entry(u"ピクチャ", u"Bilder")}},
        {"Movies from the videos folder",
         u"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         {QStringLiteral("Videos")},
         {entry(u"ムービー", u"Videos")}},
        {"home itself is no user-dir", u"XDG_DESKTOP_DIR=\"$HOME/\"\n", none, {}},
        {"home itself leaves the usual name",
         u"XDG_DESKTOP_DIR=\"$HOME\"\n",
         {QStringLiteral("Desktop")},
         {entry(u"デスクトップ", u"Desktop")}},
        {"outside home", u"XDG_MUSIC_DIR=\"<scratch>/outside\"\n", none, {}},
        {"out through ..", u"XDG_MUSIC_DIR=\"$HOME/../../outside\"\n", none, {}},
        {"out through a link", u"XDG_PICTURES_DIR=\"$HOME/linkOut\"\n", none, {}},
        {"missing user-dir",
         u"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         {QStringLiteral("Documents")},
         {entry(u"書類", u"Documents")}},
        {"absolute, escaped, commented",
         u"# written by xdg-user-dirs-update\n\n"
         u"XDG_DOWNLOAD_DIR=\"<home>/My \\\"Files\\\"\"\n"
         u"XDG_MUSIC_DIR=$HOME/Musik\n"
         u"XDG_DESKTOP_DIR=\"$HOME/$OTHER\"\n",
         {QStringLiteral("My \"Files\""), QStringLiteral("Musik"), QStringLiteral("$OTHER")},
         {entry(u"ダウンロード", u"My \"Files\"")}},
        {"the last line wins",
         u"XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         {QStringLiteral("Fotos"), QStringLiteral("Bilder")},
         {entry(u"ピクチャ", u"Bilder")}},
    };
    makeFolder(u"outside");
    int index = 0;
    for (const UserDirsCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString place = QStringLiteral("case%1/home").arg(index++);
        const QString home = scratchPath(place);
        makeFolder(place + u"/.config"_s);
        useHome(home);
        makeLink(place + u"/linkOut"_s, scratchPath(u"outside"));
        for (const QString& name : c.folders) {
            ASSERT_TRUE(QDir(home).mkdir(name));
        }
        writeFile(place + u"/.config/user-dirs.dirs"_s, QString::fromUtf16(c.file)
                                                            .replace(u"<scratch>"_s, scratch.path())
                                                            .replace(u"<home>"_s, home));
        QList<FileEntry> expected = {folder(QStringLiteral("ホーム"), home)};
        for (const FileEntry& e : c.expected) {
            expected.append(folder(e.name, home + u'/' + e.path));
        }
        EXPECT_EQ(FileCatalog::rootEntries(), expected);
    }
}

TEST_F(FileCatalogTest, ReadsTheUserDirsFileFromXdgConfigHome) {
    makeFolder(u"home/.config");
    makeFolder(u"home/Fotos");
    makeFolder(u"home/Bilder");
    makeFolder(u"config");
    writeFile(u"home/.config/user-dirs.dirs", QStringLiteral("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n"));
    writeFile(u"config/user-dirs.dirs", QStringLiteral("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchPath(u"config")));
    const QString home = scratchPath(u"home");

    EXPECT_EQ(FileCatalog::rootEntries(),
              QList<FileEntry>({folder(QStringLiteral("ホーム"), home),
                                folder(QStringLiteral("ピクチャ"), home + u"/Bilder"_s)}));
}

// --- threads ---

TEST_F(FileCatalogTest, AnswersAlikeFromManyThreadsAtOnce) {
    makeFolder(u"home/Documents");
    for (int i = 0; i < 50; ++i) {
        makeFile(QStringLiteral("home/Documents/file%1").arg(i));
    }
    const QString documents = homePath(u"Documents");
    const auto listing = FileCatalog::list(documents);
    const auto roots = FileCatalog::rootEntries();
    ASSERT_TRUE(listing);

    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> workers;
    for (int& count : mismatches) {
        workers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                count += FileCatalog::list(documents) != listing;
                count += FileCatalog::rootEntries() != roots;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kova
