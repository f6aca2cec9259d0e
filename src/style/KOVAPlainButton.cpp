#include "style/KOVAPlainButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "style/KOVASymbols.h"

namespace kova {

namespace {

constexpr qreal pressedOpacity = 0.55;
constexpr qreal disabledOpacity = 0.35;

}  // namespace

KOVAPlainButton::KOVAPlainButton(const QString& text, KOVAColour colour, int pixelSize,
                                 QFont::Weight weight, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour) {
    setText(text);
    setFont(KOVATheme::font(pixelSize, weight));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KOVAPlainButton::setSymbol(const QString& symbol, int size) {
    m_symbol = symbol;
    m_symbolSize = size;
    m_symbolPixmap = {};
    updateGeometry();
    update();
}

QSize KOVAPlainButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    int height = text().isEmpty() ? 0 : metrics.height();
    if (!m_symbol.isEmpty()) {
        width += m_symbolSize + (text().isEmpty() ? 0 : symbolSpacing);
        height = std::max(height, m_symbolSize);
    }
    return {width, height};
}

const QPixmap& KOVAPlainButton::symbolPixmap() {
    const QColor& colour = KOVATheme::colour(m_colour);
    if (m_symbolPixmap.isNull() || m_symbolPixmapColour != colour.rgba() ||
        m_symbolPixmap.devicePixelRatio() != devicePixelRatioF()) {
        m_symbolPixmap = KOVASymbols::pixmap(m_symbol, m_symbolSize, colour, devicePixelRatioF());
        m_symbolPixmapColour = colour.rgba();
    }
    return m_symbolPixmap;
}

void KOVAPlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(disabledOpacity);
    } else if (isDown()) {
        painter.setOpacity(pressedOpacity);
    }
    // The content is centred in the button's frame, which may be larger than its hint.
    const QSize content = sizeHint();
    int x = (width() - content.width()) / 2;
    if (!m_symbol.isEmpty()) {
        const int y = (height() - m_symbolSize) / 2;
        painter.drawPixmap(QRect(x, y, m_symbolSize, m_symbolSize), symbolPixmap());
        x += m_symbolSize + symbolSpacing;
    }
    if (!text().isEmpty()) {
        painter.setPen(KOVATheme::colour(m_colour));
        painter.setFont(font());
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }
    // Focus comes by the keyboard only (Tab): the mouse look stays unchanged.
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(KOVATheme::accent(), focusRingWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = focusRingWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 3, 3);
    }
}

void KOVAPlainButton::keyPressEvent(QKeyEvent* event) {
    if (activatesButton(*event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool activatesButton(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           !event.isAutoRepeat() && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace kova
