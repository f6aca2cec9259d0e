#include "app/TrayPanel.h"

#include <algorithm>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/CompanionMenuView.h"
#include "style/KOVASymbols.h"
#include "style/KOVATheme.h"

namespace kova {

namespace {

// A click on the icon while the popup is open closes the popup first (the click is outside
// it); the same click must not open it again.
constexpr qint64 reopenGuardMs = 250;
constexpr int popupGap = 4;  // between the icon and the popup

}  // namespace

TrayPanel::TrayPanel(CompanionMenuView& panel, QObject* parent) : QObject(parent), m_panel(panel) {
    m_panel.installEventFilter(this);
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
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("KOVA.HUB Companion"));
    updateTrayIcon();
    connect(&KOVATheme::notifier(), &KOVATheme::Notifier::changed, this,
            &TrayPanel::updateTrayIcon);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayPanel::activated);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayPanel::showPanel);
    m_tray->show();
}

void TrayPanel::startWindow() {
    m_panel.setWindowFlags(Qt::Window);
    m_panel.setWindowTitle(QStringLiteral("KOVA.HUB Companion"));
    m_panel.show();
}

// The symbol "square.grid.3x3" alone, no title, in the theme's text colour.
void TrayPanel::updateTrayIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(
            KOVASymbols::pixmap(QStringLiteral("square.grid.3x3"), size, KOVATheme::text()));
    }
    m_tray->setIcon(icon);
}

void TrayPanel::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        togglePopup();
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
    if (m_tray != nullptr) {
        m_panel.move(popupPosition());
    }
    m_panel.show();
    m_panel.raise();
    m_panel.activateWindow();
}

QPoint TrayPanel::popupPosition() const {
    QRect icon = m_tray->geometry();
    if (!icon.isValid()) {  // trays that do not tell: where the click was
        icon = QRect(QCursor::pos(), QSize(1, 1));
    }
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area =
        screen != nullptr ? screen->availableGeometry() : QRect(icon.topLeft(), m_panel.size());
    return popupPosition(icon, m_panel.size(), area);
}

QPoint TrayPanel::popupPosition(const QRect& icon, const QSize& panel, const QRect& area) {
    int x = icon.left() + icon.width() / 2 - panel.width() / 2;
    int y = icon.bottom() + 1 + popupGap;
    if (y + panel.height() > area.bottom() + 1) {
        y = icon.top() - popupGap - panel.height();
    }
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - panel.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - panel.height()));
    return {x, y};
}

void TrayPanel::notify(const QString& title, const QString& message) {
    if (m_tray != nullptr && QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(title, message, QSystemTrayIcon::Information);
        return;
    }
    showPanel();
}

bool TrayPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_panel) {
        if (event->type() == QEvent::Hide) {
            m_sinceHidden.start();
        } else if (event->type() == QEvent::Close && m_tray == nullptr) {
            Q_EMIT windowClosed();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kova
