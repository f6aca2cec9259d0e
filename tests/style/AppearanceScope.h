#pragma once

#include <QApplication>
#include <QPalette>

namespace kova {

// Switches the application palette to a light or a dark one for a test, and back afterwards.
class AppearanceScope {
  public:
    explicit AppearanceScope(QColor window) : m_saved(QApplication::palette()) {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
    }
    ~AppearanceScope() { QApplication::setPalette(m_saved); }

    AppearanceScope(const AppearanceScope&) = delete;
    AppearanceScope& operator=(const AppearanceScope&) = delete;

    static QColor dark() { return QColor(0x24, 0x24, 0x24); }
    static QColor light() { return QColor(0xF6, 0xF5, 0xF4); }

  private:
    QPalette m_saved;
};

}  // namespace kova
