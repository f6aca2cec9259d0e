// The editor window around its view, against the phones in memory: when it asks for the
// settings, its title and its toolbar.
#include <memory>

#include <QToolBar>
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "app/EditorWindow.h"
#include "editor/EditorView.h"

namespace kova {
namespace {

class EditorWindowTest : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        window = std::make_unique<EditorWindow>(deckSync);
    }

    QToolBar* toolbar() const {
        return window->findChild<QToolBar*>(QStringLiteral("editorToolbar"));
    }

    std::unique_ptr<EditorWindow> window;
};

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
    deckSync.setConnected(false);
    EXPECT_EQ(window->windowTitle(), ownTitle);
    EXPECT_FALSE(toolbar()->isVisible());
}

}  // namespace
}  // namespace kova
