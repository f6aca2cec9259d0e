// The editor window around its view, against the phones in memory: when it asks for the
// settings, its title and its toolbar, its close and quit keys, and the geometry it keeps.
#include <memory>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "app/EditorWindow.h"
#include "editor/EditorView.h"

namespace kova {
namespace {

// Puts an EditorWindow around the in-memory deckSync and checks what the window adds to its view:
// the first request for settings, the title, the toolbar, the shortcuts and the stored geometry.
// SetUp() builds the window without showing it, so each test decides when that happens. Further
// windows built on the same scratch settings see what an earlier one saved.
class EditorWindowTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        window = std::make_unique<EditorWindow>(deckSync, &scratchSettings());
    }

    // The offscreen platform makes a window active when asked once it is exposed; the
    // shortcuts need an active window.
    void showActive() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QToolBar* toolbar() const {
        return window->findChild<QToolBar*>(QStringLiteral("editorToolbar"));
    }

    std::unique_ptr<EditorWindow> window;
};

// Building the window asks for nothing. The first show makes the one request, and hiding and
// showing again adds none.
TEST_F(EditorWindowTest, AsksThePhonesForTheirSettingsWhenFirstShownOnly) {
    EXPECT_EQ(deckSync.settingsRequests, 0);
    window->show();
    EXPECT_EQ(deckSync.settingsRequests, 1);
    window->hide();
    window->show();
    EXPECT_EQ(deckSync.settingsRequests, 1);
}

TEST_F(EditorWindowTest, TitleFollowsTheSelectionAndTheToolbarComesWithTheEditor) {
    const QString ownTitle = QString::fromUtf8("KOVA.HUB を編集");
    window->show();
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_EQ(window->windowTitle(), ownTitle);
    EXPECT_FALSE(toolbar()->isVisible());

    phoneSends(
        ProfileDocument{1, {deck(QString::fromUtf8("ホーム")), deck(QStringLiteral("Work"))}, 0});
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("ホーム"));
    EXPECT_TRUE(toolbar()->isVisible());
    window->view()->select(EditorSelection::profile(1));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Work"));
    window->view()->select(EditorSelection::appearance());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("外観"));
    window->view()->select(std::nullopt);
    EXPECT_EQ(window->windowTitle(), ownTitle);

    window->view()->select(EditorSelection::profile(0));
    // A deck is selected at this point, so the window's own title returns because the phone left
    // and not because the selection was cleared.
    deckSync.setConnected(false);
    EXPECT_EQ(window->windowTitle(), ownTitle);
    EXPECT_FALSE(toolbar()->isVisible());
}

TEST_F(EditorWindowTest, CloseKeysCloseTheWindowAndQuitKeysAskToQuit) {
    showActive();
    QSignalSpy quit(window.get(), &EditorWindow::quitRequested);
    // Quit goes first because Ctrl+W hides the window its shortcuts need. Ctrl+Q only emits the
    // signal and leaves the window open; acting on it is up to the receiver.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(EditorWindowTest, SizeAndPlaceComeBackOnAScreenThatIsStillThere) {
    const QRect moved(130, 90, 900, 610);
    window->show();
    window->setGeometry(moved);
    // Closing is what stores the geometry the next window reads.
    window->close();
    EXPECT_TRUE(scratchSettings().contains(EditorWindow::geometryKey));

    EditorWindow again(deckSync, &scratchSettings());
    EXPECT_EQ(again.geometry(), moved);

    // The stored rectangle is still there but its screen no longer matches, so the new window
    // opens at the default size.
    scratchSettings().setValue(EditorWindow::screenKey, QStringLiteral("HDMI-unplugged"));
    EditorWindow elsewhere(deckSync, &scratchSettings());
    EXPECT_EQ(elsewhere.size(), EditorWindow::defaultSize);
}

}  // namespace
}  // namespace kova
