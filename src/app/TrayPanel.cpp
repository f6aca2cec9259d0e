#include "app/TrayPanel.h"

#include <algorithm>

#include <QCursor>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "app/CompanionMenuView.h"
#include "app/DesktopNotifications.h"
#include "app/StatusNotifierHost.h"
#include "app/TrayIconPainter.h"
#include "model/UserText.h"
#include "platform/linux/X11TrayColours.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

// A click on the icon while the popup is open closes the popup first (the click is outside
// it); the same click must not open it again.
constexpr qint64 reopenGuardMs = 250;
constexpr int popupGap = 4;  // between the icon and the popup
// How often, and how long at most, a popup asked for mid-click waits for the click to end.
constexpr int clickEndPollMs = 15;
constexpr qint64 clickEndWaitMs = 2000;

QColor toQColor(const TrayColour& colour) {
    return QColor::fromRgba64(colour.red, colour.green, colour.blue);
}

// The foreground colour an XEmbed tray asks for; none elsewhere (Wayland has no XEmbed).
std::optional<QColor> trayForeground() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    const std::optional<TrayColours> colours = readX11TrayColours();
    if (!colours) {
        return std::nullopt;
    }
    return toQColor(colours->foreground);
}

}  // namespace

TrayPanel::TrayPanel(CompanionMenuView& panel, QObject* parent)
    : QObject(parent), m_panel(panel), m_menu(std::make_unique<QMenu>()) {
    m_panel.installEventFilter(this);
    buildMenu();
}

TrayPanel::~TrayPanel() = default;

void TrayPanel::buildMenu() {
    connect(m_menu->addAction(userText("パネルを開く")), &QAction::triggered, this,
            &TrayPanel::showPanel);
    connect(m_menu->addAction(userText("KOVA.HUB を編集…")), &QAction::triggered, this,
            &TrayPanel::editorRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(userText("終了")), &QAction::triggered, this,
            &TrayPanel::quitRequested);
}

void TrayPanel::start() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        startTray();
    } else {
        startWindow();
    }
}

void TrayPanel::startTray() {
    m_panel.setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    m_statusNotifierHost = hasStatusNotifierHost(bus);
    m_notifications = new DesktopNotifications(bus, this);
    connect(m_notifications, &DesktopNotifications::activated, this,
            &TrayPanel::showPanelAfterClick);
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("KOVA.HUB Companion"));
    m_tray->setContextMenu(m_menu.get());
    updateTrayIcon();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &TrayPanel::updateTrayIcon);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayPanel::activated);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayPanel::showPanelAfterClick);
    m_tray->show();
}

void TrayPanel::startWindow() {
    m_panel.setWindowFlags(Qt::Window);
    m_panel.setWindowTitle(QStringLiteral("KOVA.HUB Companion"));
    m_panel.show();
}

// A StatusNotifierItem host draws the themed symbolic icon in its own colours (the drawn badge
// where the theme lacks it); an XEmbed tray shows the pixels it is given, in its own
// foreground colour where it names one.
void TrayPanel::updateTrayIcon() {
    if (m_statusNotifierHost) {
        m_tray->setIcon(QIcon::fromTheme(QStringLiteral("kovahub-companion-symbolic"),
                                         TrayIconPainter::icon(std::nullopt)));
        return;
    }
    m_tray->setIcon(TrayIconPainter::icon(trayForeground()));
}

void TrayPanel::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        togglePopup();
    }
    // Trays set their colours when they start or change theme, which they tell nobody.
    if (!m_statusNotifierHost) {
        updateTrayIcon();
    }
}

void TrayPanel::togglePopup() {
    if (m_panel.isVisible()) {
        m_panel.hide();
        return;
    }
    if (m_sinceHidden.isValid() && m_sinceHidden.elapsed() < reopenGuardMs) {
        return;
    }
    showPanel();
}

void TrayPanel::showPanel() {
    if (m_tray == nullptr) {
        m_panel.show();
        m_panel.raise();
        m_panel.activateWindow();
        return;
    }
    const QRect icon = iconGeometry();
    showPopupAt(icon, freeAreaAround(icon));
}

void TrayPanel::showPopupAt(const QRect& icon, const QRect& area) {
    withdrawNotifications();
    // Never taller than the area: a higher panel would lose its bottom (終了) off the screen.
    m_panel.setHeightLimit(area.height());
    m_anchorIcon = icon;
    m_anchorArea = area;
    m_anchorSide = popupSide(icon, m_panel.size(), area);
    m_anchored = true;
    m_panel.move(popupPosition(icon, m_panel.size(), area, m_anchorSide));
    m_panel.show();
    m_panel.raise();
    m_panel.activateWindow();
}

