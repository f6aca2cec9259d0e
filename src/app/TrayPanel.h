#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSystemTrayIcon>

namespace kova {

class CompanionMenuView;

// Where the panel lives: a status-area icon whose left click drops the panel as a frameless
// popup under it; where the desktop has no system tray, the panel as a small normal window,
// open from the start so that the pairing code is always within reach. Closing that window
// ends the companion, as closing an application's only window does.
class TrayPanel : public QObject {
    Q_OBJECT

  public:
    explicit TrayPanel(CompanionMenuView& panel, QObject* parent = nullptr);

    // Chooses the tray when the desktop has one, the window otherwise, and shows it.
    void start();
    bool usesTray() const { return m_tray != nullptr; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    // Drops the popup under the icon, or brings the window to the front.
    void showPanel();
    // A desktop notification from the icon; with no tray, the window comes to the front.
    void notify(const QString& title, const QString& message);

    // Where a popup of `panel` size goes for a tray icon at `icon` on a screen whose free area
    // is `area`: centred under the icon, above it when there is no room below (a tray at the
    // bottom), and inside the area.
    static QPoint popupPosition(const QRect& icon, const QSize& panel, const QRect& area);

  Q_SIGNALS:
    // The panel's window was closed (no tray).
    void windowClosed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void startTray();
    void startWindow();
    void activated(QSystemTrayIcon::ActivationReason reason);
    void togglePopup();
    QPoint popupPosition() const;
    void updateTrayIcon();

    CompanionMenuView& m_panel;
    QSystemTrayIcon* m_tray = nullptr;
    QElapsedTimer m_sinceHidden;
};

}  // namespace kova
