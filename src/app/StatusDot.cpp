#include "app/StatusDot.h"

#include <QPainter>

#include "model/UserText.h"

namespace kova {

namespace {

constexpr qreal ringWidth = 1.5;

QString spokenState(StatusDot::State state) {
    switch (state) {
        case StatusDot::State::findable:
            return userText("待受中");
        case StatusDot::State::unfindable:
            return userText("待受中（iPhone から見つかりません）");
        case StatusDot::State::stopped:
            break;
    }
    return userText("停止中");
}

}  // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(8, 8);
    setState(State::stopped);
}

void StatusDot::setState(State state) {
    m_state = state;
    setAccessibleName(spokenState(state));
    update();
}

KOVAColour StatusDot::colourRole() const {
    switch (m_state) {
        case State::findable:
            return KOVAColour::accent;
        case State::unfindable:
            return KOVAColour::text2;
        case State::stopped:
            break;
    }
    return KOVAColour::text3;
}

// A ring rather than a dot says "something is missing" also to someone who cannot tell the
// colours apart.
void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isFilled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour());
        painter.drawEllipse(QRectF(rect()));
        return;
    }
    painter.setPen(QPen(colour(), ringWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = ringWidth / 2;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace kova
