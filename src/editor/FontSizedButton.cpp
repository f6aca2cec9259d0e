#include "editor/FontSizedButton.h"

#include <algorithm>

#include <QPainter>

namespace kova {

FontSizedButton::FontSizedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

QSize FontSizedButton::sizeHint() const {
    const QSize styled = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text()) + 2 * sidePadding(metrics);
    if (!icon().isNull()) {
        width += iconSize().width() + metrics.averageCharWidth();
    }
    const int height = metrics.height() + 2 * endPadding(metrics);
    return {std::max(styled.width(), width), std::max(styled.height(), height)};
}

// The style draws the default button as it draws the focused one, so a focused default
// button would not show its focus: a line inside the edge marks it, as the style marks the
// focus only after a key moved it.
void FontSizedButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = palette().color(QPalette::Highlight);
    painter.setPen(QPen(line, focusLineWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = focusInset + focusLineWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2, 2);
}

}  // namespace kova
