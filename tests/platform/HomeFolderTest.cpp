#include <filesystem>
#include <optional>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/HomeFolder.h"
#include "support/QtPrinters.h"

namespace kova {
namespace {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

// A scratch folder holding "home" (HOME during each test) and the places around it.
class HomeFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        savedCurrent = QDir::currentPath();
        makeFolder(u"home");
        useHome(scratchPath(u"home"));
    }

    void TearDown() override {
        QDir::setCurrent(savedCurrent);
        if (savedHome) {
            qputenv("HOME", *savedHome);
        } else {
            qunsetenv("HOME");
        }
    }

    void useHome(const QString& path) {
        qputenv("HOME", QFile::encodeName(path));
        ASSERT_EQ(QDir::homePath(), path);  // the confining home follows HOME
    }

    QString scratchPath(QStringView relative) const {
        return scratch.filePath(relative.toString());
    }

    void makeFolder(QStringView relative) const {
        ASSERT_TRUE(QDir().mkpath(scratchPath(relative)));
    }

    void makeFile(QStringView relative) const {
        QFile file(scratchPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toString().toStdString();
        file.write(QByteArrayLiteral("x"));
    }

    void makeLink(QStringView relative, const QString& target) const {
        std::error_code error;
        fs::create_symlink(QFile::encodeName(target).toStdString(),
                           QFile::encodeName(scratchPath(relative)).toStdString(), error);
        ASSERT_FALSE(error) << error.message();
    }

    static QString canonical(const QString& existing) {
        return QFileInfo(existing).canonicalFilePath();
    }

    QTemporaryDir scratch;
    QString savedCurrent;
    std::optional<QByteArray> savedHome =
        qEnvironmentVariableIsSet("HOME") ? std::optional(qgetenv("HOME")) : std::nullopt;
};

enum class Current { unchanged, home, scratch };

struct ConfinementCase {
    const char16_t* path;  // <home>, <scratch> stand for those folders as HOME names them
    Current current;
    const char16_t* expected;  // <canon> is the canonical home; nullptr: refused
};

TEST_F(HomeFolderTest, ConfinesPathsToTheHomeFolderByWholeComponents) {
    makeFile(u"home/notes.txt");
    makeFolder(u"home/Documents");
    makeFile(u"home/Documents/report.txt");
    makeFolder(u"outside");
    makeFile(u"outside/secret.txt");
    makeFolder(u"home1");
    makeFile(u"home1/secret.txt");
    makeLink(u"home/linkOut", scratchPath(u"outside"));
    makeLink(u"home/linkUp", QStringLiteral("../outside"));
    makeLink(u"home/linkIn", QStringLiteral("Documents/report.txt"));
    makeLink(u"home/loopA", QStringLiteral("loopB"));
    makeLink(u"home/loopB", QStringLiteral("loopA"));
    makeLink(u"homeLink", scratchPath(u"home"));

    const ConfinementCase cases[] = {
        {u"<home>", Current::unchanged, u"<canon>"},
        {u"<home>/", Current::unchanged, u"<canon>"},
        {u"<home>/notes.txt", Current::unchanged, u"<canon>/notes.txt"},
        {u"<home>/Documents/../notes.txt", Current::unchanged, u"<canon>/notes.txt"},
        {u"<home>/Documents/../../outside/secret.txt", Current::unchanged, nullptr},
        {u"<home>/Documents/../..", Current::unchanged, nullptr},
        {u"<home>/linkOut", Current::unchanged, nullptr},
        {u"<home>/linkOut/secret.txt", Current::unchanged, nullptr},
        {u"<home>/linkUp/secret.txt", Current::unchanged, nullptr},
        {u"<home>/linkIn", Current::unchanged, u"<canon>/Documents/report.txt"},
        {u"<scratch>/homeLink/notes.txt", Current::unchanged, u"<canon>/notes.txt"},
        {u"<scratch>/home1", Current::unchanged, nullptr},
        {u"<scratch>/home1/secret.txt", Current::unchanged, nullptr},
        {u"Documents/report.txt", Current::home, u"<canon>/Documents/report.txt"},
        {u".", Current::home, u"<canon>"},
        {u"home/notes.txt", Current::scratch, u"<canon>/notes.txt"},
        {u"outside/secret.txt", Current::scratch, nullptr},
        {u"notes.txt", Current::scratch, nullptr},
        {u"", Current::home, nullptr},
        {u"<home>//Documents/./report.txt", Current::unchanged, u"<canon>/Documents/report.txt"},
        {u"<home>/missing/deeper.txt", Current::unchanged, u"<canon>/missing/deeper.txt"},
        {u"<home>/missing/../../outside", Current::unchanged, nullptr},
        {u"<home>/missing/../linkOut/secret.txt", Current::unchanged, nullptr},
        {u"<scratch>/nowhere", Current::unchanged, nullptr},
        {u"<home>/loopA", Current::unchanged, nullptr},
        {u"/", Current::unchanged, nullptr},
    };
    const QString canon = canonical(scratchPath(u"home"));
    for (const ConfinementCase& c : cases) {
        const auto fill = [&](const char16_t* text) {
            return QString::fromUtf16(text)
                .replace(u"<home>"_s, scratchPath(u"home"))
                .replace(u"<scratch>"_s, scratch.path())
                .replace(u"<canon>"_s, canon);
        };
        if (c.current != Current::unchanged) {
            ASSERT_TRUE(QDir::setCurrent(c.current == Current::home ? scratchPath(u"home")
                                                                    : scratch.path()));
        }
        const auto expected = c.expected ? std::optional(fill(c.expected)) : std::nullopt;
        EXPECT_EQ(HomeFolder::resolveInside(fill(c.path)), expected)
            << QString::fromUtf16(c.path).toStdString();
        ASSERT_TRUE(QDir::setCurrent(savedCurrent));
    }
}

TEST_F(HomeFolderTest, RefusesAPathHoldingANul) {
    makeFolder(u"home/Documents");
    // The system would read the name only up to the NUL, inside home; the caller would get a
    // path that names no file.
    EXPECT_EQ(HomeFolder::resolveInside(scratchPath(u"home/Documents") + QChar(u'\0') +
                                        QStringLiteral("x")),
              std::nullopt);
}

TEST_F(HomeFolderTest, AHomeReachedThroughALinkConfinesToItsTarget) {
    makeFile(u"home/notes.txt");
    makeLink(u"homeLink", scratchPath(u"home"));
    useHome(scratchPath(u"homeLink"));
    const QString canon = canonical(scratchPath(u"home"));

    EXPECT_EQ(HomeFolder::confiningHome(), canon);
    EXPECT_EQ(HomeFolder::resolveInside(scratchPath(u"home/notes.txt")), canon + u"/notes.txt"_s);
    EXPECT_EQ(HomeFolder::resolveInside(scratchPath(u"homeLink")), canon);
}

struct HomeCase {
    const char* label;
    const char16_t* home;  // HOME; <scratch> stands for the scratch folder
    bool confines;         // false: nothing lies inside
};

// A home whose canonical form is "/" would hold every path of the machine.
TEST_F(HomeFolderTest, AHomeThatIsTheRootFolderConfinesNothing) {
    makeFile(u"home/notes.txt");
    makeFile(u"outside.txt");
    makeLink(u"rootLink", QStringLiteral("/"));
    makeLink(u"climbsToRoot", QStringLiteral("../../../../../../../../../../../../.."));
    makeLink(u"loopA", QStringLiteral("loopB"));
    makeLink(u"loopB", QStringLiteral("loopA"));
    const HomeCase cases[] = {
        {"a normal folder", u"<scratch>/home", true},
        {"the root folder", u"/", false},
        {"the root folder spelt with two slashes", u"//", false},
        {"empty, which Qt takes for the root folder", u"", false},
        {"a link to the root folder", u"<scratch>/rootLink", false},
        {"a link climbing to the root folder", u"<scratch>/climbsToRoot", false},
        {"a link loop, which resolves to nothing", u"<scratch>/loopA", false},
    };
    const QString canon = canonical(scratchPath(u"home"));
    const QString inside = scratchPath(u"home/notes.txt");
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString home = QString::fromUtf16(c.home).replace(u"<scratch>"_s, scratch.path());
        qputenv("HOME", QFile::encodeName(home));

        const auto expected = [&](const QString& value) {
            return c.confines ? std::optional(value) : std::nullopt;
        };
        EXPECT_EQ(HomeFolder::confiningHome(), expected(canon));
        EXPECT_EQ(HomeFolder::resolveInside(QDir::homePath()), expected(canon));
        EXPECT_EQ(HomeFolder::resolveInside(inside), expected(canon + u"/notes.txt"_s));
        EXPECT_EQ(HomeFolder::resolveInside(scratchPath(u"outside.txt")), std::nullopt);
        EXPECT_EQ(HomeFolder::resolveInside(u"/"_s), std::nullopt);
    }
}

}  // namespace
}  // namespace kova
