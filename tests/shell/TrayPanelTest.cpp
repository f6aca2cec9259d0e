#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/TrayPanel.h"
#include "shell/PanelFixture.h"
#include "support/PhonePairing.h"

namespace kova {
namespace {

QString japanese(const char* text) {
    return QString::fromUtf8(text);
}

// A 1280 × 800 screen; the panel is 300 × 460; icons are 24 px square.
TEST(TrayPanel, ThePopupDropsUnderTheIconAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize panel(300, 460);
    const struct {
        const char* where;
        QRect icon;
        QPoint expected;
    } cases[] = {
        {"top bar, middle", {600, 0, 24, 24}, {462, 28}},
        {"top bar, right end", {1250, 0, 24, 24}, {980, 28}},
        {"top bar, left end", {4, 0, 24, 24}, {0, 28}},
        {"bottom panel: above the icon", {600, 776, 24, 24}, {462, 312}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TrayPanel::popupPosition(test.icon, panel, screen), test.expected) << test.where;
    }
}

TEST(TrayPanel, OnASecondScreenThePopupStaysOnThatScreen) {
    const QRect right(1280, 0, 1920, 1080);
    EXPECT_EQ(TrayPanel::popupPosition({3170, 0, 24, 24}, {300, 460}, right), QPoint(2900, 28));
}

// The popup opened at 460 high and then changes height (a request arrives, is answered): it
// keeps the edge at the icon while it fits, is pushed back inside the screen when it does not,
// and returns to the icon when it shrinks again.
TEST(TrayPanel, ThePopupKeepsTheEdgeAtTheIconWhateverItsHeight) {
    const QRect screen(0, 0, 1280, 800);
    const QRect top(600, 0, 24, 24);
    const QRect bottom(600, 776, 24, 24);
    ASSERT_EQ(TrayPanel::popupSide(top, {300, 460}, screen), TrayPanel::PopupSide::below);
    ASSERT_EQ(TrayPanel::popupSide(bottom, {300, 460}, screen), TrayPanel::PopupSide::above);
    const struct {
        const char* what;
        QRect icon;
        TrayPanel::PopupSide side;
        int height;
        int top;
    } cases[] = {
        {"below, grown and fitting: top edge stays", top, TrayPanel::PopupSide::below, 600, 28},
        {"below, grown past the screen: bottom on the screen's", top, TrayPanel::PopupSide::below,
         790, 10},
        {"below, higher than the screen: from its top", top, TrayPanel::PopupSide::below, 900, 0},
        {"below, shrunk: back under the icon", top, TrayPanel::PopupSide::below, 380, 28},
        {"above, grown and fitting: bottom edge stays", bottom, TrayPanel::PopupSide::above, 600,
         172},
        {"above, grown past the screen's top: top on the screen's", bottom,
         TrayPanel::PopupSide::above, 790, 0},
        {"above, shrunk: back over the icon", bottom, TrayPanel::PopupSide::above, 380, 392},
    };
    for (const auto& test : cases) {
        const QPoint at =
            TrayPanel::popupPosition(test.icon, {300, test.height}, screen, test.side);
        EXPECT_EQ(at, QPoint(462, test.top)) << test.what;
    }
}

// Only one notice at a time, never over the open popup: it shows the request itself.
TEST(TrayPanel, NotificationsGoToTheDaemonThenTheBalloonAndNeverOverTheOpenPanel) {
    using Route = TrayPanel::NotificationRoute;
    const struct {
        bool tray, panelVisible, daemon, balloons;
        Route expected;
    } cases[] = {
        {false, true, true, true, Route::panel},    {true, true, true, true, Route::none},
        {true, true, false, true, Route::none},     {true, false, true, true, Route::desktop},
        {true, false, true, false, Route::desktop}, {true, false, false, true, Route::balloon},
        {true, false, false, false, Route::panel},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(
            TrayPanel::notificationRoute(test.tray, test.panelVisible, test.daemon, test.balloons),
            test.expected)
            << test.tray << test.panelVisible << test.daemon << test.balloons;
    }
}

// A window that does `pressed` on a press of the mouse and closes, as Qt's balloon does.
class ClickTarget : public QWidget {
  public:
    explicit ClickTarget(std::function<void()> pressed)
        : QWidget(nullptr, Qt::ToolTip), m_pressed(std::move(pressed)) {}

  protected:
    void mousePressEvent(QMouseEvent*) override {
        close();
        m_pressed();
    }

