#include "style/KOVASwitch.h"

#include <QPainter>

#include "style/KOVATheme.h"

namespace kova {

KOVASwitch::KOVASwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void KOVASwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    }
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(hasFocus() ? QPen(KOVATheme::accent(), 1) : QPen(Qt::NoPen));
    painter.setBrush(isChecked() ? KOVATheme::accent() : KOVATheme::text3());
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 1.5;
    const qreal knob = track.height() - 2 * inset;
    const qreal left = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + inset, knob, knob));
}

}  // namespace kova
