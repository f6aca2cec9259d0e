#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

class QTimer;

class QMenu;

namespace kova {

class CompanionMenuView;
class DesktopNotifications;

// Where the panel lives: a status-area icon whose left click drops the panel as a frameless
// popup under it and whose right click offers the panel, the editor and quitting; where the
// desktop has no system tray, the panel as a small normal window, open from the start so that
// the pairing code is always within reach. Closing that window ends the companion, as closing
// an application's only window does.
class TrayPanel : public QObject {
    Q_OBJECT

  public:
    explicit TrayPanel(CompanionMenuView& panel, QObject* parent = nullptr);
    ~TrayPanel() override;

    // Chooses the tray when the desktop has one, the window otherwise, and shows it.
    void start();
    bool usesTray() const { return m_tray != nullptr; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // The tray icon's menu: パネルを開く, KOVA.HUB を編集…, 終了.
    QMenu* contextMenu() const { return m_menu.get(); }

    // Drops the popup under the icon, or brings the window to the front.
    void showPanel();
    // Drops the popup for a tray icon at `icon` on a screen whose free area is `area`, and
    // keeps it there while it grows and shrinks (see popupPosition()). The popup is never
    // taller than the area: what does not fit scrolls inside it.
    void showPopupAt(const QRect& icon, const QRect& area);
    // The same, asked for by a click on another window (Qt's balloon, which sits over the
    // icon): the popup opens once every mouse button is up again. Opened while the button is
    // still down, the popup is closed by the end of that very click on X11.
    void showPopupAfterClick(const QRect& icon, const QRect& area);

    // A phone's request, for a user who may not be looking at the panel: a desktop
    // notification (or Qt's balloon where no notification daemon runs) while the popup is
    // closed; nothing over the open popup, which shows the request itself; with no tray, the
    // window comes to the front.
    void notify(const QString& title, const QString& message);

    enum class NotificationRoute { panel, none, desktop, balloon };
    static NotificationRoute notificationRoute(bool hasTray, bool panelVisible,
                                               bool hasNotificationDaemon, bool hasBalloons);

    // Which side of the icon a popup of `panel` size opens on: below, unless there is no room
    // below (a tray at the bottom).
    enum class PopupSide { below, above };
    static PopupSide popupSide(const QRect& icon, const QSize& panel, const QRect& area);
    // Where that popup goes, centred on the icon: below it, its top edge stays put whatever
    // its height; above it, its bottom edge does. Either way it is kept inside the area
    // (a popup higher than the area starts at its top).
    static QPoint popupPosition(const QRect& icon, const QSize& panel, const QRect& area,
                                PopupSide side);
    static QPoint popupPosition(const QRect& icon, const QSize& panel, const QRect& area);

  Q_SIGNALS:
    // The panel's window was closed (no tray).
    void windowClosed();
    // From the tray icon's menu.
    void editorRequested();
    void quitRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void startTray();
    void startWindow();
    void buildMenu();
    void activated(QSystemTrayIcon::ActivationReason reason);
    void togglePopup();
    void showPanelAfterClick();
    void showPopupWhenButtonsAreUp();
    QRect iconGeometry() const;
    QRect freeAreaAround(const QRect& icon) const;
    void followHeight();
    void withdrawNotifications();
    void updateTrayIcon();

    CompanionMenuView& m_panel;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    DesktopNotifications* m_notifications = nullptr;
    bool m_statusNotifierHost = false;
    bool m_balloonShown = false;
    QElapsedTimer m_sinceHidden;
    QTimer* m_afterClick = nullptr;  // waits for the mouse buttons to come up
    QElapsedTimer m_sinceAskedAfterClick;

    // The icon and the free area the open popup was placed for, and on which side.
    bool m_anchored = false;
    QRect m_anchorIcon;
    QRect m_anchorArea;
    PopupSide m_anchorSide = PopupSide::below;
};

}  // namespace kova