void TrayPanel::showPanelAfterClick() {
    if (m_tray == nullptr) {
        showPanel();
        return;
    }
    const QRect icon = iconGeometry();
    showPopupAfterClick(icon, freeAreaAround(icon));
}

void TrayPanel::showPopupAfterClick(const QRect& icon, const QRect& area) {
    m_anchorIcon = icon;
    m_anchorArea = area;
    m_sinceAskedAfterClick.start();
    showPopupWhenButtonsAreUp();
}

// Polled rather than caught from the release: the release may go to a window that is gone (the
// balloon closes on the press). A button held longer than a click gives up the wait.
void TrayPanel::showPopupWhenButtonsAreUp() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton &&
        m_sinceAskedAfterClick.elapsed() < clickEndWaitMs) {
        if (m_afterClick == nullptr) {
            m_afterClick = new QTimer(this);
            m_afterClick->setSingleShot(true);
            m_afterClick->setInterval(clickEndPollMs);
            connect(m_afterClick, &QTimer::timeout, this, &TrayPanel::showPopupWhenButtonsAreUp);
        }
        m_afterClick->start();
        return;
    }
    showPopupAt(m_anchorIcon, m_anchorArea);
}

// The free area of the icon's screen.
QRect TrayPanel::freeAreaAround(const QRect& icon) const {
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(icon.topLeft(), m_panel.size());
}

QRect TrayPanel::iconGeometry() const {
    const QRect icon = m_tray->geometry();
    if (!icon.isValid()) {  // trays that do not tell: where the click was
        return QRect(QCursor::pos(), QSize(1, 1));
    }
    return icon;
}

// A request arriving or answered while the popup is open changes its height.
void TrayPanel::followHeight() {
    if (m_anchored && m_panel.isVisible()) {
        m_panel.move(popupPosition(m_anchorIcon, m_panel.size(), m_anchorArea, m_anchorSide));
    }
}

TrayPanel::PopupSide TrayPanel::popupSide(const QRect& icon, const QSize& panel,
                                          const QRect& area) {
    const int belowTop = icon.bottom() + 1 + popupGap;
    return belowTop + panel.height() > area.bottom() + 1 ? PopupSide::above : PopupSide::below;
}

QPoint TrayPanel::popupPosition(const QRect& icon, const QSize& panel, const QRect& area,
                                PopupSide side) {
    int x = icon.left() + icon.width() / 2 - panel.width() / 2;
    int y = side == PopupSide::below ? icon.bottom() + 1 + popupGap
                                     : icon.top() - popupGap - panel.height();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - panel.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - panel.height()));
    return {x, y};
}

QPoint TrayPanel::popupPosition(const QRect& icon, const QSize& panel, const QRect& area) {
    return popupPosition(icon, panel, area, popupSide(icon, panel, area));
}

TrayPanel::NotificationRoute TrayPanel::notificationRoute(bool hasTray, bool panelVisible,
                                                          bool hasNotificationDaemon,
                                                          bool hasBalloons) {
    if (!hasTray) {
        return NotificationRoute::panel;
    }
    if (panelVisible) {
        return NotificationRoute::none;
    }
    if (hasNotificationDaemon) {
        return NotificationRoute::desktop;
    }
    return hasBalloons ? NotificationRoute::balloon : NotificationRoute::panel;
}

void TrayPanel::notify(const QString& title, const QString& message) {
    const bool daemon = m_notifications != nullptr && m_notifications->isAvailable();
    switch (notificationRoute(m_tray != nullptr, m_panel.isVisible(), daemon,
                              QSystemTrayIcon::supportsMessages())) {
        case NotificationRoute::none:
            m_panel.raise();
            return;
        case NotificationRoute::desktop:
            m_notifications->show(title, message);
            return;
        case NotificationRoute::balloon:
            m_tray->showMessage(title, message, QSystemTrayIcon::Information);
            m_balloonShown = true;
            return;
        case NotificationRoute::panel:
            showPanel();
            return;
    }
}

// The open panel shows the request: a notification left on the screen would only cover it.
// An empty message takes Qt's balloon down.
void TrayPanel::withdrawNotifications() {
    if (m_notifications != nullptr) {
        m_notifications->withdraw();
    }
    if (m_balloonShown && m_tray != nullptr) {
        m_tray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
        m_balloonShown = false;
    }
}

bool TrayPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_panel) {
        switch (event->type()) {
            case QEvent::Hide:
                m_sinceHidden.start();
                break;
            case QEvent::Resize:
                followHeight();
                break;
            case QEvent::Close:
                if (m_tray == nullptr) {
                    Q_EMIT windowClosed();
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kova
