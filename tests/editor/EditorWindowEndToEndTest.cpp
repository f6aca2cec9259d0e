// The companion's editor window in this process, with kovahub-phone as the phone in another:
// it pairs, serves a settings file and writes back what the editor pushes. A deck added through
// the editor's own menu ends up in the phone's file.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/EditorWindow.h"
#include "editor/EditorNotice.h"
#include "editor/EditorView.h"
#include "hub/HubFixture.h"
#include "model/Json.h"
#include "support/EventLoopWait.h"
#include "support/PhoneProgram.h"

namespace kova {
namespace {

// Takes one deck from the editor's template menu through the listener to a phone in another
// process, and on into that phone's settings file. The phone program runs twice with the same home
// directory: once to pair, which must finish first, and once to serve the file with writing
// allowed. The order is fixed: the file exists before it is served, the phone is authorized before
// the window is shown, and the decks have arrived before the menu is used. Each wait gives up
// after 10 seconds.
QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class EditorWindowEndToEnd : public HubFixture {
  protected:
    // The connection options come before the command, and the port is asked of the listener on
    // every call.
    QStringList phoneArguments(const QStringList& command) const {
        return QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("--port"), QString::number(listener->port())} +
               command;
    }

    // A file that cannot be opened gives empty text and not a failure, so the file can be polled
    // while the phone is writing it.
    QByteArray fileText() const {
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir phoneHome;
    // Initialized from phoneHome, so it must stay declared after it.
    QString settingsPath = phoneHome.filePath(QStringLiteral("settings.json"));
};

TEST_F(EditorWindowEndToEnd, DeckAddedFromATemplateReachesThePhonesFile) {
    const PhoneRun paired =
        PhoneProcess(phoneArguments({QStringLiteral("pair"), QStringLiteral("--code"),
                                     listener->pairingCode(), QStringLiteral("--name"),
                                     QStringLiteral("Terminal phone")}),
                     phoneHome.path())
            .finish();
    ASSERT_EQ(paired.exitCode, 0) << paired.err.toStdString();

    const DeckPage page{QUuid::createUuid(), QString::fromUtf8("ページ 1"), {}};
    // One home deck with one page, so the Finder deck to come will be the second profile.
    const ProfileDocument start{2,
                                {DeckProfile{QUuid::createUuid(),
                                             QString::fromUtf8("ホーム"),
                                             {page},
                                             std::nullopt,
                                             QStringLiteral("house")}},
                                0};
    {
        // The block closes the file, and so flushes it, before the phone process is started to
        // read it.
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(start.toExportText());
    }
    PhoneProcess serving(phoneArguments({QStringLiteral("settings"), QStringLiteral("serve"),
                                         settingsPath, QStringLiteral("--write")}),
                         phoneHome.path());
    ASSERT_TRUE(waitUntil([&] { return listener->hasAuthorizedClient(); }, 10s));

    EditorWindow window(*listener, settings.get());
    window.show();  // asks the phone for its settings
    ASSERT_TRUE(waitUntil([&] { return listener->latestProfileDoc().has_value(); }, 10s));
    auto* states = window.view()->findChild<QStackedWidget*>();
    ASSERT_NE(states->currentWidget(), window.view()->findChild<EditorNotice*>());

    auto* addButton = window.findChild<QToolButton*>(QStringLiteral("addProfile"));
    ASSERT_NE(addButton, nullptr);
    QMenu* templates = addButton->menu()->findChild<QMenu*>(QStringLiteral("addFromTemplate"));
    ASSERT_NE(templates, nullptr);
    // Found by its visible text, so the entry has to keep the name "Finder".
    QAction* finder = menuAction(templates, QStringLiteral("Finder"));
    ASSERT_NE(finder, nullptr);
    finder->trigger();

    ASSERT_TRUE(waitUntil(
        [&] {
            try {
                // The decks are looked for under "profileDoc" or at the top level, since the file
                // starts as a bare exported document and may be written back inside a wrapper. One
                // starting deck plus the added one makes two, with Finder at position 1.
                const Json saved = parseJson(fileText());
                const Json& profiles = saved.contains("profileDoc")
                                           ? saved.at("profileDoc").at("profiles")
                                           : saved.at("profiles");
                return profiles.size() == 2 && profiles.at(1).at("name") == "Finder";
            } catch (const std::exception&) {
                return false;  // not written yet, or being replaced
            }
        },
        10s))
        << fileText().toStdString();
    // The title follows the selection, so this also shows that the new deck was selected.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Finder"));
}

}  // namespace
}  // namespace kova
