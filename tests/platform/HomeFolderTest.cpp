#include <optional>

#include <QDir>
#include <gtest/gtest.h>

#include "platform/HomeFolder.h"
#include "support/QtPrinters.h"
#include "support/ScratchTreeTest.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;

using HomeFolderTest = ScratchTreeTest;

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

// A home whose canonical form is "/" would hold every path of the machine.
TEST_F(HomeFolderTest, AHomeThatIsTheRootFolderConfinesNothing) {
    makeFile(u"home/notes.txt");
    makeFile(u"outside.txt");
    makeRootHomes();
    const QString canon = canonical(scratchPath(u"home"));
    const QString inside = scratchPath(u"home/notes.txt");
    for (const HomeCase& c : rootHomeCases) {
        SCOPED_TRACE(c.label);
        useHomeOf(c);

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
