#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <latch>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/IconLoaderLock.h"
#include "platform/linux/DesktopIconThemes.h"
#include "platform/linux/GioApplicationCatalog.h"
#include "support/QtPrinters.h"

namespace kova {

static void PrintTo(const AppInfo& app, std::ostream* out) {
    *out << '{' << app.bundleId.toStdString() << ", " << app.name.toStdString() << '}';
}

namespace {

using namespace Qt::StringLiterals;

// GIO reads the data folders once per process, so every test of the program shares one scratch
// tree, made before the first GIO call and named by XDG_DATA_DIRS, XDG_DATA_HOME and HOME:
//   data-home/applications                     the user's applications, read first
//   home/.local/share/applications             the user's when XDG_DATA_HOME is unset or relative
//   first/applications, second/applications   the two data folders, in that order
//   first/icons/hicolor                        a tiny theme holding a 16 px PNG
//   second/icons/KovaFixture                   GNOME's chosen theme, holding an SVG
//   schemas/                                   GNOME's icon-theme setting naming it
//   pictures/                                  icons named by absolute path
class GioApplicationCatalogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch = new QTemporaryDir;
        ASSERT_TRUE(scratch->isValid());
        for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "HOME", "LANGUAGE",
                                 "GSETTINGS_SCHEMA_DIR", "GSETTINGS_BACKEND"}) {
            savedEnvironment.push_back({name, saved(name)});
        }
        savedIconSettings = {QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths(),
                             QIcon::themeName(), QIcon::fallbackThemeName()};
        makeFixture();
        qputenv("XDG_DATA_DIRS", fixtureDataDirs());
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data-home")));
        qputenv("HOME", QFile::encodeName(path(u"home")));
        qputenv("LANGUAGE", "C");
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(path(u"schemas")));
        qputenv("GSETTINGS_BACKEND", "memory");
        useDesktopIconThemes();
    }

    static void TearDownTestSuite() {
        for (const auto& [name, value] : savedEnvironment) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
        savedEnvironment.clear();
        QIcon::setThemeSearchPaths(savedIconSettings.themeSearchPaths);
        QIcon::setFallbackSearchPaths(savedIconSettings.fallbackSearchPaths);
        QIcon::setThemeName(savedIconSettings.themeName);
        QIcon::setFallbackThemeName(savedIconSettings.fallbackThemeName);
        delete scratch;
        scratch = nullptr;
    }

    static std::optional<QByteArray> saved(const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }

    static QString path(QStringView relative) { return scratch->filePath(relative.toString()); }

    // A missing folder and a relative entry between the two real ones.
    static QByteArray fixtureDataDirs() {
        return QFile::encodeName(path(u"first") + u':' + path(u"missing") + u":relative:"_s +
                                 path(u"second"));
    }

    static void writeFile(QStringView relative, const QByteArray& bytes) {
        const QString target = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << target.toStdString();
        file.write(bytes);
    }

    // An application entry unless `lines` names another Type.
    static void writeDesktopFile(QStringView relative, const QString& lines) {
        const QString type = lines.contains(u"Type="_s) ? QString() : u"Type=Application\n"_s;
        writeFile(relative, (u"[Desktop Entry]\n"_s + type + u"Exec=true\n"_s + lines).toUtf8());
    }

    static void writePicture(QStringView relative, QSize size, QColor colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        ASSERT_TRUE(image.save(path(relative), "PNG"));
    }

    static QByteArray squareSvg(const char* colour) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
               "viewBox=\"0 0 48 48\"><rect width=\"48\" height=\"48\" fill=\"" +
               QByteArray(colour) + "\"/></svg>\n";
    }

    // GNOME's interface schema, reduced to the icon theme, with `theme` as its default.
    static void makeIconThemeSetting(const char* theme) {
        writeFile(u"schemas/org.gnome.desktop.interface.gschema.xml",
                  "<schemalist><schema id=\"org.gnome.desktop.interface\" "
                  "path=\"/org/gnome/desktop/interface/\"><key name=\"icon-theme\" "
                  "type=\"s\"><default>'" +
                      QByteArray(theme) + "'</default></key></schema></schemalist>\n");
        QProcess compiler;
        compiler.start(u"glib-compile-schemas"_s, {path(u"schemas")});
        schemaCompiled = compiler.waitForFinished() &&
                         compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0;
    }

    static void makeFixture() {
        writeFile(u"first/icons/hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,scalable/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n\n"
                  "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        writePicture(u"first/icons/hicolor/16x16/apps/kova-red.png", QSize(16, 16), Qt::red);
        writeFile(u"second/icons/KovaFixture/index.theme",
                  "[Icon Theme]\nName=Kova Fixture\nInherits=hicolor\nDirectories=scalable/apps\n\n"
                  "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        writeFile(u"second/icons/KovaFixture/scalable/apps/kova-blue.svg", squareSvg("#0000ff"));
        makeIconThemeSetting("KovaFixture");
        writePicture(u"pictures/wide-green.png", QSize(32, 16), Qt::green);
        writeFile(u"pictures/yellow.svg", squareSvg("#ffff00"));
        QDir().mkpath(path(u"home"));

        const QString pictures = path(u"pictures");
        const struct {
            const char16_t* file;
            QString lines;
        } entries[] = {
            {u"first/applications/dup.desktop", u"Name=First Copy\n"_s},
            {u"second/applications/dup.desktop", u"Name=Second Copy\n"_s},
            {u"first/applications/shadow-hidden.desktop", u"Name=Hidden First\nHidden=true\n"_s},
            {u"second/applications/shadow-hidden.desktop",
             u"Name=Hidden Second\nIcon=kova-red\n"_s},
            {u"first/applications/shadow-nodisplay.desktop",
             u"Name=NoDisplay First\nNoDisplay=true\n"_s},
            {u"second/applications/shadow-nodisplay.desktop", u"Name=NoDisplay Second\n"_s},
            {u"first/applications/link.desktop",
             u"Type=Link\nName=Link First\nURL=http://127.0.0.1/\n"_s},
            {u"second/applications/link.desktop", u"Name=Link Second\n"_s},
            {u"first/applications/lower.desktop", u"Name=banana\n"_s},
            {u"second/applications/upper.desktop", u"Name=Banana\n"_s},
            {u"second/applications/cherry.desktop", u"Name=Cherry\n"_s},
            {u"second/applications/apple.desktop", u"Name=apple\n"_s},
            {u"first/applications/localised.desktop", u"Name=Hello\nName[ja]=こんにちは\n"_s},
            {u"first/applications/noicon.desktop", u"Name=No Icon\n"_s},
            {u"first/applications/red.desktop", u"Name=Red\nIcon=kova-red\n"_s},
            {u"first/applications/blue.desktop", u"Name=Blue\nIcon=kova-blue\n"_s},
            {u"first/applications/lost-icon.desktop", u"Name=Lost Icon\nIcon=kova-nowhere\n"_s},
            {u"first/applications/green-file.desktop",
             u"Name=Green File\nIcon="_s + pictures + u"/wide-green.png\n"_s},
            {u"first/applications/yellow-file.desktop",
             u"Name=Yellow File\nIcon="_s + pictures + u"/yellow.svg\n"_s},
            {u"first/applications/missing-file.desktop",
             u"Name=Missing File\nIcon="_s + pictures + u"/missing.png\n"_s},
            {u"first/applications/SHOUT.DESKTOP", u"Name=Upper Suffix\n"_s},
            {u"first/applications/sub/inner.desktop", u"Name=Inner\n"_s},
            {u"first/applications/sub/deeper/leaf.desktop", u"Name=Leaf\n"_s},
            {u"first/applications/notes.txt", u"Name=Not A Desktop File\n"_s},
            {u"data-home/applications/home-only.desktop", u"Name=Home Only\n"_s},
            {u"data-home/applications/user-wins.desktop", u"Name=User Copy\n"_s},
            {u"second/applications/user-wins.desktop", u"Name=System Copy\n"_s},
            {u"data-home/applications/user-hidden.desktop", u"Name=User Hidden\nHidden=true\n"_s},
            {u"first/applications/user-hidden.desktop", u"Name=System Hidden By User\n"_s},
            {u"data-home/applications/user-nodisplay.desktop",
             u"Name=User NoDisplay\nNoDisplay=true\n"_s},
            {u"second/applications/user-nodisplay.desktop", u"Name=System NoDisplay By User\n"_s},
            {u"second/applications/user-deleted.desktop", u"Name=System Deleted By User\n"_s},
            {u"data-home/applications/vendor/web.desktop", u"Name=User Web App\n"_s},
            {u"first/applications/vendor-web.desktop", u"Name=System Web App\n"_s},
            {u"home/.local/share/applications/home-default.desktop", u"Name=Home Default\n"_s},
        };
        for (const auto& entry : entries) {
            writeDesktopFile(entry.file, entry.lines);
        }
        // How users hide an application: a file holding the one key, which GIO alone would
        // not take for an application.
        writeFile(u"data-home/applications/user-deleted.desktop", "[Desktop Entry]\nHidden=true\n");
        // A link to a sibling is read under its own name, as GIO reads it.
        makeLink(u"first/applications/alias", path(u"first/applications/sub"));
    }

    static void makeLink(QStringView relative, const QString& target) {
        std::error_code error;
        std::filesystem::create_symlink(QFile::encodeName(target).toStdString(),
                                        QFile::encodeName(path(relative)).toStdString(), error);
        ASSERT_FALSE(error) << error.message();
    }

    // The name the list gives `bundleId`; nothing when the list leaves it out.
    static std::optional<QString> listedName(const QString& bundleId) {
        for (const AppInfo& app : catalog.installedApps()) {
            if (app.bundleId == bundleId) {
                return app.name;
            }
        }
        return std::nullopt;
    }

    static bool svgSupported() { return QImageReader::supportedImageFormats().contains("svg"); }

    static std::optional<QImage> decoded(const std::optional<QByteArray>& png) {
        if (!png) {
            return std::nullopt;
        }
        return QImage::fromData(*png, "PNG");
    }

    struct IconSettings {
        QStringList themeSearchPaths;
        QStringList fallbackSearchPaths;
        QString themeName;
        QString fallbackThemeName;
    };

    static inline const GioApplicationCatalog catalog;
    static inline QTemporaryDir* scratch = nullptr;
    static inline std::vector<std::pair<const char*, std::optional<QByteArray>>> savedEnvironment;
    static inline IconSettings savedIconSettings;
    static inline bool schemaCompiled = false;
};

// Skips when a component the test needs is missing; under CI=true that is a failure.
#define KOVA_REQUIRE(condition, what)                          \
    do {                                                       \
        if (!(condition)) {                                    \
            if (qEnvironmentVariable("CI") == u"true") {       \
                FAIL() << "needs " << (what) << ", missing";   \
            }                                                  \
            GTEST_SKIP() << "needs " << (what) << ", missing"; \
        }                                                      \
    } while (false)
#define KOVA_REQUIRE_SVG() KOVA_REQUIRE(svgSupported(), "Qt's SVG plugins (Debian: libqt6svg6)")
#define KOVA_REQUIRE_THEME_SETTING() \
    KOVA_REQUIRE(schemaCompiled, "glib-compile-schemas (Debian: libglib2.0-bin)")

// --- the list ---

TEST_F(GioApplicationCatalogTest, ListsEachApplicationOnceSortedByNameIgnoringCase) {
    // "banana" is found before "Banana" (first folder before second) and keeps its place.
    const QList<AppInfo> expected{
        {u"apple"_s, u"apple"_s},
        {u"lower"_s, u"banana"_s},
        {u"upper"_s, u"Banana"_s},
        {u"blue"_s, u"Blue"_s},
        {u"cherry"_s, u"Cherry"_s},
        {u"dup"_s, u"First Copy"_s},
        {u"green-file"_s, u"Green File"_s},
        {u"localised"_s, u"Hello"_s},
        {u"home-only"_s, u"Home Only"_s},
        {u"alias-inner"_s, u"Inner"_s},
        {u"sub-inner"_s, u"Inner"_s},
        {u"alias-deeper-leaf"_s, u"Leaf"_s},
        {u"sub-deeper-leaf"_s, u"Leaf"_s},
        {u"link"_s, u"Link Second"_s},
        {u"lost-icon"_s, u"Lost Icon"_s},
        {u"missing-file"_s, u"Missing File"_s},
        {u"noicon"_s, u"No Icon"_s},
        {u"red"_s, u"Red"_s},
        {u"user-wins"_s, u"User Copy"_s},
        {u"vendor-web"_s, u"User Web App"_s},
        {u"yellow-file"_s, u"Yellow File"_s},
    };
    // Left out: the second "dup"; Hidden and NoDisplay entries with the copies they shadow; the
    // Type=Link entry (its id falls through to the second folder); "SHOUT.DESKTOP"; notes.txt;
    // the copies the user's files override or hide; $HOME/.local/share, as XDG_DATA_HOME is
    // set. The missing folder is passed over.
    EXPECT_EQ(catalog.installedApps(), expected);
}

// XDG_DATA_HOME is read before the data folders: a user's desktop file overrides or hides the
// system's of the same id, as it does when the desktop looks the id up.
TEST_F(GioApplicationCatalogTest, TheUsersDesktopFilesComeFirst) {
    const struct {
        const char16_t* bundleId;
        const char16_t* name;  // nullptr: left out of the list
        const char* why;
    } cases[] = {
        {u"home-only", u"Home Only", "only the user has it"},
        {u"user-wins", u"User Copy", "the user's copy overrides the system's"},
        {u"user-hidden", nullptr, "the user's Hidden copy hides the system's"},
        {u"user-nodisplay", nullptr, "the user's NoDisplay copy hides the system's"},
        {u"user-deleted", nullptr, "a user's file of Hidden=true alone hides the system's"},
        {u"vendor-web", u"User Web App", "a subfolder's id overrides the same id"},
        {u"vendor/web", nullptr, "ids join subfolders with '-'"},
    };
    for (const auto& row : cases) {
        const auto expected = row.name ? std::optional(QString::fromUtf16(row.name)) : std::nullopt;
        EXPECT_EQ(listedName(QString::fromUtf16(row.bundleId)), expected) << row.why;
    }
}

// A link back up would repeat the tree under ever longer ids. GIO's own scan does not stop
// there, so the tree lies where GIO never looks: it read XDG_DATA_HOME before this test.
TEST_F(GioApplicationCatalogTest, ALinkBackToAParentFolderEndsTheDescent) {
    writeDesktopFile(u"looping/applications/sub/app.desktop", u"Name=In The Loop\n"_s);
    makeLink(u"looping/applications/sub/back", path(u"looping/applications"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"looping")));

    QStringList fromTheLoop;
    for (const AppInfo& app : catalog.installedApps()) {
        if (app.name == u"In The Loop") {
            fromTheLoop.append(app.bundleId);
        }
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data-home")));
    EXPECT_EQ(fromTheLoop, QStringList{u"sub-app"_s});
}

// An XDG_DATA_HOME that is unset, empty or relative is invalid, and $HOME/.local/share is used.
TEST_F(GioApplicationCatalogTest, TheUsersFolderDefaultsToTheLocalShareFolderOfHome) {
    const QString savedCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(u"")));  // so that "data-home" names a real folder
    const struct {
        const char* label;
        std::optional<QByteArray> value;
        const char16_t* found;  // the user's application that is listed; the other is not
    } cases[] = {
        {"absolute", QFile::encodeName(path(u"data-home")), u"home-only"},
        {"unset", std::nullopt, u"home-default"},
        {"empty", QByteArray(), u"home-default"},
        {"relative", QByteArrayLiteral("data-home"), u"home-default"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        if (row.value) {
            qputenv("XDG_DATA_HOME", *row.value);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
        const QString found = QString::fromUtf16(row.found);
        const QString other = found == u"home-only" ? u"home-default"_s : u"home-only"_s;
        EXPECT_TRUE(listedName(found).has_value()) << found.toStdString();
        EXPECT_FALSE(listedName(other).has_value()) << other.toStdString();
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"data-home")));
    ASSERT_TRUE(QDir::setCurrent(savedCurrent));
}

