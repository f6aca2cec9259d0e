#include "app/StatusDot.h"

#include <QPainter>

namespace kova {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(8, 8);
    setRunning(false);
}

void StatusDot::setRunning(bool running) {
    m_running = running;
    setAccessibleName(QString::fromUtf8(running ? "待受中" : "停止中"));
    update();
}

KOVAColour StatusDot::colourRole() const {
    return m_running ? KOVAColour::accent : KOVAColour::text3;
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace kova