  private:
    std::function<void()> m_pressed;
};

class TrayPanelTest : public PanelFixture {
  protected:
    CompanionMenuView& makePanel() {
        panel = std::make_unique<CompanionMenuView>(*listener, &trust, *autostart);
        return *panel;
    }
};

TEST_F(TrayPanelTest, TheIconsMenuOpensThePanelTheEditorAndQuits) {
    TrayPanel tray(makePanel());
    QMenu* menu = tray.contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    EXPECT_EQ(texts, (QStringList{japanese("パネルを開く"), japanese("KOVA.HUB を編集…"),
                                  QStringLiteral("--"), japanese("終了")}));

    QSignalSpy editor(&tray, &TrayPanel::editorRequested);
    QSignalSpy quit(&tray, &TrayPanel::quitRequested);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor.size(), 1);
    EXPECT_EQ(quit.size(), 0);
    menu->actions().at(3)->trigger();
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(panel->isVisible());
    menu->actions().at(0)->trigger();  // with no tray: the window
    EXPECT_TRUE(panel->isVisible());
}

// A phone's request grows the open popup and the answer shrinks it: it stays under the icon at
// the top of the screen, and over the icon of a bottom panel.
TEST_F(TrayPanelTest, TheOpenPopupFollowsItsHeightFromTheIconsEdge) {
    user = User::away;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool atTheTop : {true, false}) {
        SCOPED_TRACE(atTheTop ? "icon at the top" : "icon at the bottom");
        TrayPanel tray(makePanel());
        const QRect icon(area.center().x(), atTheTop ? area.top() : area.bottom() - 23, 24, 24);
        tray.showPopupAt(icon, area);
        ASSERT_TRUE(panel->isVisible());
        const QRect before = panel->geometry();

        PhoneConnection& phone = connectPhone();
        helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("id-aya"),
                           japanese("Aya の iPhone"));
        ASSERT_TRUE(waitUntil([&] { return panel->height() > before.height(); }));
        const QRect grown = panel->geometry();
        ASSERT_TRUE(child<QWidget>("pairingRequest")->isVisible());
        EXPECT_TRUE(area.contains(grown)) << grown.y() << " " << grown.height();
        if (atTheTop) {
            EXPECT_EQ(grown.top(), before.top());
        } else {
            EXPECT_EQ(grown.bottom(), before.bottom());
        }

        click("refusePairing");
        ASSERT_TRUE(waitUntil([&] { return panel->height() == before.height(); }))
            << panel->height() << " " << before.height() << " " << grown.height();
        EXPECT_EQ(panel->geometry(), before);
        panel->hide();
        phones.clear();
    }
}

// A free area lower than the panel with a request (a small screen, a large font): the popup
// takes the area's height, inside it, with 許可 and 終了 within reach; so it stays as the
// request comes and goes, under an icon at the top and over one at the bottom.
TEST_F(TrayPanelTest, ATallPopupOnASmallAreaStaysWhollyInsideIt) {
    user = User::away;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect area(screen.left(), screen.top(), screen.width(), 360);
    for (const bool atTheTop : {true, false}) {
        SCOPED_TRACE(atTheTop ? "icon at the top" : "icon at the bottom");
        TrayPanel tray(makePanel());
        panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);  // as in a tray
        const QRect icon(area.center().x(), atTheTop ? area.top() : area.bottom() - 23, 24, 24);
        tray.showPopupAt(icon, area);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_TRUE(area.contains(panel->geometry())) << panel->y() << " " << panel->height();

        PhoneConnection& phone = connectPhone();
        helloAndSubmitCode(phone, listener->pairingCode(), QStringLiteral("id-aya"),
                           japanese("Aya の iPhone"));
        ASSERT_TRUE(waitUntil([&] { return child<QWidget>("pairingRequest")->isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(panel->geometry(), QRect(panel->x(), area.top(), panel->width(), area.height()));
        auto* allow = child<QWidget>("allowPairing");
        EXPECT_TRUE(
            panel->rect().contains(QRect(allow->mapTo(panel.get(), QPoint()), allow->size())));
        auto* scroll = child<QScrollArea>("panelScroll");
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        scroll->ensureWidgetVisible(child<QWidget>("quit"));
        auto* quit = child<QWidget>("quit");
        EXPECT_TRUE(scroll->viewport()->rect().contains(
            QRect(quit->mapTo(scroll->viewport(), QPoint()), quit->size())));

        click("refusePairing");
        ASSERT_TRUE(waitUntil([&] { return !child<QWidget>("pairingRequest")->isVisible(); }));
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(panel->geometry())) << panel->y() << " " << panel->height();
        panel->hide();
        phones.clear();
    }
}

// Qt's balloon sits over the tray icon; a click on it (meant for the icon, or for the balloon)
// asks for the panel while the mouse button is still down. The popup opens once the click has
// ended, under the icon, and stays open. (On X11 a popup opened mid-click was closed by the
// end of that click; tools/desktop-screenshot/tray-clicks.sh shows it under openbox and trayer.)
TEST_F(TrayPanelTest, APopupAskedForInTheMiddleOfAClickOpensAfterIt) {
    TrayPanel tray(makePanel());
    panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(area.right() - 23, area.top(), 24, 24);
    bool openedDuringThePress = true;
    ClickTarget balloon([&] {
        tray.showPopupAfterClick(icon, area);
        openedDuringThePress = panel->isVisible();
    });
    balloon.setGeometry(area.right() - 300, area.top() + 12, 300, 76);
    balloon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));

    QTest::mouseClick(&balloon, Qt::LeftButton, {}, QPoint(290, 4));
    EXPECT_FALSE(openedDuringThePress);
    EXPECT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    QTest::qWait(100);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), TrayPanel::popupPosition(icon, panel->size(), area));
    panel->hide();
}

}  // namespace
}  // namespace kova