TEST_F(GioApplicationCatalogTest,
       NamesFollowTheLanguageOfTheMomentAndFallBackToTheUntranslatedName) {
    const struct {
        const char* language;
        const char16_t* name;
    } cases[] = {
        {"ja", u"こんにちは"},    {"en", u"Hello"}, {"ja_JP.UTF-8", u"こんにちは"},
        {"fr:ja", u"こんにちは"}, {"C", u"Hello"},
    };
    for (const auto& row : cases) {
        qputenv("LANGUAGE", row.language);
        QString name;
        for (const AppInfo& app : catalog.installedApps()) {
            if (app.bundleId == u"localised") {
                name = app.name;
            }
        }
        EXPECT_EQ(name, QString::fromUtf16(row.name)) << "LANGUAGE=" << row.language;
    }
    qputenv("LANGUAGE", "C");
}

TEST_F(GioApplicationCatalogTest, UnsetOrEmptyDataFoldersMeanTheXdgDefaults) {
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    const QList<AppInfo> defaults = catalog.installedApps();
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(catalog.installedApps(), defaults) << "unset";
    qputenv("XDG_DATA_DIRS", "");
    EXPECT_EQ(catalog.installedApps(), defaults) << "empty";
    qputenv("XDG_DATA_DIRS", fixtureDataDirs());
}

