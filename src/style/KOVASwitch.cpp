#include "style/KOVASwitch.h"

#include <QKeyEvent>
#include <QPainter>

#include "style/KOVAPlainButton.h"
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
    QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Focus comes by the keyboard only (Tab): a ring in `accent` around a slightly smaller
    // track, visible on the accent of a switch that is on too.
    if (hasFocus()) {
        painter.setPen(QPen(KOVATheme::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        track.adjust(focusGap, focusGap, -focusGap, -focusGap);
    }
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? KOVATheme::accent() : KOVATheme::text3());
    painter.drawRoundedRect(track, radius, radius);

    const qreal inset = 1.5;
    const qreal knob = track.height() - 2 * inset;
    const qreal left = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + inset, knob, knob));
}

void KOVASwitch::keyPressEvent(QKeyEvent* event) {
    if (activatesButton(*event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace kova