// --- icons ---

// Probes of a 128 x 128 picture as #aarrggbb: top left, top middle, centre, left middle,
// bottom right. A square icon fills the picture; a 2:1 one is a 128 x 64 band in the middle.
QStringList probes(const QImage& image) {
    QStringList colours;
    for (const QPoint point :
         {QPoint(0, 0), QPoint(64, 2), QPoint(64, 64), QPoint(0, 64), QPoint(127, 127)}) {
        colours.append(image.pixelColor(point).name(QColor::HexArgb));
    }
    return colours;
}

TEST_F(GioApplicationCatalogTest, DrawsThemedAndFileIconsIntoATransparentSquare) {
    KOVA_REQUIRE_SVG();
    KOVA_REQUIRE_THEME_SETTING();
    const QString red = u"#ffff0000"_s, green = u"#ff00ff00"_s, blue = u"#ff0000ff"_s,
                  yellow = u"#ffffff00"_s, clear = u"#00000000"_s;
    const struct {
        const char16_t* bundleId;
        const char* what;
        QStringList probes;
    } cases[] = {
        {u"red", "16 px PNG of the fallback theme, scaled up", {red, red, red, red, red}},
        {u"blue", "SVG of GNOME's chosen theme", {blue, blue, blue, blue, blue}},
        {u"green-file", "32 x 16 PNG by path", {clear, clear, green, green, clear}},
        {u"yellow-file", "SVG by path", {yellow, yellow, yellow, yellow, yellow}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto png = catalog.iconPNG(QString::fromUtf16(row.bundleId), 128);
        ASSERT_TRUE(png.has_value());
        EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
        const auto image = decoded(png);
        ASSERT_TRUE(image && !image->isNull());
        EXPECT_EQ(image->size(), QSize(128, 128));
        EXPECT_EQ(probes(*image), row.probes);
    }
}

TEST_F(GioApplicationCatalogTest, TheEdgeIsTheRequestedSizeRounded) {
    const struct {
        double size;
        int edge;
    } cases[] = {{128, 128}, {48.4, 48}, {1, 1}, {300, 300}};
    for (const auto& row : cases) {
        const auto image = decoded(catalog.iconPNG(u"red"_s, row.size));
        ASSERT_TRUE(image.has_value()) << row.size;
        EXPECT_EQ(image->size(), QSize(row.edge, row.edge)) << row.size;
    }
}

TEST_F(GioApplicationCatalogTest, GivesNothingWhenThereIsNoIconToDraw) {
    const struct {
        const char16_t* bundleId;
        double size;
        const char* why;
    } cases[] = {
        {u"org.example.NoSuchApp", 128, "unknown bundle id"},
        {u"", 128, "empty bundle id"},
        {u"../first/applications/red", 128, "a path is no bundle id"},
        {u"noicon", 128, "no Icon key"},
        {u"lost-icon", 128, "icon in no theme"},
        {u"missing-file", 128, "icon file missing"},
        {u"shadow-hidden", 128, "Hidden copy shadows the second one, which has an icon"},
        {u"red", 0, "zero size"},
        {u"red", -16, "negative size"},
        {u"red", std::nan(""), "not a number"},
        {u"red", ApplicationCatalog::largestIconEdge + 1.0, "above the largest edge"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(catalog.iconPNG(QString::fromUtf16(row.bundleId), row.size), std::nullopt)
            << row.why;
    }
}

// The threads start together on a cold icon loader, each going through the icons in its own
// order and at two sizes, so that lookups and cache fills meet.
TEST_F(GioApplicationCatalogTest, ThreadsRenderingAtOnceGetTheSameBytes) {
    KOVA_REQUIRE_SVG();
    KOVA_REQUIRE_THEME_SETTING();
    const QStringList bundleIds{u"red"_s, u"blue"_s, u"yellow-file"_s, u"green-file"_s};
    const double sizes[] = {128, 64};
    const qsizetype jobCount = bundleIds.size() * std::size(sizes);
    constexpr int threadCount = 8;
    constexpr int rounds = 4;
    const auto job = [&](qsizetype index) {
        return catalog.iconPNG(bundleIds[index % bundleIds.size()],
                               sizes[(index / bundleIds.size()) % std::size(sizes)]);
    };

    std::latch start(threadCount);
    std::vector<std::vector<std::optional<QByteArray>>> results(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (qsizetype n = 0; n < rounds * jobCount; ++n) {
                results[t].push_back(job((n + t) % jobCount));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (qsizetype index = 0; index < jobCount; ++index) {
        const auto reference = job(index);
        ASSERT_TRUE(reference.has_value()) << index;
        for (int t = 0; t < threadCount; ++t) {
            for (qsizetype n = (index - t + jobCount) % jobCount; n < rounds * jobCount;
                 n += jobCount) {
                EXPECT_EQ(results[t][n], reference) << "thread " << t << ", job " << index;
            }
        }
    }
}

// The views draw their symbols on the main thread while the catalog draws on workers: both take
// the one IconLoaderLock, so a themed icon waits while a view holds it.
TEST_F(GioApplicationCatalogTest, ThemedIconsWaitWhileAViewHoldsTheIconLoader) {
    std::atomic<bool> drawn = false;
    std::optional<QByteArray> png;
    std::optional<std::thread> worker;
    {
        const IconLoaderLock heldByAView;
        worker.emplace([&] {
            png = catalog.iconPNG(u"red"_s, 64);
            drawn = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(drawn) << "drawn while a view held the icon loader";
    }
    worker->join();
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(png.has_value());
}

// --- icon themes ---

// The theme is GNOME's choice when the platform names none (offscreen names none) and the
// theme is installed in one of the search paths.
TEST_F(GioApplicationCatalogTest, IconThemesComeFromTheDataFoldersAndGnomesChoice) {
    KOVA_REQUIRE_THEME_SETTING();
    const QStringList expected{
        path(u"home/.icons"),   path(u"data-home/icons"), path(u"first/icons"),
        path(u"missing/icons"), path(u"second/icons"),    u"/usr/share/pixmaps"_s,
    };
    EXPECT_EQ(QIcon::themeSearchPaths(), expected);
    EXPECT_EQ(QIcon::fallbackSearchPaths(), QStringList{u"/usr/share/pixmaps"_s});
    EXPECT_EQ(QIcon::fallbackThemeName(), u"hicolor"_s);
    EXPECT_EQ(QIcon::themeName(), savedIconSettings.themeName.isEmpty()
                                      ? u"KovaFixture"_s
                                      : savedIconSettings.themeName);
}

}  // namespace

}  // namespace kova
